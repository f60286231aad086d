#pragma once

#include <string>
#include <string_view>

// UTF-8 <-> UTF-16, the conversions the core uses at the COM boundary and at the system's
// wide-character API.

namespace orbis
{

/// Invalid UTF-8 sequences become U+FFFD; never throws.
std::u16string Utf8ToUtf16(std::string_view aText);
/// Unpaired surrogates become U+FFFD; never throws.
std::string Utf16ToUtf8(std::u16string_view aText);
/// Whether bytes are strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view aBytes);

} // namespace orbis
