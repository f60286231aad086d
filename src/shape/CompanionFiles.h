#pragma once

#include <string>

namespace orbis
{

/// aFileName with its extension (from the last dot of the file name on) replaced by anExtension,
/// or anExtension appended when the name has no dot.
std::string ChangeFileExt(const std::string& aFileName, const std::string& anExtension);

/// The directory part of a path including its trailing separator ("" when there is none).
std::string ExtractFilePath(const std::string& aFileName);
/// The file-name part of a path.
std::string ExtractFileName(const std::string& aFileName);

/// Whether two file names are equal as a case-insensitive file system compares them: ASCII,
/// Latin-1 and Cyrillic letters match their other case. Invalid UTF-8 compares byte by byte.
bool SameFileName(const std::string& aLeft, const std::string& aRight);

/// The existing file in aFileName's directory whose name equals aFileName's name regardless of
/// case: the exact name when it exists, else the first match in name order. When none exists the
/// exact name is returned unchanged, so that opening it reports the missing file by that name.
/// A directory that cannot be listed is treated as holding no other names.
std::string FindFileIgnoringCase(const std::string& aFileName);

/// The file beside a shapefile with anExtension (".shx", ".dbf") found regardless of case,
/// as a case-insensitive file system would: ROADS.SHP finds roads.dbf and Roads.Shx.
inline std::string FindCompanionFile(const std::string& aShpFileName, const std::string& anExtension)
{
    return FindFileIgnoringCase(ChangeFileExt(aShpFileName, anExtension));
}

} // namespace orbis
