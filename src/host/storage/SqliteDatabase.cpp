/*
 * Adapts the SQLite C API to the TSqlConnection and TSqlStatement interfaces. TSqliteDatabase
 * opens a file in one of four access modes. It installs a busy handler that retries every
 * millisecond for up to SqliteBusyTimeoutSeconds, and it caches prepared statements by their SQL
 * text. Each TSqliteStatement owns one sqlite3_stmt: its bind methods return *this for chaining,
 * Step turns SQLITE_ROW and SQLITE_DONE into true and false, and it raises every other code, a
 * busy code as ESqliteBusy and the rest as ESqliteError. The busy handler keeps the start of its
 * wait in the database's FBusySince, so every wait on one connection shares that field.
 */
#include "host/storage/SqliteDatabase.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace orbis
{

namespace
{

/// Waits for another connection's lock by trying again every millisecond, up to the busy timeout.
/// SQLite's own timeout sleeps up to 100 ms between tries, and a running import releases the
/// lock only for the moment between two of its batches: a waiter sleeping that long kept missing
/// it, and a busy machine could make it wait for the whole import.
int RetryWhileBusy(void* aStart, int aTries)
{
    // aStart is the owning database's FBusySince. SQLite passes aTries as 0 on the first call of
    // each new wait, which restarts the clock, so every wait gets the full timeout counted from
    // its own first busy result.
    auto& start = *static_cast<std::chrono::steady_clock::time_point*>(aStart);
    const auto now = std::chrono::steady_clock::now();
    if (aTries == 0)
        start = now;
    // Returning 0 makes SQLite stop waiting and report SQLITE_BUSY, which Raise and Exec turn into
    // ESqliteBusy. With the 30-second timeout, a wait begun at time t gives up on the first try at
    // or after t + 30 s.
    if (now - start >= std::chrono::seconds(SqliteBusyTimeoutSeconds))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

/// The lock stayed taken for the whole busy timeout: the text says which file and how long.
std::string BusyText(sqlite3* aDb)
{
    const char* file = aDb ? sqlite3_db_filename(aDb, "main") : nullptr;
    return std::string("База данных \"") + (file ? file : "") +
           "\" занята другим процессом: блокировка не освободилась за " +
           std::to_string(SqliteBusyTimeoutSeconds) + " с";
}

bool IsBusy(int aCode)
{
    // Extended result codes are switched on for the connection, so a busy variant such as
    // SQLITE_BUSY_SNAPSHOT carries extra bits above the low byte. Masking with 0xFF reduces it to
    // the primary code before the comparison.
    return (aCode & 0xFF) == SQLITE_BUSY;
}

/// "file:" URI of a path, every byte outside the unreserved set escaped.
std::string FileUri(const std::string& aFileName)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : aFileName)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Only unreserved characters and '/' pass unchanged, so '?', '#', '%' or a space in a path
        // cannot end the path or start a query. For example, "a b?.db" becomes "file:a%20b%3F.db".
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '/' || byte == '-' || byte == '_' || byte == '.' || byte == '~')
            uri += c;
        else
        {
            uri += '%';
            // The high nibble is written before the low one, so byte 0xC3 becomes "%C3".
            uri += hex[byte >> 4];
            uri += hex[byte & 0xF];
        }
    }
    return uri;
}

std::string ErrorText(sqlite3* aDb, int aCode, std::string_view anOperation)
{
    std::string text = "Ошибка базы данных (";
    text += anOperation;
    text += "): ";
    // With a handle, SQLite's message for the connection's last error is used. Without one, only
    // the generic text of the code is available.
    text += aDb ? sqlite3_errmsg(aDb) : sqlite3_errstr(aCode);
    return text;
}

} // namespace

