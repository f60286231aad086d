/*
 * Helpers for the table reader. FindCompanionFile swaps a file's extension and returns that path
 * if it is a regular file. Otherwise it scans the file's folder for an entry whose name matches
 * without regard to ASCII case. HexByte formats one byte as hex text.
 */
#include "dbf/Detail.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace orbis::dbfdetail
{

namespace
{

// Lengths must match first. Each byte goes through unsigned char so that a negative char value
// never reaches tolower.
bool EqualIgnoringAsciiCase(const std::string& aLeft, const std::string& aRight)
{
    if (aLeft.size() != aRight.size())
        return false;
    for (std::size_t i = 0; i < aLeft.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(aLeft[i])) !=
            std::tolower(static_cast<unsigned char>(aRight[i])))
            return false;
    return true;
}

} // namespace

std::string FindCompanionFile(const std::string& aFileName, const std::string& anExtension)
{
    namespace fs = std::filesystem;
    fs::path wanted(aFileName);
    wanted.replace_extension(anExtension);
    std::error_code error;
    if (fs::is_regular_file(wanted, error))
        return wanted.string();
    fs::path folder = wanted.parent_path();
    if (folder.empty())
        folder = ".";
    const std::string wantedName = wanted.filename().string();
    // An error opening or advancing the folder scan ends the loop and yields the empty result, the
    // same as finding no match.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (EqualIgnoringAsciiCase(it->path().filename().string(), wantedName) && it->is_regular_file(error))
            return it->path().string();
    return {};
}

std::string HexByte(unsigned aByte)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    text += digits[(aByte >> 4) & 0xF];
    text += digits[aByte & 0xF];
    return text;
}

} // namespace orbis::dbfdetail
