#pragma once

#include "base/Error.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace orbis
{

/// A failing call of the map database's SQL engine, whichever engine it is: the message names the
/// operation and carries the engine's own text.
class ESqlError : public EError
{
public:
    using EError::EError;
};

/// Storage classes of a column value, numbered as SQLite numbers them, so that code written for
/// SQLite reads a value of either engine the same way.
enum TSqlColumnType : int
{
    sctInteger = 1,
    sctFloat = 2,
    sctText = 3,
    sctBlob = 4,
    sctNull = 5,
};

/// One prepared statement of either engine. Bind indices start at 1, column indices at 0.
class TSqlStatement
{
public:
    virtual ~TSqlStatement() = default;

    virtual TSqlStatement& Reset() = 0;
    virtual TSqlStatement& BindNull(int anIndex) = 0;
    virtual TSqlStatement& BindInt64(int anIndex, std::int64_t aValue) = 0;
    virtual TSqlStatement& BindDouble(int anIndex, double aValue) = 0;
    virtual TSqlStatement& BindText(int anIndex, std::string_view aValue, bool aTransient = true) = 0;
    virtual TSqlStatement& BindBlob(int anIndex, std::span<const std::uint8_t> aValue,
                                    bool aTransient = true) = 0;

    virtual bool Step() = 0;
    virtual void Execute() = 0;

    virtual int ColumnCount() const = 0;
    virtual bool IsNull(int aColumn) const = 0;
    /// One of TSqlColumnType.
    virtual int ColumnType(int aColumn) const = 0;
    virtual std::int64_t Int64(int aColumn) const = 0;
    virtual double Double(int aColumn) const = 0;
    virtual std::string Text(int aColumn) const = 0;
    virtual std::span<const std::uint8_t> Blob(int aColumn) const = 0;
};

/// Which engine a connection talks to.
enum class TSqlEngine
{
    seSqlite,
    sePostgres,
};

/// A connection to the map database's engine. Statements are written in SQLite's dialect; a
/// connection to another engine translates the forms the map database uses (see PgDialect.h).
class TSqlConnection
{
public:
    virtual ~TSqlConnection() = default;

    virtual TSqlEngine Engine() const = 0;
    /// Runs one or more statements without results and without parameters.
    virtual void Exec(std::string_view aSql) = 0;
    /// The cached statement for this SQL text, reset and with its bindings cleared.
    virtual TSqlStatement& Prepare(const std::string& aSql) = 0;
    /// A statement of its own, outside the cache: for reading several result sets side by side.
    virtual std::unique_ptr<TSqlStatement> NewStatement(const std::string& aSql) = 0;

    /// Begins a write transaction; writers of one database take turns.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    /// Never raises: used on error paths.
    virtual void Rollback() noexcept = 0;
    virtual bool InTransaction() const = 0;

    virtual std::int64_t Changes() const = 0;
    /// The file name, or the connection address without any password: fit for messages.
    virtual const std::string& FileName() const = 0;
};

} // namespace orbis
