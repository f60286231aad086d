/*
 * Turns one `orbis import` input into the shapefiles to read. A path that is not a folder is
 * passed through as the only file, while a folder is walked, flat or recursively, for regular
 * files with a .shp extension. The list is sorted by name and must not be empty.
 */
#include "host/cli/ImportFiles.h"

#include "base/Error.h"

#include <algorithm>
#include <filesystem>

namespace orbis
{

namespace
{

// The extension is compared in lower case, so ".SHP" matches too; an error while asking for the
// entry's type counts as "not a shapefile", not as a failure.
bool IsShapeFile(const std::filesystem::directory_entry& anEntry)
{
    std::error_code error;
    if (!anEntry.is_regular_file(error))
        return false;
    std::string extension = anEntry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".shp";
}

} // namespace

std::vector<std::string> ShapeFilesOf(const std::string& anInput, bool aRecursive)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // A path that cannot be checked, such as one that does not exist, also takes the single-file
    // branch, so opening it is what reports the problem.
    if (!fs::is_directory(anInput, error))
        return {anInput};
    std::vector<std::string> files;
    const auto options = fs::directory_options::skip_permission_denied;
    if (aRecursive)
    {
        // The walk stops at the first iteration error, which is raised below; folders that cannot
        // be entered are skipped because of skip_permission_denied.
        for (fs::recursive_directory_iterator it(anInput, options, error), end; !error && it != end;
             it.increment(error))
            if (IsShapeFile(*it))
                files.push_back(it->path().string());
    }
    else
    {
        for (fs::directory_iterator it(anInput, options, error), end; !error && it != end; it.increment(error))
            if (IsShapeFile(*it))
                files.push_back(it->path().string());
    }
    if (error)
        throw EError("Не удается прочитать папку \"" + anInput + "\": " + error.message());
    // Directory iteration order is unspecified, so sorting is what gives name order.
    std::sort(files.begin(), files.end());
    if (files.empty())
        throw EError("В папке \"" + anInput + "\" нет shp-файлов" + (aRecursive ? "" : " (вложенные папки: --recursive)"));
    return files;
}

} // namespace orbis
