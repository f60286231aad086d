#include "host/storage/postgres/OwnConnection.h"

#include "host/storage/SqliteDatabase.h"
#include "host/storage/postgres/PgAddress.h"
#include "host/storage/postgres/PgConnection.h"

namespace orbis
{

std::unique_ptr<TSqlConnection> OpenOwnConnection(const std::string& aDatabase)
{
    if (IsPostgresAddress(aDatabase))
        return std::make_unique<TPgConnection>(aDatabase);
    return std::make_unique<TSqliteDatabase>(aDatabase, false);
}

std::int64_t CommittedDataVersion(TSqlConnection& aDb)
{
    // SQLite counts commits of other connections to the file; the server has no such number, but
    // its statistics count the rows written into each table by every committed transaction.
    TSqlStatement& version =
        aDb.Prepare(aDb.Engine() == TSqlEngine::seSqlite
                        ? "PRAGMA data_version"
                        : "SELECT coalesce(sum(n_tup_ins + n_tup_upd + n_tup_del), 0)::bigint FROM "
                          "pg_catalog.pg_stat_user_tables WHERE schemaname = current_schema() AND "
                          "relname IN ('orbis_objects', 'orbis_parts')");
    const std::int64_t result = version.Step() ? version.Int64(0) : 0;
    version.Reset();
    return result;
}

} // namespace orbis
