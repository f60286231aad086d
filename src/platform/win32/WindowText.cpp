// platform/WindowText.h is not included: it brings the boundary's own COM declarations, which
// cannot meet the system's headers in one file. The handle there is the same number.
#include "platform/win32/Utf16Path.h"

#include <windows.h>

#include <cstdint>

namespace orbis
{

std::string GetWindowCaption(std::uintptr_t aWindow, std::size_t aMaxChars)
{
    if (!aWindow || aMaxChars == 0)
        return {};
    std::wstring text(aMaxChars + 1, L'\0');
    const int length = ::GetWindowTextW(reinterpret_cast<::HWND>(aWindow), text.data(), static_cast<int>(text.size()));
    if (length <= 0)
        return {};
    text.resize(static_cast<std::size_t>(length));
    return NarrowText(text);
}

} // namespace orbis
