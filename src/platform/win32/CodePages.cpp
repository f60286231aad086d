#include "platform/CodePages.h"

#include "platform/Utf16.h"

#include <windows.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

// Code pages through the system's MultiByteToWideChar and WideCharToMultiByte. Single-byte code
// pages are read through a table built once from the system, where a byte the code page leaves
// undefined keeps its number, so the decoding is total and reversible as everywhere else.

namespace orbis
{

namespace
{

std::uint32_t CodePageFromEnvironment(const char* aName, std::uint32_t aDefault)
{
    const char* text = std::getenv(aName);
    if (!text || !*text)
        return aDefault;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return (end && *end == 0 && value > 0 && value <= 65535) ? static_cast<std::uint32_t>(value) : aDefault;
}

struct TSingleByteTable
{
    std::array<char32_t, 256> ToUnicode{};
    std::unordered_map<char32_t, std::uint8_t> FromUnicode;
};

std::unique_ptr<TSingleByteTable> BuildSingleByteTable(std::uint32_t aCodePage)
{
    auto table = std::make_unique<TSingleByteTable>();
    const bool available = ::IsValidCodePage(aCodePage) != 0;
    for (int byte = 0; byte < 256; ++byte)
    {
        char32_t code = static_cast<char32_t>(byte);
        if (available)
        {
            const char input = static_cast<char>(byte);
            wchar_t output[4];
            const int count = ::MultiByteToWideChar(aCodePage, MB_ERR_INVALID_CHARS, &input, 1, output, 4);
            // A byte without a character of its own (or one the system maps to the replacement
            // character) keeps its number.
            if (count == 1 && output[0] != 0xFFFD)
                code = static_cast<char32_t>(output[0]);
        }
        table->ToUnicode[static_cast<std::size_t>(byte)] = code;
    }
    for (int byte = 255; byte >= 0; --byte)
        table->FromUnicode[table->ToUnicode[static_cast<std::size_t>(byte)]] = static_cast<std::uint8_t>(byte);
    return table;
}

const TSingleByteTable& SingleByteTable(std::uint32_t aCodePage)
{
    static std::mutex mutex;
    static std::map<std::uint32_t, std::unique_ptr<TSingleByteTable>> tables;
    std::lock_guard lock(mutex);
    auto& slot = tables[aCodePage];
    if (!slot)
        slot = BuildSingleByteTable(aCodePage);
    return *slot;
}

void AppendUtf8(std::string& aResult, char32_t aCode)
{
    std::u16string utf16;
    if (aCode < 0x10000)
        utf16 += static_cast<char16_t>(aCode);
    else
    {
        utf16 += static_cast<char16_t>(0xD800 + ((aCode - 0x10000) >> 10));
        utf16 += static_cast<char16_t>(0xDC00 + ((aCode - 0x10000) & 0x3FF));
    }
    aResult += Utf16ToUtf8(utf16);
}

std::string MultiByteToUtf8(std::string_view aBytes, std::uint32_t aCodePage)
{
    if (aBytes.empty())
        return {};
    const int size = static_cast<int>(aBytes.size());
    const int length = ::MultiByteToWideChar(aCodePage, 0, aBytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::string(aBytes);
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    ::MultiByteToWideChar(aCodePage, 0, aBytes.data(), size, reinterpret_cast<wchar_t*>(text.data()), length);
    return Utf16ToUtf8(text);
}

std::string Utf8ToMultiByte(std::string_view aText, std::uint32_t aCodePage)
{
    const std::u16string text = Utf8ToUtf16(aText);
    if (text.empty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(aCodePage, 0, wide, size, nullptr, 0, "?", nullptr);
    if (length <= 0)
        return std::string(aText);
    std::string result(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(aCodePage, 0, wide, size, result.data(), length, "?", nullptr);
    return result;
}

} // namespace

std::uint32_t GetAnsiCodePage()
{
    static const std::uint32_t codePage = CodePageFromEnvironment("ORBIS_ANSI_CODEPAGE", ::GetACP());
    return codePage;
}

std::uint32_t GetOemCodePage()
{
    static const std::uint32_t codePage = CodePageFromEnvironment("ORBIS_OEM_CODEPAGE", ::GetOEMCP());
    return codePage;
}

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
    default:
        break;
    }
    if (aCodePage >= 28591 && aCodePage <= 28606 && aCodePage != 28602)
        return "ISO-8859-" + std::to_string(aCodePage - 28590);
    if (!::IsValidCodePage(aCodePage))
        return std::nullopt;
    return "CP" + std::to_string(aCodePage);
}

bool IsSingleByteCodePage(std::uint32_t aCodePage)
{
    switch (aCodePage)
    {
    case CpUtf8:
    case 932:
    case 936:
    case 949:
    case 950:
    case 1200:
    case 1201:
        return false;
    default:
        return true;
    }
}

bool IsCodePageAvailable(std::uint32_t aCodePage)
{
    return aCodePage == CpUtf8 || ::IsValidCodePage(aCodePage) != 0;
}

std::string CodePageToUtf8(std::string_view aBytes, std::uint32_t aCodePage)
{
    if (aCodePage == CpUtf8)
        return Utf16ToUtf8(Utf8ToUtf16(aBytes));
    if (!IsSingleByteCodePage(aCodePage) && ::IsValidCodePage(aCodePage))
        return MultiByteToUtf8(aBytes, aCodePage);
    const TSingleByteTable& table = SingleByteTable(aCodePage);
    std::string result;
    result.reserve(aBytes.size() * 2);
    for (const char byte : aBytes)
    {
        const char32_t code = table.ToUnicode[static_cast<std::uint8_t>(byte)];
        if (code < 0x80)
            result += static_cast<char>(code);
        else
            AppendUtf8(result, code);
    }
    return result;
}

std::string Utf8ToCodePage(std::string_view aText, std::uint32_t aCodePage)
{
    if (aCodePage == CpUtf8)
        return std::string(aText);
    if (!IsSingleByteCodePage(aCodePage) && ::IsValidCodePage(aCodePage))
        return Utf8ToMultiByte(aText, aCodePage);
    const TSingleByteTable& table = SingleByteTable(aCodePage);
    const std::u16string utf16 = Utf8ToUtf16(aText);
    std::string result;
    result.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i)
    {
        char32_t code = utf16[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < utf16.size())
        {
            code = 0x10000 + ((code - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u);
            ++i;
        }
        auto found = table.FromUnicode.find(code);
        result += found != table.FromUnicode.end() ? static_cast<char>(found->second) : '?';
    }
    return result;
}

} // namespace orbis
