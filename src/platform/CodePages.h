#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Code pages of the platform: the system's ANSI and OEM code pages (1251 and 866 unless
// ORBIS_ANSI_CODEPAGE / ORBIS_OEM_CODEPAGE say otherwise) and conversion between a code page's
// bytes and UTF-8.

namespace orbis
{

constexpr std::uint32_t CpUtf8 = 65001;

std::uint32_t GetAnsiCodePage();
std::uint32_t GetOemCodePage();

/// Whether conversion to and from this code page is available here.
bool IsCodePageAvailable(std::uint32_t aCodePage);
/// Whether the code page maps one byte to one character.
bool IsSingleByteCodePage(std::uint32_t aCodePage);

/// Bytes in aCodePage to UTF-8. Single-byte code pages are total: a byte the code page leaves
/// undefined becomes the character with the same number (0x98 -> U+0098), so any byte string
/// survives a round trip. Multi-byte code pages go through iconv; bytes it cannot convert become
/// U+FFFD. An unknown code page is read as Latin-1. Never throws.
std::string CodePageToUtf8(std::string_view aBytes, std::uint32_t aCodePage);
/// UTF-8 to bytes in aCodePage; characters the code page lacks become '?'. Exact inverse of
/// CodePageToUtf8 for single-byte code pages. Never throws.
std::string Utf8ToCodePage(std::string_view aText, std::uint32_t aCodePage);

inline std::string AnsiToUtf8(std::string_view aBytes) { return CodePageToUtf8(aBytes, GetAnsiCodePage()); }
inline std::string Utf8ToAnsi(std::string_view aText) { return Utf8ToCodePage(aText, GetAnsiCodePage()); }

} // namespace orbis
