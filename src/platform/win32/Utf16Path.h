#pragma once

#include "platform/Utf16.h"

#include <string>
#include <string_view>

// UTF-8 texts of the core as the system's wide-character API wants them (wchar_t is UTF-16
// here).

namespace orbis
{

inline std::wstring WidePath(std::string_view aUtf8)
{
    const std::u16string text = Utf8ToUtf16(aUtf8);
    return std::wstring(text.begin(), text.end());
}

inline std::string NarrowText(std::wstring_view aText)
{
    return Utf16ToUtf8(std::u16string(aText.begin(), aText.end()));
}

} // namespace orbis
