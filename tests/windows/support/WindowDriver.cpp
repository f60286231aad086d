/*
 * Lets a test drive another program's windows by handle. It finds a visible window by caption,
 * reads and waits for control text, selects combo and list items, clicks buttons and fills a
 * file-open dialog. Handles pass through the interface as std::uintptr_t and Handle casts them
 * back to HWND. The waiting functions poll a condition through WaitFor until it holds or the time
 * runs out.
 */
#include "WindowDriver.h"

#include "platform/win32/Utf16Path.h"

#include <windows.h>

#include <chrono>
#include <thread>

namespace orbis::wintest
{

namespace
{

HWND Handle(std::uintptr_t aWindow)
{
    return reinterpret_cast<HWND>(aWindow);
}

template <class TCheck> bool WaitFor(int aMilliseconds, TCheck&& aCheck)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMilliseconds);
    while (!aCheck())
    {
        // The check is made before the deadline test, so a condition that already holds succeeds
        // even with a zero timeout. Polling is every 20 ms.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

bool CanCreateWindows()
{
    // A throwaway popup shows whether this session can create windows at all.
    HWND window = ::CreateWindowExW(0, L"STATIC", L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return false;
    ::DestroyWindow(window);
    return true;
}

std::uintptr_t WaitForWindow(const std::string& aCaption, int aMilliseconds)
{
    const std::wstring caption = WidePath(aCaption);
    HWND found = nullptr;
    WaitFor(aMilliseconds,
            [&]
            {
                found = ::FindWindowW(nullptr, caption.c_str());
                return found && ::IsWindowVisible(found);
            });
    // The window is checked again after the wait, so a window that never became visible yields 0
    // rather than a hidden handle.
    return reinterpret_cast<std::uintptr_t>(found && ::IsWindowVisible(found) ? found : nullptr);
}

bool WaitForWindowGone(std::uintptr_t aWindow, int aMilliseconds)
{
    return WaitFor(aMilliseconds, [&] { return !::IsWindow(Handle(aWindow)); });
}

std::string ControlText(std::uintptr_t aWindow, int anId)
{
    HWND control = ::GetDlgItem(Handle(aWindow), anId);
    if (!control)
        return {};
    const LRESULT length = ::SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    // One extra character leaves room for the terminator WM_GETTEXT writes. The string is then cut
    // to the count actually copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        ::SendMessageW(control, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return NarrowText(text);
}

bool WaitForControlText(std::uintptr_t aWindow, int anId, const std::string& aText, int aMilliseconds)
{
    return WaitFor(aMilliseconds, [&] { return ControlText(aWindow, anId) == aText; });
}

void SelectComboItem(std::uintptr_t aWindow, int anId, int anIndex)
{
    ::SendDlgItemMessageW(Handle(aWindow), anId, CB_SETCURSEL, static_cast<WPARAM>(anIndex), 0);
}

void SelectListItem(std::uintptr_t aWindow, int anId, int anIndex)
{
    ::SendDlgItemMessageW(Handle(aWindow), anId, LB_SETCURSEL, static_cast<WPARAM>(anIndex), 0);
}

void ClickButton(std::uintptr_t aWindow, int anId)
{
    ::PostMessageW(Handle(aWindow), WM_COMMAND, MAKEWPARAM(anId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(Handle(aWindow), anId)));
}

void ChooseFileInOpenDialog(std::uintptr_t aDialog, const std::string& aFileName)
{
    // The explorer-style dialog's file name box (cmb13), or the old style's edit (edt1).
    const std::wstring name = WidePath(aFileName);
    // Whichever of the two boxes exists receives the name, and then OK is clicked.
    for (const int id : {0x47C, 0x480})
        if (HWND box = ::GetDlgItem(Handle(aDialog), id))
            ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    ClickButton(aDialog, IDOK);
}

std::uint32_t CurrentThreadId()
{
    return ::GetCurrentThreadId();
}

void QuitThreadLoops(std::uint32_t aThreadId)
{
    ::PostThreadMessageW(aThreadId, WM_QUIT, 0, 0);
}

std::string NewTempFolder()
{
    wchar_t base[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
    // The process id and a rising attempt number make the name. A name already taken moves on to
    // the next attempt, and any other failure returns an empty string.
    for (unsigned attempt = 0;; ++attempt)
    {
        const std::wstring folder = std::wstring(base, length) + L"orbis-test-" +
                                    std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(attempt);
        if (::CreateDirectoryW(folder.c_str(), nullptr))
            return NarrowText(folder);
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
}

} // namespace orbis::wintest
