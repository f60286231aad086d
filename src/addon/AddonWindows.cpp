/*
 * Keeps the module's window state in file-level variables: both windows start at 0, and the title
 * is a function-local static made on first use. Each setter replaces the value.
 */
#include "addon/AddonWindows.h"

namespace orbis
{

namespace
{

HWND gDllFormOwnerWindow = 0;
HWND gApplicationWindow = 0;

std::string& Title()
{
    static std::string title;
    return title;
}

} // namespace

HWND DllFormOwnerWindow()
{
    return gDllFormOwnerWindow;
}

void SetDllFormOwnerWindow(HWND aWindow)
{
    gDllFormOwnerWindow = aWindow;
}

HWND ApplicationWindow()
{
    return gApplicationWindow;
}

void SetApplicationWindow(HWND aWindow)
{
    gApplicationWindow = aWindow;
}

const std::string& ApplicationTitle()
{
    return Title();
}

void SetApplicationTitle(const std::string& aTitle)
{
    Title() = aTitle;
}

} // namespace orbis
