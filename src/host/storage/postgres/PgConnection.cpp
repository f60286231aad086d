/*
 * Adapts libpq to the TSqlConnection and TSqlStatement interfaces. TPgConnection connects and sets
 * session options. For text that touches the registry tables or creates or drops tables, it takes
 * a transaction-scoped advisory lock, so only one writer changes the schema's registry at a time.
 * TPgStatement translates its SQL with PgSqlOf and keeps parameters as text, or binary for blobs.
 * It prepares itself on the server under its unique name at its first run, and it either fetches
 * the whole result at once or, for a SELECT made through NewStatement, reads it through a WITH
 * HOLD cursor in chunks of CursorChunkRows rows. The column readers convert the server's text
 * values, choosing the conversion by the column's type number.
 */
#include "host/storage/postgres/PgConnection.h"

#include "base/MessageFormat.h"
#include "host/storage/HostError.h"
#include "host/storage/postgres/PgAddress.h"
#include "host/storage/postgres/PgDialect.h"
#include "host/storage/postgres/PgMessages.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>

namespace orbis
{

namespace
{

// Type numbers of the server's built-in types, fixed since long ago (pg_type.dat).
constexpr Oid BoolOid = 16;
constexpr Oid ByteaOid = 17;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid Int4Oid = 23;
constexpr Oid OidOid = 26;
constexpr Oid Float4Oid = 700;
constexpr Oid Float8Oid = 701;
constexpr Oid NumericOid = 1700;

// The result's own message comes first. A null result or an empty message falls back to the
// connection's last error, and the trailing newline libpq appends is stripped.
std::string ErrorText(pg_conn* aConnection, const pg_result* aResult, std::string_view anOperation)
{
    std::string text = "Ошибка базы данных (";
    text += anOperation;
    text += "): ";
    const char* message = aResult ? PQresultErrorMessage(aResult) : nullptr;
    if (!message || !*message)
        message = PQerrorMessage(aConnection);
    text += message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

/// Raises for a result that is not a success; the result is freed then.
void Check(pg_conn* aConnection, pg_result* aResult, std::string_view anOperation)
{
    // A null result counts as a fatal error. Only COMMAND_OK and TUPLES_OK pass, so an empty query
    // or a COPY state is raised as well.
    const ExecStatusType status = aResult ? PQresultStatus(aResult) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    const std::string text = ErrorText(aConnection, aResult, anOperation);
    // The result is cleared here because the caller never gets it back after the throw; on success
    // the caller still owns it.
    PQclear(aResult);
    throw EPgError(text);
}

void ExecChecked(pg_conn* aConnection, const char* aSql, std::string_view anOperation)
{
    pg_result* result = PQexec(aConnection, aSql);
    Check(aConnection, result, anOperation);
    PQclear(result);
}

/// Rows a cursor hands over at a time.
constexpr int CursorChunkRows = 5000;

/// Server notices (an IF NOT EXISTS that found the table...) are not for the user.
void IgnoreNotice(void*, const char*) {}

} // namespace

// A cursor is used only when one is asked for and the translated text starts exactly with "SELECT"
// or "select". A query starting with a space or with WITH runs without a cursor.
TPgStatement::TPgStatement(TPgConnection& anOwner, std::string aName, std::string aSql, bool aCursor)
    : FOwner(anOwner), FConnection(anOwner.Handle()), FName(std::move(aName)), FSql(PgSqlOf(aSql)),
      FLocks(TPgConnection::TakesWritersLock(FSql)),
      FCursor(aCursor && FSql.size() >= 6 &&
              (FSql.compare(0, 6, "SELECT") == 0 || FSql.compare(0, 6, "select") == 0))
{
}

TPgStatement::~TPgStatement()
{
    CloseCursor();
    PQclear(FResult);
    // In a failed transaction the server rejects every command until a rollback, so the prepared
    // statement is left to end with the session.
    if (FPrepared && PQstatus(FConnection) == CONNECTION_OK &&
        PQtransactionStatus(FConnection) != PQTRANS_INERROR)
        PQclear(PQexec(FConnection, ("DEALLOCATE " + FName).c_str()));
}

TPgStatement& TPgStatement::Reset()
{
    CloseCursor();
    PQclear(FResult);
    // FPrepared is kept, so the statement prepared on the server is reused; FParameters keeps its
    // size, with every entry set to NULL.
    FResult = nullptr;
    FRow = -1;
    for (TParameter& parameter : FParameters)
    {
        parameter.Null = true;
        parameter.Binary = false;
        parameter.Value.clear();
    }
    return *this;
}

TPgStatement::TParameter& TPgStatement::Parameter(int anIndex)
{
    // Index 0 or a negative index is refused, matching SQLite's bind numbering, which starts at 1.
    if (anIndex < 1)
        throw EPgError("Ошибка базы данных (bind): неверный номер параметра " + std::to_string(anIndex));
    // Binding after a run drops its result and cursor, so a statement can be bound again without
    // an explicit Reset. Every earlier parameter is cleared too, not only this one.
    if (FResult)
        Reset();
    if (FParameters.size() < static_cast<std::size_t>(anIndex))
        FParameters.resize(static_cast<std::size_t>(anIndex));
    TParameter& parameter = FParameters[static_cast<std::size_t>(anIndex - 1)];
    parameter.Null = false;
    parameter.Binary = false;
    return parameter;
}

TPgStatement& TPgStatement::BindNull(int anIndex)
{
    Parameter(anIndex).Null = true;
    return *this;
}

TPgStatement& TPgStatement::BindInt64(int anIndex, std::int64_t aValue)
{
    // Integers travel as decimal text, which the server converts to the parameter's type.
    Parameter(anIndex).Value = std::to_string(aValue);
    return *this;
}

TPgStatement& TPgStatement::BindDouble(int anIndex, double aValue)
{
    std::string& text = Parameter(anIndex).Value;
    // These are the spellings the server's float input accepts for the special values.
    if (std::isnan(aValue))
        text = "NaN";
    else if (std::isinf(aValue))
        text = aValue > 0 ? "Infinity" : "-Infinity";
    else
    {
        char buffer[32];
        // to_chars without a format writes the shortest text that reads back as the same double,
        // so 0.1 gives "0.1".
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, aValue);
        text.assign(buffer, error == std::errc() ? end : buffer);
    }
    return *this;
}

TPgStatement& TPgStatement::BindText(int anIndex, std::string_view aValue, bool)
{
    // The server keeps no NUL in a text; cutting the value there would store something else.
    if (aValue.find('\0') != std::string_view::npos)
        throw EPgError(PgMessages::TextWithNul);
    // aTransient does not matter here, because the value is always copied into the parameter.
    Parameter(anIndex).Value.assign(aValue);
    return *this;
}

TPgStatement& TPgStatement::BindBlob(int anIndex, std::span<const std::uint8_t> aValue, bool)
{
    TParameter& parameter = Parameter(anIndex);
    // Binary format sends the raw bytes, so no bytea escaping is needed, and the length comes from
    // the string, which may hold zero bytes.
    parameter.Binary = true;
    parameter.Value.assign(reinterpret_cast<const char*>(aValue.data()), aValue.size());
    return *this;
}

void TPgStatement::Run()
{
    // A lone read outside a transaction sees committed data whatever the lock.
    if (FLocks && (FSql.compare(0, 6, "SELECT") != 0 || FOwner.InTransaction()))
        FOwner.WithWritersLock([&] { RunLocked(); });
    else
        RunLocked();
}

void TPgStatement::RunLocked()
{
    // Preparing waits for the first run, so creating a statement costs no round trip. The
    // parameter count comes from the server's description, because PQprepare was given no types.
    if (!FPrepared)
    {
        pg_result* prepared = PQprepare(FConnection, FName.c_str(), FSql.c_str(), 0, nullptr);
        Check(FConnection, prepared, "prepare");
        PQclear(prepared);
        pg_result* description = PQdescribePrepared(FConnection, FName.c_str());
        Check(FConnection, description, "prepare");
        FParameterCount = PQnparams(description);
        PQclear(description);
        FPrepared = true;
    }
    if (FParameters.size() < static_cast<std::size_t>(FParameterCount))
        FParameters.resize(static_cast<std::size_t>(FParameterCount));
    std::vector<const char*> values(static_cast<std::size_t>(FParameterCount));
    std::vector<int> lengths(values.size()), formats(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const TParameter& parameter = FParameters[i];
        values[i] = parameter.Null ? nullptr : parameter.Value.c_str();
        lengths[i] = static_cast<int>(parameter.Value.size());
        formats[i] = parameter.Binary ? 1 : 0;
    }
    PQclear(FResult);
    // FResult is detached before Check because Check frees a failed result. Left in place, that
    // result would be cleared again by Reset or the destructor.
    FResult = PQexecPrepared(FConnection, FName.c_str(), FParameterCount, values.data(), lengths.data(),
                             formats.data(), 0);
    pg_result* result = FResult;
    FResult = nullptr;
    Check(FConnection, result, "step");
    FResult = result;
    FRow = -1;
    // PQcmdTuples is empty for commands without a row count, giving 0; "UPDATE 3" gives 3.
    const char* changed = PQcmdTuples(FResult);
    FOwner.SetChanges(changed && *changed ? std::strtoll(changed, nullptr, 10) : 0);
}

void TPgStatement::OpenCursor()
{
    // WITH HOLD: the cursor needs no transaction around the reading; the server keeps its rows.
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const TParameter& parameter : FParameters)
    {
        values.push_back(parameter.Null ? nullptr : parameter.Value.c_str());
        lengths.push_back(static_cast<int>(parameter.Value.size()));
        formats.push_back(parameter.Binary ? 1 : 0);
    }
    // The cursor is declared over the SQL text with the bound values, not through the prepared
    // statement; the parameter types are left to the server.
    pg_result* opened = PQexecParams(
        FConnection, ("DECLARE " + FName + " NO SCROLL CURSOR WITH HOLD FOR " + FSql).c_str(),
        static_cast<int>(values.size()), nullptr, values.data(), lengths.data(), formats.data(), 0);
    Check(FConnection, opened, "step");
    PQclear(opened);
    FCursorOpen = true;
    // The first chunk is fetched at once, so Step can read rows immediately.
    FetchChunk();
}

