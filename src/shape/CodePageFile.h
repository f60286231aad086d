#pragma once

#include "shape/Encoding.h"

#include <optional>
#include <string>

namespace orbis
{

/// What the code-page file (.cpg) beside a shapefile says.
struct TCodePageFile
{
    bool Exists = false;               ///< a .cpg file was found
    std::string FileName;              ///< the file found, or the name looked for
    std::string FirstLine;             ///< its first line as UTF-8 (empty when the file has no lines)
    std::optional<TEncoding> Encoding; ///< the code page its first line selects, if any
};

/// The .cpg name for a shapefile: its directory, then its name with every occurrence of its
/// extension text (from the last dot on, compared case-sensitively) removed, then ".cpg" — so
/// roads.shp gives roads.cpg and x.shp.shp gives x.cpg.
std::string CodePageFileName(const std::string& aShpFileName);

/// The code page a .cpg first line selects: "UTF-8", "1251" and "866", compared without regard
/// to ASCII case and without trimming; any other text selects nothing.
std::optional<TEncoding> EncodingOfCodePageText(const std::string& aFirstLine);

/// Looks for the .cpg of a shapefile (regardless of the case of its name) and reads its first
/// line: a byte-order mark selects UTF-8 or UTF-16, otherwise the text is in the system's ANSI
/// code page. A missing file gives Exists false; a file that exists but cannot be read raises
/// EFileOpenError or EReadError with the system's reason.
TCodePageFile ReadCodePageFile(const std::string& aShpFileName);

/// The encoding a wizard or command line ends up with: the .cpg's choice when it makes one,
/// otherwise aCurrent unchanged.
TEncoding ApplyCodePageFile(const std::string& aShpFileName, TEncoding aCurrent);

/// The wizard's name of an encoding: "Windows 1251", "MS DOS 866" or "UTF 8".
const char* EncodingCaption(TEncoding anEncoding);

} // namespace orbis
