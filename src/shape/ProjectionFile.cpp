/*
 * Finds the coordinate system named by the .prj beside a shapefile. ReadCoordinateSystemName reads
 * at most MaxProjectionBytes of that file, converts them from the system code page to UTF-8 and
 * hands the text to ParseCoordinateSystemName. The parser takes the earliest of four
 * coordinate-system keywords as the outermost node, and uses QuotedAfter to take the first quoted
 * text after that keyword and after the last UNIT.
 */
#include "shape/ProjectionFile.h"

#include "platform/CodePages.h"
#include "platform/FileStream.h"
#include "shape/CompanionFiles.h"

#include <vector>

namespace orbis
{

namespace
{

constexpr std::size_t MaxProjectionBytes = 64 * 1024;

/// The quoted text after "KEY[" at anAt, or nothing.
std::optional<std::string> QuotedAfter(std::string_view aText, std::size_t anAt)
{
    // The search starts at the key, so the first quoted text inside the node, its name, is the one
    // taken.
    const std::size_t open = aText.find('"', anAt);
    if (open == std::string_view::npos)
        return std::nullopt;
    const std::size_t close = aText.find('"', open + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    return std::string(aText.substr(open + 1, close - open - 1));
}

} // namespace

std::optional<TCoordinateSystemName> ParseCoordinateSystemName(std::string_view aWkt)
{
    // A key that is absent gives npos, which is never below first, so only keys actually present
    // can lower it.
    std::size_t first = std::string_view::npos;
    for (const std::string_view key : {"PROJCS[", "GEOGCS[", "GEOCCS[", "COMPD_CS["})
    {
        const std::size_t at = aWkt.find(key);
        if (at < first)
            first = at;
    }
    if (first == std::string_view::npos)
        return std::nullopt;
    const auto name = QuotedAfter(aWkt, first);
    if (!name)
        return std::nullopt;
    TCoordinateSystemName result;
    result.Name = *name;
    // A UNIT that comes before the outermost node is not its unit. In
    // PROJCS["Zone",GEOGCS["GCS",UNIT["Degree",0.0174]],UNIT["Meter",1]] the last UNIT gives
    // "Meter". An unquoted UNIT leaves Unit empty.
    if (const std::size_t unit = aWkt.rfind("UNIT["); unit != std::string_view::npos && unit > first)
        result.Unit = QuotedAfter(aWkt, unit).value_or("");
    return result;
}

std::optional<TCoordinateSystemName> ReadCoordinateSystemName(const std::string& aShpFileName)
{
    try
    {
        const std::string fileName = FindCompanionFile(aShpFileName, ".prj");
        if (!FileExists(fileName))
            return std::nullopt;
        TFileStream file(fileName, TFileAccess::faRead);
        std::string bytes(MaxProjectionBytes, '\0');
        // The string shrinks to the bytes actually read, so a short file leaves no trailing zero
        // bytes for the parser.
        bytes.resize(file.Read(bytes.data(), bytes.size()));
        // Names are ASCII in practice; anything else is read as the system's text.
        return ParseCoordinateSystemName(AnsiToUtf8(bytes));
    }
    catch (const std::exception&)
    {
        // A missing folder, an unreadable file or a failed conversion all end as no coordinate
        // system, rather than as an error.
        return std::nullopt;
    }
}

} // namespace orbis
