/*
 * Exposes an in-memory vector of integer pairs to SQLite as an eponymous virtual table, so SQL can
 * read the pairs as rows without each value being bound. RegisterIntegerPairs registers the module
 * under the same text that tags the bound pointer, and BindIntegerPairs binds a vector to a
 * statement parameter under that tag. When the statement runs, SQLite calls BestIndex, which
 * insists on an equality constraint on the hidden source column, then Filter, which takes the
 * vector pointer from that argument, then Next, Eof, Column and RowId to walk it. Rows are read
 * straight from the caller's vector, so it must stay alive and unchanged while the statement
 * steps.
 */
#include "host/storage/IntegerPairsTable.h"

#include "host/storage/SqliteDatabase.h"

#include <sqlite3.h>

namespace orbis
{

namespace
{

// The same text names the module and tags the pointer: sqlite3_value_pointer yields null for a
// pointer bound under any other tag, so both uses must stay equal.
constexpr const char* PointerType = "orbis_integer_pairs";
// Column indices follow the order of the columns declared in Connect; the hidden source column is
// the function's argument.
constexpr int FirstColumn = 0, SecondColumn = 1, SourceColumn = 2;

// Pairs null means the cursor has no rows; At is the index of the current pair and also gives the
// rowid.
struct TPairsCursor : sqlite3_vtab_cursor
{
    const TIntegerPairs* Pairs = nullptr;
    std::size_t At = 0;
};

int Connect(sqlite3* aDb, void*, int, const char* const*, sqlite3_vtab** aTable, char**)
{
    // Declaring source HIDDEN makes it an argument, so orbis_integer_pairs(?) becomes an equality
    // constraint on that column.
    const int code = sqlite3_declare_vtab(aDb, "CREATE TABLE x(first INTEGER, second INTEGER, source HIDDEN)");
    if (code != SQLITE_OK)
        return code;
    *aTable = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (!*aTable)
        return SQLITE_NOMEM;
    **aTable = {};
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* aTable)
{
    sqlite3_free(aTable);
    return SQLITE_OK;
}

// The source argument is required: without it there is nothing to list.
int BestIndex(sqlite3_vtab*, sqlite3_index_info* anInfo)
{
    for (int i = 0; i < anInfo->nConstraint; ++i)
    {
        const auto& constraint = anInfo->aConstraint[i];
        if (constraint.iColumn == SourceColumn && constraint.op == SQLITE_INDEX_CONSTRAINT_EQ)
        {
            // A plan in which the argument's value is not yet available is refused, so SQLite must
            // pick one where it is.
            if (!constraint.usable)
                return SQLITE_CONSTRAINT;
            // The source value becomes the first and only argument handed to Filter, and omit
            // tells SQLite not to test the constraint again itself.
            anInfo->aConstraintUsage[i].argvIndex = 1;
            anInfo->aConstraintUsage[i].omit = 1;
            anInfo->estimatedCost = 1;
            return SQLITE_OK;
        }
    }
    // Without any constraint on source there is no vector to read, so the plan is refused.
    return SQLITE_CONSTRAINT;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** aCursor)
{
    *aCursor = new (std::nothrow) TPairsCursor();
    return *aCursor ? SQLITE_OK : SQLITE_NOMEM;
}

int Close(sqlite3_vtab_cursor* aCursor)
{
    delete static_cast<TPairsCursor*>(aCursor);
    return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor* aCursor, int, const char*, int anArgCount, sqlite3_value** anArgs)
{
    auto* cursor = static_cast<TPairsCursor*>(aCursor);
    // A value that is not a pointer bound under PointerType yields null, which Eof reports as an
    // empty table.
    cursor->Pairs = anArgCount == 1 ? static_cast<const TIntegerPairs*>(sqlite3_value_pointer(anArgs[0], PointerType))
                                    : nullptr;
    cursor->At = 0;
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* aCursor)
{
    ++static_cast<TPairsCursor*>(aCursor)->At;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* aCursor)
{
    const auto* cursor = static_cast<TPairsCursor*>(aCursor);
    return !cursor->Pairs || cursor->At >= cursor->Pairs->size();
}

int Column(sqlite3_vtab_cursor* aCursor, sqlite3_context* aContext, int aColumn)
{
    const auto* cursor = static_cast<TPairsCursor*>(aCursor);
    // SQLite asks for columns only while Eof is false, so Pairs is non-null and At is in range
    // here.
    const auto& pair = (*cursor->Pairs)[cursor->At];
    if (aColumn == FirstColumn)
        sqlite3_result_int64(aContext, pair.first);
    else if (aColumn == SecondColumn)
        sqlite3_result_int64(aContext, pair.second);
    else
        sqlite3_result_null(aContext);
    return SQLITE_OK;
}

// Rowids start at 1: the first pair has rowid 1, the tenth rowid 10.
int RowId(sqlite3_vtab_cursor* aCursor, sqlite3_int64* aRowId)
{
    *aRowId = static_cast<sqlite3_int64>(static_cast<TPairsCursor*>(aCursor)->At) + 1;
    return SQLITE_OK;
}

sqlite3_module MakeModule()
{
    // Zero-initialised so every callback not set below, xCreate among them, stays null.
    sqlite3_module module{};
    // Eponymous only: used as a function in FROM, never created with CREATE VIRTUAL TABLE.
    module.xConnect = Connect;
    module.xBestIndex = BestIndex;
    module.xDisconnect = Disconnect;
    module.xOpen = Open;
    module.xClose = Close;
    module.xFilter = Filter;
    module.xNext = Next;
    module.xEof = Eof;
    module.xColumn = Column;
    module.xRowid = RowId;
    return module;
}

// sqlite3_create_module keeps a pointer to the module, so it lives at namespace scope for the
// whole program.
const sqlite3_module PairsModule = MakeModule();

} // namespace

void RegisterIntegerPairs(sqlite3* aDb)
{
    if (sqlite3_create_module(aDb, PointerType, &PairsModule, nullptr) != SQLITE_OK)
        throw ESqliteError(std::string("Не удалось зарегистрировать модуль SQLite: ") + sqlite3_errmsg(aDb));
}

void BindIntegerPairs(TSqliteStatement& aStatement, int anIndex, const TIntegerPairs& aPairs)
{
    // The table only reads through this pointer, as Filter casts it back to const.
    aStatement.BindPointer(anIndex, const_cast<TIntegerPairs*>(&aPairs), PointerType);
}

} // namespace orbis