void TPgStatement::FetchChunk()
{
    PQclear(FResult);
    FResult = nullptr;
    pg_result* result =
        PQexec(FConnection, ("FETCH " + std::to_string(CursorChunkRows) + " FROM " + FName).c_str());
    Check(FConnection, result, "step");
    FResult = result;
    FRow = -1;
}

void TPgStatement::CloseCursor() noexcept
{
    if (!FCursorOpen)
        return;
    // The flag is cleared before CLOSE, so a failing close is never repeated. The result is
    // dropped because this runs from Reset and from the destructor.
    FCursorOpen = false;
    if (PQstatus(FConnection) == CONNECTION_OK && PQtransactionStatus(FConnection) != PQTRANS_INERROR)
        PQclear(PQexec(FConnection, ("CLOSE " + FName).c_str()));
}

bool TPgStatement::Step()
{
    if (!FResult)
    {
        if (FCursor)
            OpenCursor();
        else
            Run();
    }
    // A new chunk is fetched only when the current one is used up and was full. For 12000 rows the
    // chunks are 5000, 5000 and 2000, and the short last chunk ends the reading. For exactly 10000
    // rows a third, empty fetch ends it.
    if (FRow + 1 >= PQntuples(FResult) && FCursorOpen && PQntuples(FResult) == CursorChunkRows)
        FetchChunk();
    if (FRow + 1 >= PQntuples(FResult))
    {
        // Setting FRow to the row count keeps later Step calls returning false and Value returning
        // null, until Reset.
        FRow = PQntuples(FResult);
        return false;
    }
    ++FRow;
    return true;
}

