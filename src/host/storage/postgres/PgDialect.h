#pragma once

#include <string>
#include <string_view>

namespace orbis
{

/// The map database writes its statements once, in SQLite's dialect. This turns one or more such
/// statements into PostgreSQL's, for the forms the map database uses:
/// - parameters "?N" become "$N";
/// - INSERT OR FAIL becomes INSERT; INSERT OR IGNORE gets ON CONFLICT DO NOTHING; INSERT OR
///   REPLACE gets ON CONFLICT on the first column listed (the key, in every such statement here)
///   updating the others;
/// - last_insert_rowid() becomes lastval();
/// - sqlite_master becomes a view of the relations in the current schema (type, name);
/// - "a = b COLLATE NOCASE" becomes "lower(a) = lower(b)" (both compare ASCII letters without
///   case); COLLATE NOCASE in a column definition is dropped;
/// - in CREATE TABLE and ALTER TABLE: INTEGER becomes bigint (with an identity default before
///   PRIMARY KEY, as SQLite numbers such a column itself), REAL double precision, BLOB bytea,
///   VARCHAR(n), DATE, TIME and DATETIME text (dates are kept as their ISO text, as in SQLite);
///   WITHOUT ROWID is dropped.
/// Quoted identifiers and string literals are copied unchanged, so a name from a file is never
/// read as a keyword.
std::string PgSqlOf(std::string_view aSqliteSql);

} // namespace orbis
