/*
 * Finds the .cpg file beside a shapefile and turns its first line into one of the three table
 * encodings. ReadCodePageFile builds the name with CodePageFileName and resolves its case with
 * FindFileIgnoringCase. It reads at most the first 4096 bytes, decodes them to UTF-8 by their
 * byte-order mark and keeps the text up to the first line break. EncodingOfCodePageText matches
 * that line against three fixed names, and ApplyCodePageFile keeps the caller's encoding when
 * nothing matches.
 */
#include "shape/CodePageFile.h"

#include "platform/CodePages.h"
#include "platform/FileStream.h"
#include "platform/WideString.h"
#include "shape/CompanionFiles.h"

#include <cstdint>
#include <vector>

namespace orbis
{

namespace
{

// Only the first line is ever compared, and no line longer than a few characters can match,
// so a larger file is never read whole.
constexpr std::size_t MaxCodePageBytes = 4096;

bool SameTextAscii(const std::string& aLeft, const char* aRight)
{
    const std::string right(aRight);
    if (aLeft.size() != right.size())
        return false;
    for (std::size_t i = 0; i < right.size(); ++i)
    {
        char a = aLeft[i], b = right[i];
        // Only ASCII letters are folded; any other byte, including those of UTF-8 sequences, must
        // match exactly.
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

std::string DecodeCodePageText(const std::vector<std::uint8_t>& aBytes)
{
    const std::size_t size = aBytes.size();
    if (size >= 3 && aBytes[0] == 0xEF && aBytes[1] == 0xBB && aBytes[2] == 0xBF)
        return std::string(aBytes.begin() + 3, aBytes.end());
    if (size >= 2 && ((aBytes[0] == 0xFF && aBytes[1] == 0xFE) || (aBytes[0] == 0xFE && aBytes[1] == 0xFF)))
    {
        const bool bigEndian = aBytes[0] == 0xFE;
        std::u16string text;
        // Pairs are taken from byte 2 on, and an odd last byte is dropped. Example: FF FE 31 00
        // gives the single unit 0x0031, so "1".
        for (std::size_t i = 2; i + 1 < size; i += 2)
            text.push_back(bigEndian ? static_cast<char16_t>((aBytes[i] << 8) | aBytes[i + 1])
                                     : static_cast<char16_t>(aBytes[i] | (aBytes[i + 1] << 8)));
        return Utf16ToUtf8(text);
    }
    return AnsiToUtf8(std::string(aBytes.begin(), aBytes.end()));
}

} // namespace

std::string CodePageFileName(const std::string& aShpFileName)
{
    const std::string folder = ExtractFilePath(aShpFileName);
    std::string name = ExtractFileName(aShpFileName);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
    {
        const std::string extension = name.substr(dot);
        // Example: for C:/gis/roads.SHP the extension text is ".SHP"; its one occurrence is erased
        // and the result is C:/gis/roads.cpg.
        for (std::size_t at = name.find(extension); at != std::string::npos; at = name.find(extension, at))
            name.erase(at, extension.size());
    }
    return folder + name + ".cpg";
}

std::optional<TEncoding> EncodingOfCodePageText(const std::string& aFirstLine)
{
    if (SameTextAscii(aFirstLine, "UTF-8"))
        return TEncoding::enUtf8;
    if (SameTextAscii(aFirstLine, "1251"))
        return TEncoding::enWindows1251;
    if (SameTextAscii(aFirstLine, "866"))
        return TEncoding::enMsDos866;
    return std::nullopt;
}

TCodePageFile ReadCodePageFile(const std::string& aShpFileName)
{
    TCodePageFile result;
    result.FileName = FindFileIgnoringCase(CodePageFileName(aShpFileName));
    // Anything at the path that is not a regular file (a pipe, a folder) is refused by the open
    // below with a message naming it, instead of being taken for a missing .cpg.
    if (!PathExists(result.FileName))
        return result;
    result.Exists = true;
    TFileStream file(result.FileName, TFileAccess::faRead);
    std::vector<std::uint8_t> bytes(MaxCodePageBytes);
    // The vector is shrunk to the bytes actually read, so a short file leaves no zero padding to
    // decode.
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    const std::string text = DecodeCodePageText(bytes);
    // With no CR or LF, find_first_of gives npos and substr keeps the whole text.
    result.FirstLine = text.substr(0, text.find_first_of("\r\n"));
    result.Encoding = EncodingOfCodePageText(result.FirstLine);
    return result;
}

TEncoding ApplyCodePageFile(const std::string& aShpFileName, TEncoding aCurrent)
{
    const TCodePageFile file = ReadCodePageFile(aShpFileName);
    return file.Encoding.value_or(aCurrent);
}

const char* EncodingCaption(TEncoding anEncoding)
{
    switch (anEncoding)
    {
    case TEncoding::enMsDos866:
        return "MS DOS 866";
    case TEncoding::enUtf8:
        return "UTF 8";
    default:
        return "Windows 1251";
    }
}

} // namespace orbis
