#pragma once

#include <optional>
#include <string>

namespace orbis
{

/// What `orbis import` was asked to do.
struct TImportOptions
{
    std::string ShapeFile;
    std::string Database = "orbis.sqlite";
    std::string Style;                   ///< identifier (local or global) or name; empty: the first style
    std::optional<std::string> Encoding; ///< "1251", "866" or "utf8"; overrides the .cpg
    std::string Transform;               ///< the chain's stream form; empty: none
    bool ErrorLog = true;
    bool GrowTerritory = true;
};

/// The import wizard's run without windows: opens the shapefile (encoding 1251, then the .cpg,
/// then the option), checks the file's bounds against the project territory and grows it (unless
/// told not to), resolves the style, composes the transformation, runs the import engine against
/// the database and writes the wizard's log lines to stdout (none without the error log). A
/// progress bar goes to stderr when it is a terminal; Ctrl+C stops the import between records.
/// Returns 0 when the import ran to its end or was stopped; raises on any failure (EUsageError
/// for a bad option value).
int RunImport(const TImportOptions& anOptions);

} // namespace orbis
