#pragma once

#include <cstdint>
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
    /// A code page in any spelling CodePageOfName reads ("1251", "866", "utf8", "cp1252", "koi8-r"
    /// ...), or "auto" (also when unset): the encoding advisor's choice, said on stderr.
    std::optional<std::string> Encoding;
    bool WithZM = false; ///< import records with Z or M as their 2D types
    std::string Transform;               ///< the chain's stream form; empty: none
    bool ErrorLog = true;
    bool GrowTerritory = true;
};

/// The import wizard's run without windows: opens the shapefile (the option's code page, or the
/// encoding advisor's), checks the file's bounds against the project territory and grows it (unless
/// told not to), resolves the style, composes the transformation, runs the import engine against
/// the database and writes the wizard's log lines to stdout (none without the error log). A
/// progress bar goes to stderr when it is a terminal; Ctrl+C stops the import between records.
/// Returns 0 when the import ran to its end or was stopped; raises on any failure (EUsageError
/// for a bad option value).
int RunImport(const TImportOptions& anOptions);

/// The code page an --encoding value names; nothing for "auto". Raises EUsageError for a name
/// that is not one of the list's code pages.
std::optional<std::uint32_t> ParseEncodingOption(const std::string& aText);

} // namespace orbis
