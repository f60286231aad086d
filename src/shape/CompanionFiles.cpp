/*
 * Splits paths into folder and name and finds files by name regardless of case. Paths are UTF-8
 * strings; they become std::filesystem paths only through ToPath and come back only through
 * FromPath. FindFileIgnoringCase tries the exact name first, then lists the folder and keeps the
 * regular files whose names match under SameFileName.
 */
#include "shape/CompanionFiles.h"

#include "shape/TextCompare.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orbis
{

namespace
{

bool IsPathDelimiter(char aChar)
{
#ifdef _WIN32
    // On Windows ':' also ends the folder part, so "C:roads.shp" has the name "roads.shp".
    return aChar == '/' || aChar == '\\' || aChar == ':';
#else
    return aChar == '/';
#endif
}

std::size_t FileNameStart(const std::string& aFileName)
{
    for (std::size_t i = aFileName.size(); i > 0; --i)
        if (IsPathDelimiter(aFileName[i - 1]))
            return i;
    return 0;
}

// Names are UTF-8 throughout; going through char8_t keeps them so on systems whose narrow
// file names are in another code page.
std::filesystem::path ToPath(const std::string& aUtf8)
{
    return std::filesystem::path(std::u8string(aUtf8.begin(), aUtf8.end()));
}

std::string FromPath(const std::filesystem::path& aPath)
{
    const std::u8string text = aPath.u8string();
    return std::string(text.begin(), text.end());
}

bool FileExistsHere(const std::filesystem::path& aPath)
{
    std::error_code error;
    // The error_code overload does not throw, and a path that cannot be checked counts as no file.
    return std::filesystem::is_regular_file(aPath, error);
}

} // namespace

std::string ChangeFileExt(const std::string& aFileName, const std::string& anExtension)
{
    const std::size_t nameStart = FileNameStart(aFileName);
    const std::size_t dot = aFileName.rfind('.');
    // A dot before the name's start belongs to a folder: "dir.v2/roads" with ".dbf" gives
    // "dir.v2/roads.dbf".
    if (dot == std::string::npos || dot < nameStart)
        return aFileName + anExtension;
    return aFileName.substr(0, dot) + anExtension;
}

std::string ExtractFilePath(const std::string& aFileName)
{
    return aFileName.substr(0, FileNameStart(aFileName));
}

std::string ExtractFileName(const std::string& aFileName)
{
    return aFileName.substr(FileNameStart(aFileName));
}

bool SameFileName(const std::string& aLeft, const std::string& aRight)
{
    return SameTextIgnoringCase(aLeft, aRight);
}

std::string FindFileIgnoringCase(const std::string& aFileName)
{
    if (FileExistsHere(ToPath(aFileName)))
        return aFileName;
    const std::string directory = ExtractFilePath(aFileName);
    const std::string name = ExtractFileName(aFileName);
    // A path ending in a separator has no name to match and is returned as it is.
    if (name.empty())
        return aFileName;
    std::vector<std::string> matches;
    std::error_code error;
    std::filesystem::directory_iterator entries(
        directory.empty() ? std::filesystem::path(".") : ToPath(directory), error);
    if (error)
        return aFileName;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error))
    {
        const std::string entryName = FromPath(entries->path().filename());
        if (SameFileName(entryName, name) && FileExistsHere(entries->path()))
            matches.push_back(entryName);
    }
    if (matches.empty())
        return aFileName;
    // Sorting makes the choice independent of listing order. The sort is by bytes, so for
    // ROADS.DBF with Roads.dbf and roads.dbf present, Roads.dbf wins because 'R' sorts before 'r'.
    std::sort(matches.begin(), matches.end());
    return directory + matches.front();
}

} // namespace orbis
