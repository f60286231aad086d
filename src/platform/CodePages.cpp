/*
 * Converts between code-page bytes and UTF-8 on top of iconv: a code page number is first mapped
 * to an iconv name, multi-byte pages stream through ConvertWithIconv, and single-byte pages go to
 * SingleByteToUtf8 and Utf8ToSingleByte. PlatformCharactersOfBytes asks iconv for each of the 256
 * bytes on its own, and the ANSI and OEM pages are read from the environment once per process.
 */
#include "platform/CodePages.h"

#include "platform/SingleByteCodePage.h"
#include "platform/WideString.h"

#include <array>
#include <iconv.h>

namespace orbis
{

namespace
{

// Gives the one character a lone byte stands for, or nothing when the byte does not convert alone,
// as with a lead byte of a multi-byte page, or when the output is not exactly one 4-byte UTF-32
// unit.
std::optional<char32_t> ConvertOneByte(iconv_t aConverter, std::uint8_t aByte)
{
    char input[1] = {static_cast<char>(aByte)};
    char output[8];
    char* in = input;
    char* out = output;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof output;
    // Resets the shift state so no earlier byte can affect this one.
    iconv(aConverter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(aConverter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    // Pages with combining marks (1255, 1258) hold a base letter back until the next byte.
    iconv(aConverter, nullptr, nullptr, &out, &outLeft);
    const std::size_t produced = sizeof output - outLeft;
    if (produced != 4)
        return std::nullopt;
    char32_t code = 0;
    for (int i = 0; i < 4; ++i) // UTF-32LE
        code |= static_cast<char32_t>(static_cast<std::uint8_t>(output[i])) << (8 * i);
    return code;
}

// Converts all of aInput through a 4096-byte buffer; when no converter can be opened, the input
// comes back unchanged.
std::string ConvertWithIconv(std::string_view aInput, const char* aTo, const char* aFrom, std::string_view aFallback)
{
    iconv_t converter = iconv_open(aTo, aFrom);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::string(aInput);
    std::string result;
    result.reserve(aInput.size() * 2);
    char* in = const_cast<char*>(aInput.data());
    std::size_t inLeft = aInput.size();
    char buffer[4096];
    while (inLeft > 0)
    {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(converter, &in, &inLeft, &out, &outLeft);
        result.append(buffer, sizeof buffer - outLeft);
        // E2BIG only means the buffer filled; its content is already appended, so the loop simply
        // runs again.
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG)
        {
            // An unconvertible or truncated sequence: one byte becomes the fallback.
            result += aFallback;
            ++in;
            --inLeft;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    // Flushes output the converter still holds back, as stateful encodings do.
    iconv(converter, nullptr, nullptr, &out, &outLeft);
    result.append(buffer, sizeof buffer - outLeft);
    iconv_close(converter);
    return result;
}

/// The iconv name of a Windows code page number ("CP1251", "UTF-8" ...), or nothing.
std::optional<std::string> IconvNameOfCodePage(std::uint32_t aCodePage)
{
    switch (aCodePage)
    {
    case CpUtf8:
        return "UTF-8";
    case 20127:
        return "ASCII";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 10000:
        return "MACINTOSH";
    case 10007:
        return "MAC-CYRILLIC";
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    default:
        break;
    }
    // ISO-8859-1 to 16 (there is no part 12) are 28591 to 28606.
    if (aCodePage >= 28591 && aCodePage <= 28606 && aCodePage != 28602)
        return "ISO-8859-" + std::to_string(aCodePage - 28590);
    // Any other number is tried as "CP" plus the number, e.g. 1251 gives "CP1251", and is kept
    // only if iconv can open a converter from it.
    const std::string name = "CP" + std::to_string(aCodePage);
    iconv_t probe = iconv_open("UTF-8", name.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    iconv_close(probe);
    return name;
}

} // namespace

std::array<std::optional<char32_t>, 256> PlatformCharactersOfBytes(std::uint32_t aCodePage)
{
    std::array<std::optional<char32_t>, 256> characters;
    const auto name = IconvNameOfCodePage(aCodePage);
    iconv_t converter = name ? iconv_open("UTF-32LE", name->c_str()) : reinterpret_cast<iconv_t>(-1);
    // For an unknown page or a converter that cannot be opened, all 256 entries stay empty.
    if (converter == reinterpret_cast<iconv_t>(-1))
        return characters;
    for (std::size_t byte = 0; byte < 256; ++byte)
        characters[byte] = ConvertOneByte(converter, static_cast<std::uint8_t>(byte));
    iconv_close(converter);
    return characters;
}

std::uint32_t GetAnsiCodePage()
{
    // Read on the first call and kept for the process, so later changes of the variable have no
    // effect.
    static const std::uint32_t codePage = CodePageFromEnvironment("ORBIS_ANSI_CODEPAGE", 1251);
    return codePage;
}

std::uint32_t GetOemCodePage()
{
    static const std::uint32_t codePage = CodePageFromEnvironment("ORBIS_OEM_CODEPAGE", 866);
    return codePage;
}

bool IsCodePageAvailable(std::uint32_t aCodePage)
{
    return IconvNameOfCodePage(aCodePage).has_value();
}

std::string CodePageToUtf8(std::string_view aBytes, std::uint32_t aCodePage)
{
    // UTF-8 input still passes through UTF-16 and back rather than being returned as is.
    if (aCodePage == CpUtf8)
        return Utf16ToUtf8(Utf8ToUtf16(aBytes));
    if (!IsSingleByteCodePage(aCodePage))
    {
        auto name = IconvNameOfCodePage(aCodePage);
        if (name)
            return ConvertWithIconv(aBytes, "UTF-8", name->c_str(), "\xEF\xBF\xBD");
    }
    // Single-byte pages, and multi-byte pages iconv has no name for, go to the single-byte
    // converter.
    return SingleByteToUtf8(aBytes, aCodePage);
}

std::string Utf8ToCodePage(std::string_view aText, std::uint32_t aCodePage)
{
    // The text is already UTF-8, so it comes back as a copy.
    if (aCodePage == CpUtf8)
        return std::string(aText);
    if (!IsSingleByteCodePage(aCodePage))
    {
        auto name = IconvNameOfCodePage(aCodePage);
        if (name)
            return ConvertWithIconv(aText, name->c_str(), "UTF-8", "?");
    }
    return Utf8ToSingleByte(aText, aCodePage);
}

} // namespace orbis
