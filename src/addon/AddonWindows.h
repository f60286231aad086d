#pragma once

#include "platform/Com.h"

#include <string>

// Module-level window state taken from the host by Initialize and cleared by Uninitialize: the
// owner of the module's forms (the host main window) and the module's application object, whose
// window handle and title are the host application's, so that the module's dialogs and message
// boxes belong to the host. Plain data of the host's user-interface thread.

namespace orbis
{

/// The window that owns every form derived from the UI's add-on form class; 0 when the add-on is
/// not connected (the forms then have no owner).
HWND DllFormOwnerWindow();
void SetDllFormOwnerWindow(HWND aWindow);

/// The host application window the module's application object stands for; 0 when not connected.
HWND ApplicationWindow();
void SetApplicationWindow(HWND aWindow);

/// The module's application title: the caption of the application window (at most 1024
/// characters), empty when unknown.
const std::string& ApplicationTitle();
void SetApplicationTitle(const std::string& aTitle);

} // namespace orbis
