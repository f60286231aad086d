#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orbis
{

/// What `orbis import` was asked to do.
struct TImportOptions
{
    /// Shapefiles and folders (a folder stands for its .shp files).
    std::vector<std::string> Inputs;
    bool Recursive = false;              ///< folders include their sub-folders' .shp files
    std::string Database = "orbis.sqlite";
    std::string Style;                   ///< identifier (local or global) or name; empty: the first style
    /// A code page in any spelling CodePageOfName reads ("1251", "866", "utf8", "cp1252", "koi8-r"
    /// ...), or "auto" (also when unset): the encoding advisor's choice, said on stderr.
    std::optional<std::string> Encoding;
    bool WithZM = false; ///< import records with Z or M as their 2D types
    std::string Transform;               ///< the chain's stream form; empty: none
    std::string Table;                   ///< the attribute table's base name; empty: the file's name
    bool ErrorLog = true;
    bool GrowTerritory = true;
    bool Quiet = false;                  ///< no progress bar
};

/// The import wizard's run without windows, for each shapefile in turn: opens it (the option's
/// code page, or the encoding advisor's), resolves the style, grows the project territory (unless
/// told not to), composes the transformation, runs the import engine against the database and
/// writes the wizard's log lines to stdout (none without the error log). Every check runs before
/// the database is touched, and a database this run created is removed again when its import
/// fails. A progress bar goes to stderr when it is a terminal; SIGINT and SIGTERM stop the import
/// between records, as the wizard's "Прервать" does. Several files get a header line each and a
/// summary table at the end. Returns the worst exit status of the files (ExitCode); raises
/// EUsageError for a bad option value.
int RunImport(const TImportOptions& anOptions);

/// The code page an --encoding value names; nothing for "auto". Raises EUsageError for a name
/// that is not one of the list's code pages.
std::optional<std::uint32_t> ParseEncodingOption(const std::string& aText);

} // namespace orbis