TSqliteStatement::TSqliteStatement(sqlite3* aDb, std::string_view aSql) : FDb(aDb)
{
    // SQLITE_PREPARE_PERSISTENT marks the statement as long-lived, which suits the cache in
    // Prepare. Passing the length means aSql need not end in a NUL; only the text's first
    // statement is compiled.
    const int code = sqlite3_prepare_v3(FDb, aSql.data(), static_cast<int>(aSql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &FStatement, nullptr);
    // Raise throws from the constructor, so no destructor runs; SQLite leaves FStatement null when
    // preparing fails.
    if (code != SQLITE_OK)
        Raise(code, "prepare");
}

TSqliteStatement::~TSqliteStatement()
{
    sqlite3_finalize(FStatement);
}

void TSqliteStatement::Raise(int aCode, std::string_view anOperation) const
{
    // ESqliteBusy derives from ESqliteError, so a handler for ESqliteError also sees timeouts,
    // while a caller can still catch timeouts alone.
    if (IsBusy(aCode))
        throw ESqliteBusy(BusyText(FDb));
    throw ESqliteError(ErrorText(FDb, aCode, anOperation));
}

TSqliteStatement& TSqliteStatement::Reset()
{
    // A failed earlier step is reported by reset as well; it was raised then, so it is ignored here.
    sqlite3_reset(FStatement);
    // With the bindings cleared, a parameter that is not bound again is NULL instead of keeping
    // its previous value.
    sqlite3_clear_bindings(FStatement);
    return *this;
}

TSqliteStatement& TSqliteStatement::BindNull(int anIndex)
{
    if (const int code = sqlite3_bind_null(FStatement, anIndex); code != SQLITE_OK)
        Raise(code, "bind");
    return *this;
}

TSqliteStatement& TSqliteStatement::BindInt64(int anIndex, std::int64_t aValue)
{
    if (const int code = sqlite3_bind_int64(FStatement, anIndex, aValue); code != SQLITE_OK)
        Raise(code, "bind");
    return *this;
}

TSqliteStatement& TSqliteStatement::BindDouble(int anIndex, double aValue)
{
    if (const int code = sqlite3_bind_double(FStatement, anIndex, aValue); code != SQLITE_OK)
        Raise(code, "bind");
    return *this;
}

TSqliteStatement& TSqliteStatement::BindText(int anIndex, std::string_view aValue, bool aTransient)
{
    const int code = sqlite3_bind_text64(FStatement, anIndex, aValue.data(), aValue.size(),
                                         aTransient ? SQLITE_TRANSIENT : SQLITE_STATIC, SQLITE_UTF8);
    if (code != SQLITE_OK)
        Raise(code, "bind");
    return *this;
}

TSqliteStatement& TSqliteStatement::BindPointer(int anIndex, void* aPointer, const char* aType)
{
    // The null destructor means SQLite never frees aPointer, so the caller keeps ownership. SQLite
    // keeps aType by pointer, so it should be a literal or otherwise outlive the binding.
    const int code = sqlite3_bind_pointer(FStatement, anIndex, aPointer, aType, nullptr);
    if (code != SQLITE_OK)
        Raise(code, "bind");
    return *this;
}

TSqliteStatement& TSqliteStatement::BindBlob(int anIndex, std::span<const std::uint8_t> aValue,
                                             bool aTransient)
{
    // A zero-length blob must stay a blob, not become NULL: SQLite needs a non-null pointer for that.
    static const std::uint8_t empty = 0;
    // The size passed is still 0, so the static byte itself is never stored.
    const void* data = aValue.empty() ? &empty : aValue.data();
    const int code = sqlite3_bind_blob64(FStatement, anIndex, data, aValue.size(),
                                         aTransient ? SQLITE_TRANSIENT : SQLITE_STATIC);
    if (code != SQLITE_OK)
        Raise(code, "bind");
    return *this;
}

bool TSqliteStatement::Step()
{
    // Any other code, such as a lock the busy handler gave up on or a constraint failure, is
    // raised; Raise never returns, so no value follows it.
    const int code = sqlite3_step(FStatement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    Raise(code, "step");
}

void TSqliteStatement::Execute()
{
    // Any rows the statement yields are stepped over and discarded until SQLITE_DONE.
    while (Step())
    {
    }
}

int TSqliteStatement::ColumnCount() const
{
    return sqlite3_column_count(FStatement);
}

bool TSqliteStatement::IsNull(int aColumn) const
{
    // The type is that of the current row's value, so IsNull and ColumnType mean something only
    // after Step returned true.
    return sqlite3_column_type(FStatement, aColumn) == SQLITE_NULL;
}

int TSqliteStatement::ColumnType(int aColumn) const
{
    return sqlite3_column_type(FStatement, aColumn);
}

std::int64_t TSqliteStatement::Int64(int aColumn) const
{
    return sqlite3_column_int64(FStatement, aColumn);
}

double TSqliteStatement::Double(int aColumn) const
{
    return sqlite3_column_double(FStatement, aColumn);
}

std::string TSqliteStatement::Text(int aColumn) const
{
    // The text is fetched before its byte count, the order SQLite requires, because fetching it
    // may convert the value and change its size. A NULL column yields an empty string, so only
    // IsNull tells NULL from empty text.
    const auto* text = sqlite3_column_text(FStatement, aColumn);
    const int size = sqlite3_column_bytes(FStatement, aColumn);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

std::span<const std::uint8_t> TSqliteStatement::Blob(int aColumn) const
{
    // The span does not own its bytes: they stay valid only until the next Step or Reset. A NULL
    // or zero-length blob gives a null pointer and so an empty span.
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(FStatement, aColumn));
    const int size = sqlite3_column_bytes(FStatement, aColumn);
    if (!data)
        return {};
    return {data, static_cast<std::size_t>(size)};
}

TSqliteDatabase::TSqliteDatabase(const std::string& aFileName, bool aCreate)
    : TSqliteDatabase(aFileName, aCreate ? TSqliteAccess::saCreate : TSqliteAccess::saReadWrite)
{
}

TSqliteDatabase::TSqliteDatabase(const std::string& aFileName, TSqliteAccess anAccess) : FFileName(aFileName)
{
    // SQLITE_OPEN_NOMUTEX uses no per-connection mutex, so a connection and its statements must be
    // used by one thread at a time.
    int flags = SQLITE_OPEN_NOMUTEX;
    std::string name = aFileName;
    switch (anAccess)
    {
    case TSqliteAccess::saReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case TSqliteAccess::saCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case TSqliteAccess::saReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case TSqliteAccess::saImmutable:
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        // SQLite reads the immutable parameter only when SQLITE_OPEN_URI is set. The path is
        // escaped first so that a '?' or '%' in the file name stays part of the name, and
        // FFileName keeps the plain path.
        name = FileUri(aFileName) + "?immutable=1";
        break;
    }
    // On failure SQLite usually still returns a handle that carries the message and must be
    // closed. A null handle means it could not allocate one, hence the fallback to sqlite3_errstr.
    const int code = sqlite3_open_v2(name.c_str(), &FDb, flags, nullptr);
    if (code != SQLITE_OK)
    {
        std::string text = "Не удалось открыть базу данных \"" + aFileName + "\": ";
        text += FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(code);
        sqlite3_close(FDb);
        FDb = nullptr;
        throw ESqliteError(text);
    }
    sqlite3_extended_result_codes(FDb, 1);
    // Another process (a reader, a second import) may hold the lock for a moment.
    sqlite3_busy_handler(FDb, RetryWhileBusy, &FBusySince);
}

TSqliteDatabase::~TSqliteDatabase()
{
    // The cached statements are finalized first, because sqlite3_close refuses to close a
    // connection that still has unfinalized statements.
    FStatements.clear();
    // An open transaction, for example one left by an exception between Begin and Commit, is
    // rolled back before the handle closes.
    if (FDb && !sqlite3_get_autocommit(FDb))
        sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(FDb);
}

void TSqliteDatabase::Exec(std::string_view aSql)
{
    const std::string sql(aSql);
    char* message = nullptr;
    // sqlite3_exec runs the statements of the text in turn and stops at the first failure, so
    // earlier statements in the text stay executed. The message SQLite allocates is freed on every
    // path.
    const int code = sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &message);
    if (code != SQLITE_OK)
    {
        if (IsBusy(code))
        {
            sqlite3_free(message);
            throw ESqliteBusy(BusyText(FDb));
        }
        std::string text = "Ошибка базы данных: ";
        text += message ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw ESqliteError(text);
    }
}

TSqliteStatement& TSqliteDatabase::Prepare(const std::string& aSql)
{
    // The key is the exact SQL text, so texts that differ only in spacing get separate statements.
    // Entries are held by unique_ptr and erased only in the destructor, so a returned reference
    // survives rehashing.
    auto found = FStatements.find(aSql);
    if (found == FStatements.end())
        found = FStatements.emplace(aSql, std::make_unique<TSqliteStatement>(FDb, aSql)).first;
    // The statement is reset on every call, so one left mid-iteration by an earlier user starts
    // over.
    return found->second->Reset();
}

std::unique_ptr<TSqlStatement> TSqliteDatabase::NewStatement(const std::string& aSql)
{
    // This statement bypasses the cache and belongs to the caller; it holds the raw handle, so it
    // must be destroyed before this database.
    return std::make_unique<TSqliteStatement>(FDb, aSql);
}

void TSqliteDatabase::Begin()
{
    for (auto& [sql, statement] : FStatements)
        statement->Reset();
    // IMMEDIATE takes the write lock at once, so a conflict with another writer surfaces here,
    // after the busy wait, as ESqliteBusy, not at the first write inside the transaction.
    Exec("BEGIN IMMEDIATE");
}

void TSqliteDatabase::Commit()
{
    Exec("COMMIT");
}

void TSqliteDatabase::Rollback() noexcept
{
    // Autocommit off means a transaction is open. The result of ROLLBACK is ignored so that
    // nothing can be thrown.
    if (FDb && !sqlite3_get_autocommit(FDb))
        sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool TSqliteDatabase::InTransaction() const
{
    return !sqlite3_get_autocommit(FDb);
}

std::int64_t TSqliteDatabase::Changes() const
{
    // This counts the rows changed by the latest completed INSERT, UPDATE or DELETE on this
    // connection, not by the whole transaction.
    return sqlite3_changes64(FDb);
}

std::string QuoteIdentifier(std::string_view aName)
{
    std::string result;
    result.reserve(aName.size() + 2);
    // Any double quote inside the name is doubled, so a"b becomes "a""b".
    result += '"';
    for (const char c : aName)
    {
        if (c == '"')
            result += '"';
        result += c;
    }
    result += '"';
    return result;
}

} // namespace orbis
