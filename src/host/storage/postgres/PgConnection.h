#pragma once

#include "host/storage/SqlConnection.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace orbis
{

/// A failing PostgreSQL call: the message names the operation and carries the server's text.
class EPgError : public ESqlError
{
public:
    using ESqlError::ESqlError;
};

/// One statement on a PostgreSQL connection, prepared on the server when first run. Values are
/// sent as bound parameters (text form; blobs in binary form) and the rows of a run are held
/// whole, so several statements can be read side by side. Unbound parameters are NULL.
class TPgConnection;

class TPgStatement : public TSqlStatement
{
public:
    /// aCursor: a query read through a cursor, a chunk of rows at a time (see NewStatement).
    TPgStatement(TPgConnection& anOwner, std::string aName, std::string aSql, bool aCursor = false);
    ~TPgStatement() override;
    TPgStatement(const TPgStatement&) = delete;
    TPgStatement& operator=(const TPgStatement&) = delete;

    TPgStatement& Reset() override;
    TPgStatement& BindNull(int anIndex) override;
    TPgStatement& BindInt64(int anIndex, std::int64_t aValue) override;
    TPgStatement& BindDouble(int anIndex, double aValue) override;
    TPgStatement& BindText(int anIndex, std::string_view aValue, bool aTransient = true) override;
    TPgStatement& BindBlob(int anIndex, std::span<const std::uint8_t> aValue,
                           bool aTransient = true) override;

    bool Step() override;
    void Execute() override;

    int ColumnCount() const override;
    bool IsNull(int aColumn) const override;
    int ColumnType(int aColumn) const override;
    std::int64_t Int64(int aColumn) const override;
    double Double(int aColumn) const override;
    std::string Text(int aColumn) const override;
    std::span<const std::uint8_t> Blob(int aColumn) const override;

private:
    struct TParameter
    {
        bool Null = true;
        bool Binary = false;
        std::string Value;
    };
    TParameter& Parameter(int anIndex);
    void Run();
    void RunLocked();
    void OpenCursor();
    void FetchChunk();
    void CloseCursor() noexcept;
    const char* Value(int aColumn) const;

    TPgConnection& FOwner;
    pg_conn* FConnection;
    std::string FName;
    std::string FSql;
    bool FLocks; ///< takes the writers' lock first (see TPgConnection::TakesWritersLock)
    bool FPrepared = false;
    int FParameterCount = 0;
    bool FCursor = false;
    bool FCursorOpen = false;
    std::vector<TParameter> FParameters;
    pg_result* FResult = nullptr;
    int FRow = -1;
    mutable std::vector<std::uint8_t> FBlob; ///< the decoded bytes of the last Blob read
};

/// A connection to a PostgreSQL database by a libpq address, with a cache of prepared statements.
/// The password comes from PGPASSWORD or ~/.pgpass (an address that carries one is refused before
/// connecting). Writers take turns where it matters: a statement on the registry takes a
/// transaction lock of the map database's schema, so the map database's own rules (blocks of
/// numbers, numbering of identifier spaces, tables created once) hold as they do on SQLite, while
/// the rows of different importers' objects go in side by side.
class TPgConnection : public TSqlConnection
{
public:
    explicit TPgConnection(const std::string& anAddress);
    ~TPgConnection() override;
    TPgConnection(const TPgConnection&) = delete;
    TPgConnection& operator=(const TPgConnection&) = delete;

    TSqlEngine Engine() const override { return TSqlEngine::sePostgres; }
    void Exec(std::string_view aSql) override;
    TPgStatement& Prepare(const std::string& aSql) override;
    std::unique_ptr<TSqlStatement> NewStatement(const std::string& aSql) override;
    void Begin() override;
    void Commit() override;
    void Rollback() noexcept override;
    bool InTransaction() const override;
    std::int64_t Changes() const override { return FChanges; }
    const std::string& FileName() const override { return FAddress; }
    pg_conn* Handle() const { return FConnection; }
    void SetChanges(std::int64_t aChanges) { FChanges = aChanges; }

    /// Whether a statement must hold the writers' lock: it reads or writes the map database's
    /// registry (orbis_meta with the number counter, identifier spaces, attribute and database
    /// tables) or creates or drops a table. Rows of objects and values need no lock: their
    /// numbers are this writer's own.
    static bool TakesWritersLock(std::string_view aPgSql);
    /// Runs aRun holding the writers' lock: inside the open transaction (the lock is then held to
    /// its end), or, for a statement outside one, in a transaction of its own.
    void WithWritersLock(const std::function<void()>& aRun);

    /// Takes the writers' lock for the rest of the open transaction.
    void LockWriters();

private:
    bool FLocked = false;
    std::string FAddress;
    pg_conn* FConnection = nullptr;
    std::unordered_map<std::string, std::unique_ptr<TPgStatement>> FStatements;
    std::int64_t FChanges = 0;
    int FNextName = 0;
};

} // namespace orbis
