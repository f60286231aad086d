#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The part of the code-page service that is the same on every platform: single-byte code pages
// read through a table built once per code page, and the code page numbers the environment may
// set. Only the characters of the bytes come from the platform.

namespace orbis
{

/// What a single-byte code page makes of each byte, asked of the platform's own converter; none
/// for a byte the code page leaves undefined (or a code page the platform does not know).
std::array<std::optional<char32_t>, 256> PlatformCharactersOfBytes(std::uint32_t aCodePage);

/// Bytes of a single-byte code page as UTF-8 and back. A byte the code page leaves undefined keeps
/// its number, so the decoding is total and reversible; a character the code page lacks becomes '?'.
std::string SingleByteToUtf8(std::string_view aBytes, std::uint32_t aCodePage);
std::string Utf8ToSingleByte(std::string_view aText, std::uint32_t aCodePage);

/// The code page number an environment variable holds (1 to 65535), else aDefault.
std::uint32_t CodePageFromEnvironment(const char* aName, std::uint32_t aDefault);

} // namespace orbis
