/*
 * Converts between single-byte code pages and UTF-8 through one pair of lookup tables per code
 * page, built the first time that code page is asked for and then kept for the life of the
 * process. SingleByteTable builds and caches the tables under a mutex from the characters
 * PlatformCharactersOfBytes reports. Decoding maps each byte through ToUnicode and then encodes it
 * as UTF-8. Encoding first turns the UTF-8 into UTF-16, joins surrogate pairs back into code
 * points, and looks each one up in FromUnicode.
 */
#include "platform/SingleByteCodePage.h"

#include "platform/CodePages.h"
#include "platform/Utf16.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace orbis
{

namespace
{

/// One single-byte code page as two tables.
struct TSingleByteTable
{
    // Indexed by the byte value; every one of the 256 entries is filled, so decoding never misses.
    std::array<char32_t, 256> ToUnicode{};
    // Reverse map; a character that two bytes share keeps the lower byte.
    std::unordered_map<char32_t, std::uint8_t> FromUnicode;
};

std::unique_ptr<TSingleByteTable> BuildSingleByteTable(std::uint32_t aCodePage)
{
    auto table = std::make_unique<TSingleByteTable>();
    const auto characters = PlatformCharactersOfBytes(aCodePage);
    for (std::size_t byte = 0; byte < 256; ++byte)
        table->ToUnicode[byte] = characters[byte].value_or(static_cast<char32_t>(byte));
    // Filling from 255 down lets lower bytes overwrite higher ones, which is why the lower byte
    // wins a shared character.
    for (int byte = 255; byte >= 0; --byte)
        table->FromUnicode[table->ToUnicode[static_cast<std::size_t>(byte)]] = static_cast<std::uint8_t>(byte);
    return table;
}

// The map owns each table and nothing ever removes one, so the returned reference stays valid
// after the lock is released.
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

// Splits a code point above U+FFFF into a surrogate pair for Utf16ToUtf8; U+1F600 gives 0xF600,
// whose top bits 0x3D make D83D and whose low ten bits 0x200 make DE00.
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

} // namespace

std::string SingleByteToUtf8(std::string_view aBytes, std::uint32_t aCodePage)
{
    const TSingleByteTable& table = SingleByteTable(aCodePage);
    std::string result;
    result.reserve(aBytes.size() * 2);
    for (const char byte : aBytes)
    {
        const char32_t code = table.ToUnicode[static_cast<std::uint8_t>(byte)];
        // ASCII is appended as is, skipping the UTF-16 round trip.
        if (code < 0x80)
            result += static_cast<char>(code);
        else
            AppendUtf8(result, code);
    }
    return result;
}

std::string Utf8ToSingleByte(std::string_view aText, std::uint32_t aCodePage)
{
    const TSingleByteTable& table = SingleByteTable(aCodePage);
    const std::u16string utf16 = Utf8ToUtf16(aText);
    std::string result;
    result.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i)
    {
        char32_t code = utf16[i];
        // A high surrogate is joined with the next unit into one code point before the lookup.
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

std::uint32_t CodePageFromEnvironment(const char* aName, std::uint32_t aDefault)
{
    const char* text = std::getenv(aName);
    if (!text || !*text)
        return aDefault;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    // Only a plain decimal number from 1 to 65535 is taken; "1251x", "0" or "70000" give aDefault.
    return (end && *end == 0 && value > 0 && value <= 65535) ? static_cast<std::uint32_t>(value) : aDefault;
}

bool IsSingleByteCodePage(std::uint32_t aCodePage)
{
    // Every number not listed here counts as single-byte, including ones the platform does not
    // know.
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

} // namespace orbis
