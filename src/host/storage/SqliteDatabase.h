#pragma once

#include "base/Error.h"
#include "host/storage/SqlConnection.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace orbis
{

/// A failing SQLite call: the message names the operation and carries SQLite's own text.
class ESqliteError : public ESqlError
{
public:
    using ESqlError::ESqlError;
};

/// Another connection held the lock longer than the busy timeout; the message says so.
class ESqliteBusy : public ESqliteError
{
public:
    using ESqliteError::ESqliteError;
};

/// One prepared statement. Bind indices start at 1, column indices at 0. Every failing call
/// raises ESqliteError; the statement is reset before it is bound again.
class TSqliteStatement : public TSqlStatement
{
public:
    TSqliteStatement(sqlite3* aDb, std::string_view aSql);
    ~TSqliteStatement() override;
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    /// Resets the statement and clears its bindings, ready for new values.
    TSqliteStatement& Reset() override;
    TSqliteStatement& BindNull(int anIndex) override;
    TSqliteStatement& BindInt64(int anIndex, std::int64_t aValue) override;
    TSqliteStatement& BindDouble(int anIndex, double aValue) override;
    /// The text is copied by SQLite only when aTransient is true; otherwise it must outlive the step.
    TSqliteStatement& BindText(int anIndex, std::string_view aValue, bool aTransient = true) override;
    TSqliteStatement& BindBlob(int anIndex, std::span<const std::uint8_t> aValue,
                               bool aTransient = true) override;
    /// A pointer for an extension that asks for this type by name (SQLite's pointer passing).
    TSqliteStatement& BindPointer(int anIndex, void* aPointer, const char* aType);

    /// Runs one step: true when a row is available.
    bool Step() override;
    /// Runs to the end (for statements without rows).
    void Execute() override;

    int ColumnCount() const override;
    bool IsNull(int aColumn) const override;
    int ColumnType(int aColumn) const override;
    std::int64_t Int64(int aColumn) const override;
    double Double(int aColumn) const override;
    std::string Text(int aColumn) const override;
    std::span<const std::uint8_t> Blob(int aColumn) const override;

private:
    [[noreturn]] void Raise(int aCode, std::string_view anOperation) const;
    sqlite3* FDb;
    sqlite3_stmt* FStatement = nullptr;
};

/// How a database file is opened.
enum class TSqliteAccess
{
    saReadWrite, ///< the file must exist
    saCreate,    ///< a missing file is created
    saReadOnly,  ///< nothing is ever written, not even the log or its index
    saImmutable, ///< read-only, and the file is taken as unchangeable (no locks, no log): for a
                 ///< file in a folder this process may not write, where no log can exist
};

/// How long a statement waits for another connection's lock before it gives up, in seconds.
constexpr int SqliteBusyTimeoutSeconds = 30;

/// An open SQLite database file with a cache of prepared statements (a statement is prepared once
/// per SQL text and reused). A statement read for one row must be reset after it (Begin resets
/// them all as a safety net). Opening failures and failing statements raise ESqliteError.
class TSqliteDatabase : public TSqlConnection
{
public:
    /// aCreate: create the file when it is missing; otherwise a missing file raises.
    TSqliteDatabase(const std::string& aFileName, bool aCreate);
    TSqliteDatabase(const std::string& aFileName, TSqliteAccess anAccess);
    ~TSqliteDatabase() override;
    TSqliteDatabase(const TSqliteDatabase&) = delete;
    TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

    /// Runs one or more statements without results.
    void Exec(std::string_view aSql) override;
    /// The cached statement for this SQL text, reset and with its bindings cleared. It stays valid
    /// as long as the database is open (SQLite prepares it again itself after schema changes).
    TSqliteStatement& Prepare(const std::string& aSql) override;

    /// Begins a write transaction, waiting up to SqliteBusyTimeoutSeconds for another writer.
    /// Every cached statement is reset first: one left on a row would keep its read snapshot,
    /// and in WAL mode no checkpoint could pass it, so the log would grow.
    void Begin() override;
    void Commit() override;
    /// Never raises: used on error paths.
    void Rollback() noexcept override;
    bool InTransaction() const override;

    std::int64_t Changes() const override;
    const std::string& FileName() const override { return FFileName; }
    TSqlEngine Engine() const override { return TSqlEngine::seSqlite; }
    std::unique_ptr<TSqlStatement> NewStatement(const std::string& aSql) override;
    sqlite3* Handle() const { return FDb; }

private:
    std::string FFileName;
    sqlite3* FDb = nullptr;
    std::chrono::steady_clock::time_point FBusySince; ///< when the current wait for a lock began
    std::unordered_map<std::string, std::unique_ptr<TSqliteStatement>> FStatements;
};

/// The text as an SQL identifier: in double quotes, with every double quote doubled, so that any
/// name taken from a file is only ever a name.
std::string QuoteIdentifier(std::string_view aName);

/// Ends an open transaction with a rollback unless Commit was reached.
class TSqliteTransaction
{
public:
    /// Inside a transaction already open (a change batch being written) it is a savepoint of it,
    /// stored when the enclosing transaction commits.
    explicit TSqliteTransaction(TSqlConnection& aDb) : FDb(aDb), FNested(aDb.InTransaction())
    {
        if (FNested)
            FDb.Exec("SAVEPOINT orbis_nested");
        else
            FDb.Begin();
    }
    ~TSqliteTransaction()
    {
        if (FDone)
            return;
        if (!FNested)
            FDb.Rollback();
        else
            try
            {
                FDb.Exec("ROLLBACK TO orbis_nested; RELEASE orbis_nested");
            }
            catch (...)
            {
                // The enclosing transaction fails at its commit then.
            }
    }
    TSqliteTransaction(const TSqliteTransaction&) = delete;
    TSqliteTransaction& operator=(const TSqliteTransaction&) = delete;
    void Commit()
    {
        if (FNested)
            FDb.Exec("RELEASE orbis_nested");
        else
            FDb.Commit();
        FDone = true;
    }

private:
    TSqlConnection& FDb;
    bool FNested;
    bool FDone = false;
};

} // namespace orbis