void TPgStatement::Execute()
{
    // Execute runs the statement once and never opens a cursor, even when FCursor is set.
    Run();
}

int TPgStatement::ColumnCount() const
{
    return FResult ? PQnfields(FResult) : 0;
}

const char* TPgStatement::Value(int aColumn) const
{
    // Null stands for no current row, a column out of range or an SQL NULL, so the readers give 0,
    // empty text or an empty blob.
    if (!FResult || FRow < 0 || FRow >= PQntuples(FResult) || aColumn < 0 || aColumn >= PQnfields(FResult) ||
        PQgetisnull(FResult, FRow, aColumn))
        return nullptr;
    return PQgetvalue(FResult, FRow, aColumn);
}

bool TPgStatement::IsNull(int aColumn) const
{
    return Value(aColumn) == nullptr;
}

int TPgStatement::ColumnType(int aColumn) const
{
    if (!Value(aColumn))
        return sctNull;
    // numeric counts as a float even when its value is whole. Dates, text and any other type count
    // as text.
    switch (PQftype(FResult, aColumn))
    {
    case BoolOid:
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return sctInteger;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return sctFloat;
    case ByteaOid:
        return sctBlob;
    default:
        return sctText;
    }
}

std::int64_t TPgStatement::Int64(int aColumn) const
{
    const char* value = Value(aColumn);
    if (!value)
        return 0;
    // In text format a bool arrives as 't' or 'f'.
    if (PQftype(FResult, aColumn) == BoolOid)
        return *value == 't' ? 1 : 0;
    // Float values are parsed and cut toward zero, so "2.7" gives 2.
    if (ColumnType(aColumn) == sctFloat)
        return static_cast<std::int64_t>(std::strtod(value, nullptr));
    return std::strtoll(value, nullptr, 10);
}

