/*
 * Converts between UTF-8 and numbered code pages. UTF-8 is handled directly, and multibyte pages
 * the system knows go through its conversion calls via UTF-16. Every other page goes to the shared
 * single-byte tables, which PlatformCharactersOfBytes fills from the system's characters. The ANSI
 * and OEM pages are each resolved once per process.
 */
#include "platform/CodePages.h"

#include "platform/SingleByteCodePage.h"
#include "platform/Utf16.h"

#include <windows.h>

#include <array>

// Code pages through the system's MultiByteToWideChar and WideCharToMultiByte; single-byte code
// pages through the shared tables (SingleByteCodePage), built from the system's characters.

namespace orbis
{

namespace
{

std::string MultiByteToUtf8(std::string_view aBytes, std::uint32_t aCodePage)
{
    if (aBytes.empty())
        return {};
    const int size = static_cast<int>(aBytes.size());
    // The first call has no buffer and only measures the UTF-16 length; the second fills a buffer
    // of exactly that size.
    const int length = ::MultiByteToWideChar(aCodePage, 0, aBytes.data(), size, nullptr, 0);
    // When the system reports a failure, the input bytes are returned as they are.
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
    // Characters the code page lacks are written as '?'. The output is sized by the same two
    // passes as above.
    const int length = ::WideCharToMultiByte(aCodePage, 0, wide, size, nullptr, 0, "?", nullptr);
    if (length <= 0)
        return std::string(aText);
    std::string result(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(aCodePage, 0, wide, size, result.data(), length, "?", nullptr);
    return result;
}

} // namespace

std::array<std::optional<char32_t>, 256> PlatformCharactersOfBytes(std::uint32_t aCodePage)
{
    std::array<std::optional<char32_t>, 256> characters;
    // An unknown code page gives a table with every byte undefined.
    if (!::IsValidCodePage(aCodePage))
        return characters;
    for (std::size_t byte = 0; byte < 256; ++byte)
    {
        const char input = static_cast<char>(byte);
        wchar_t output[4];
        // Each byte is converted alone, so a byte that is invalid by itself in a multibyte page
        // stays undefined.
        const int count = ::MultiByteToWideChar(aCodePage, MB_ERR_INVALID_CHARS, &input, 1, output, 4);
        // A byte without a character of its own (or one the system maps to the replacement
        // character) is left undefined.
        if (count == 1 && output[0] != 0xFFFD)
            characters[byte] = static_cast<char32_t>(output[0]);
    }
    return characters;
}

std::uint32_t GetAnsiCodePage()
{
    // Computed on the first call and kept for the process, so a later change to the variable has
    // no effect.
    static const std::uint32_t codePage = CodePageFromEnvironment("ORBIS_ANSI_CODEPAGE", ::GetACP());
    return codePage;
}

std::uint32_t GetOemCodePage()
{
    static const std::uint32_t codePage = CodePageFromEnvironment("ORBIS_OEM_CODEPAGE", ::GetOEMCP());
    return codePage;
}

bool IsCodePageAvailable(std::uint32_t aCodePage)
{
    return aCodePage == CpUtf8 || ::IsValidCodePage(aCodePage) != 0;
}

std::string CodePageToUtf8(std::string_view aBytes, std::uint32_t aCodePage)
{
    // UTF-8 input still goes through UTF-16 and back rather than being copied.
    if (aCodePage == CpUtf8)
        return Utf16ToUtf8(Utf8ToUtf16(aBytes));
    if (!IsSingleByteCodePage(aCodePage) && ::IsValidCodePage(aCodePage))
        return MultiByteToUtf8(aBytes, aCodePage);
    // Single-byte pages use the shared tables even when the system knows them, and so do pages the
    // system does not know.
    return SingleByteToUtf8(aBytes, aCodePage);
}

std::string Utf8ToCodePage(std::string_view aText, std::uint32_t aCodePage)
{
    if (aCodePage == CpUtf8)
        return std::string(aText);
    if (!IsSingleByteCodePage(aCodePage) && ::IsValidCodePage(aCodePage))
        return Utf8ToMultiByte(aText, aCodePage);
    return Utf8ToSingleByte(aText, aCodePage);
}

} // namespace orbis
