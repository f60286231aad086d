// Opening and creating the map database in a PostgreSQL database: the same tables as in an SQLite
// file, in the connection's current schema, created in one transaction.
#include "host/storage/MapDatabase.h"

#include "base/MessageFormat.h"
#include "host/storage/HostError.h"
#include "host/storage/HostMessages.h"
#include "host/storage/postgres/PgConnection.h"
#include "host/storage/postgres/PgMessages.h"

namespace orbis
{

namespace
{

constexpr const char* FormatName = "Orbis map database";

enum class TPgContent
{
    pcEmpty,
    pcOrbis,
    pcForeign,
};

/// A database whose current schema (the first of the search path) has no orbis_meta holds no map
/// database yet, whatever else it holds: a shared server database keeps other tables too (PostGIS
/// keeps its own in public), and a map database in a schema further down the path is another one.
TPgContent ContentOf(TSqlConnection& aSql)
{
    auto& meta = aSql.Prepare("SELECT count(*) FROM pg_catalog.pg_class WHERE relname = 'orbis_meta' AND "
                              "relnamespace = pg_catalog.current_schema()::regnamespace");
    const bool hasMeta = meta.Step() && meta.Int64(0) != 0;
    meta.Reset();
    if (!hasMeta)
        return TPgContent::pcEmpty;
    auto& format = aSql.Prepare("SELECT value FROM orbis_meta WHERE key = 'format'");
    const bool orbis = format.Step() && format.Text(0) == FormatName;
    format.Reset();
    return orbis ? TPgContent::pcOrbis : TPgContent::pcForeign;
}

} // namespace

std::unique_ptr<TMapDatabase> TMapDatabase::OpenPostgres(const std::string& anAddress, TOpenMode aMode)
{
    auto connection = std::make_unique<TPgConnection>(anAddress);
    TPgConnection& server = *connection;
    std::unique_ptr<TMapDatabase> db(new TMapDatabase(std::move(connection)));
    try
    {
        TSqlConnection& sql = db->FSql;
        TPgContent content = ContentOf(sql);
        if (content == TPgContent::pcEmpty &&
            (aMode == TOpenMode::omCreateIfMissing || aMode == TOpenMode::omCreateNew))
        {
            // Checked again under the writers' lock: of two processes creating it at once, the
            // second finds the first one's database.
            TSqliteTransaction transaction(sql);
            server.LockWriters();
            content = ContentOf(sql);
            if (content == TPgContent::pcEmpty)
            {
                db->CreateSchema();
                db->CreateDefaultProject();
                transaction.Commit();
            }
            else if (aMode == TOpenMode::omCreateNew)
                throw EHostError(FormatMessage(HostMessages::DatabaseExists, {anAddress}));
        }
        else if (content == TPgContent::pcOrbis && aMode == TOpenMode::omCreateNew)
            throw EHostError(FormatMessage(HostMessages::DatabaseExists, {anAddress}));
        if (content == TPgContent::pcForeign)
            throw EHostError(FormatMessage(PgMessages::NotOrbisDatabase, {anAddress}));
        if (content == TPgContent::pcEmpty &&
            (aMode == TOpenMode::omExisting || aMode == TOpenMode::omReadOnly))
            throw EHostError(FormatMessage(HostMessages::DatabaseMissing, {anAddress}));
        if (aMode == TOpenMode::omReadOnly)
            sql.Exec("SET default_transaction_read_only = on");
        db->Load();
    }
    catch (const ESqlError& e)
    {
        throw EHostError(FormatMessage(HostMessages::DatabaseNotOpened, {anAddress, e.what()}));
    }
    return db;
}

} // namespace orbis
