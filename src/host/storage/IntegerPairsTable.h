#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct sqlite3;

namespace orbis
{

class TSqliteStatement;

using TIntegerPairs = std::vector<std::pair<std::int64_t, std::int64_t>>;

/// A table-valued function, orbis_integer_pairs(?), with the columns first and second, that
/// lists the pairs of a vector in memory bound to its argument by BindIntegerPairs. A bulk INSERT
/// ... SELECT from it costs SQLite a good deal less per row than binding each value of many-row
/// VALUES lists: the spatial index writes a million leaf rows this way.
void RegisterIntegerPairs(sqlite3* aDb);
/// Binds aPairs to the statement's parameter anIndex; they must outlive its steps.
void BindIntegerPairs(TSqliteStatement& aStatement, int anIndex, const TIntegerPairs& aPairs);

} // namespace orbis