double TPgStatement::Double(int aColumn) const
{
    const char* value = Value(aColumn);
    if (!value)
        return 0;
    if (PQftype(FResult, aColumn) == BoolOid)
        return *value == 't' ? 1 : 0;
    return std::strtod(value, nullptr);
}

std::string TPgStatement::Text(int aColumn) const
{
    const char* value = Value(aColumn);
    return value ? std::string(value, static_cast<std::size_t>(PQgetlength(FResult, FRow, aColumn)))
                 : std::string();
}

std::span<const std::uint8_t> TPgStatement::Blob(int aColumn) const
{
    const char* value = Value(aColumn);
    // FBlob is reused on every call, so the next Blob call on this statement overwrites a span
    // returned earlier.
    FBlob.clear();
    if (!value)
        return {};
    if (PQftype(FResult, aColumn) != ByteaOid)
    {
        FBlob.assign(value, value + PQgetlength(FResult, FRow, aColumn));
        return FBlob;
    }
    // The server sends bytea as "\x" and two hex digits a byte.
    auto digit = [](char c) -> std::uint8_t
    {
        if (c >= '0' && c <= '9')
            return static_cast<std::uint8_t>(c - '0');
        if (c >= 'a' && c <= 'f')
            return static_cast<std::uint8_t>(c - 'a' + 10);
        return static_cast<std::uint8_t>(c - 'A' + 10);
    };
    const std::size_t length = static_cast<std::size_t>(PQgetlength(FResult, FRow, aColumn));
    // "\x0aff" gives the bytes 0x0a and 0xff, while a value not starting with "\x" gives an empty
    // span.
    if (length >= 2 && value[0] == '\\' && value[1] == 'x')
    {
        FBlob.reserve((length - 2) / 2);
        for (std::size_t i = 2; i + 1 < length; i += 2)
            FBlob.push_back(static_cast<std::uint8_t>(digit(value[i]) << 4 | digit(value[i + 1])));
    }
    return FBlob;
}

TPgConnection::TPgConnection(const std::string& anAddress) : FAddress(anAddress)
{
    // The check runs before connecting, so such an address never reaches libpq.
    if (AddressHasPassword(anAddress))
        throw EHostError(PgMessages::PasswordInAddress);
    FConnection = PQconnectdb(anAddress.c_str());
    if (!FConnection || PQstatus(FConnection) != CONNECTION_OK)
    {
        std::string reason = FConnection ? PQerrorMessage(FConnection) : "";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
            reason.pop_back();
        // The failed connection object is still freed, and FConnection is cleared.
        PQfinish(FConnection);
        FConnection = nullptr;
        throw EHostError(FormatMessage(PgMessages::NotConnected, {FAddress, reason}));
    }
    PQsetNoticeProcessor(FConnection, IgnoreNotice, nullptr);
    // With UTF8 as the client encoding, texts are sent and read back as UTF-8, the same as with
    // SQLite.
    if (PQsetClientEncoding(FConnection, "UTF8") != 0)
        throw EPgError(ErrorText(FConnection, nullptr, "client_encoding"));
    // Dates as ISO text, and every double read back exactly as it was written. A commit is not
    // waited for until it is on disk: as with SQLite's log at synchronous=NORMAL, a crash of the
    // server may lose the last batches, never a part of one.
    ExecChecked(FConnection,
                "SET DateStyle = ISO; SET extra_float_digits = 3; SET client_min_messages = warning; "
                "SET synchronous_commit = off",
                "settings");
}

TPgConnection::~TPgConnection()
{
    FStatements.clear();
    PQfinish(FConnection);
}

bool TPgConnection::TakesWritersLock(std::string_view aPgSql)
{
    // Upper-casing matches the table names in any case, and a match anywhere in the text counts:
    // "select * from orbis_spaces" takes the lock.
    std::string upper(aPgSql);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* registry : {"ORBIS_META", "ORBIS_SPACES", "ORBIS_SEMTABLES", "ORBIS_SEMFIELDS",
                                 "ORBIS_DBTABLES", "ORBIS_DBFIELDS"})
        if (upper.find(registry) != std::string::npos)
            return true;
    const std::size_t start = upper.find_first_not_of(" \t\r\n");
    // Otherwise only text starting, after leading whitespace, with CREATE TABLE or DROP TABLE
    // qualifies; CREATE INDEX does not.
    return start != std::string::npos &&
           (upper.compare(start, 12, "CREATE TABLE") == 0 || upper.compare(start, 10, "DROP TABLE") == 0);
}

void TPgConnection::LockWriters()
{
    // The server releases the advisory lock only when the transaction ends. FLocked stops a second
    // request within the same transaction, and it is cleared wherever a transaction ends.
    if (FLocked)
        return;
    // One writer of this schema's registry at a time, as SQLite's write lock makes it; held to
    // the end of the transaction.
    ExecChecked(FConnection, "SELECT pg_advisory_xact_lock(1869767273, hashtext(current_schema()))", "lock");
    FLocked = true;
}

void TPgConnection::WithWritersLock(const std::function<void()>& aRun)
{
    // Inside an open transaction the lock is taken and kept until that transaction ends. Outside
    // one, aRun gets a transaction of its own that is committed or rolled back here.
    if (InTransaction())
    {
        LockWriters();
        aRun();
        return;
    }
    ExecChecked(FConnection, "BEGIN", "begin");
    try
    {
        LockWriters();
        aRun();
        Commit();
    }
    catch (...)
    {
        // Rollback never throws, so the original exception is rethrown unchanged.
        Rollback();
        throw;
    }
}

void TPgConnection::Exec(std::string_view aSql)
{
    const std::string sql = PgSqlOf(aSql);
    auto run = [&]
    {
        pg_result* result = PQexec(FConnection, sql.c_str());
        Check(FConnection, result, "exec");
        const char* changed = PQcmdTuples(result);
        FChanges = changed && *changed ? std::strtoll(changed, nullptr, 10) : 0;
        PQclear(result);
        // A transaction ended by the text itself ("COMMIT") took its lock with it.
        if (PQtransactionStatus(FConnection) == PQTRANS_IDLE)
            FLocked = false;
    };
    // BEGIN, COMMIT and the like pass as they are.
    if (TakesWritersLock(sql))
        WithWritersLock(run);
    else
        run();
}

TPgStatement& TPgConnection::Prepare(const std::string& aSql)
{
    // As in the SQLite cache, the key is the untranslated text. Each new statement gets the server
    // name "orbis_N" from a counter that only grows, so names never repeat within the connection.
    auto found = FStatements.find(aSql);
    if (found == FStatements.end())
        found =
            FStatements
                .emplace(aSql,
                         std::make_unique<TPgStatement>(*this, "orbis_" + std::to_string(++FNextName), aSql))
                .first;
    return found->second->Reset();
}

std::unique_ptr<TSqlStatement> TPgConnection::NewStatement(const std::string& aSql)
{
    // Only these statements can read through a cursor. The caller owns each one, and its
    // destructor deallocates it on the server, so it must go before the connection does.
    return std::make_unique<TPgStatement>(*this, "orbis_" + std::to_string(++FNextName), aSql, true);
}

void TPgConnection::Begin()
{
    // Resetting every cached statement closes any open cursor and drops any held result before the
    // transaction starts.
    for (auto& [sql, statement] : FStatements)
        statement->Reset();
    ExecChecked(FConnection, "BEGIN", "begin");
    // A new transaction holds no advisory lock yet.
    FLocked = false;
}

void TPgConnection::Commit()
{
    // The server answers COMMIT of a failed transaction with a rollback and no error: that must not
    // pass for a stored batch.
    if (PQtransactionStatus(FConnection) == PQTRANS_INERROR)
    {
        Rollback();
        throw EPgError(ErrorText(FConnection, nullptr, "commit"));
    }
    // The advisory lock ends with the transaction whether COMMIT succeeds or not, so the flag is
    // cleared first.
    FLocked = false;
    ExecChecked(FConnection, "COMMIT", "commit");
}

void TPgConnection::Rollback() noexcept
{
    FLocked = false;
    // ROLLBACK is sent for every status but idle, including a failed transaction, and its result
    // is discarded.
    if (FConnection && PQtransactionStatus(FConnection) != PQTRANS_IDLE)
        PQclear(PQexec(FConnection, "ROLLBACK"));
}

bool TPgConnection::InTransaction() const
{
    const PGTransactionStatusType status = PQtransactionStatus(FConnection);
    // A command still in progress counts as a transaction; idle, or an unknown status from a
    // broken connection, does not.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

} // namespace orbis
