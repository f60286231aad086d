#pragma once

#include <cstdint>
#include <string>

// Drives the module's windows from a test's second thread with window messages, as a user's
// clicks would arrive. Handles are plain numbers here (the system's headers stay out).

namespace orbis::wintest
{

/// Whether this process can create windows at all (a display or Wine's headless driver).
bool CanCreateWindows();

/// The top-level window with this caption, waiting up to aMilliseconds; 0 when none appeared.
std::uintptr_t WaitForWindow(const std::string& aCaption, int aMilliseconds);
/// Waits until the window is gone; false on timeout.
bool WaitForWindowGone(std::uintptr_t aWindow, int aMilliseconds);

std::string ControlText(std::uintptr_t aWindow, int anId);
/// Waits until the control's text is aText; false on timeout.
bool WaitForControlText(std::uintptr_t aWindow, int anId, const std::string& aText, int aMilliseconds);
void SelectComboItem(std::uintptr_t aWindow, int anId, int anIndex);
void SelectListItem(std::uintptr_t aWindow, int anId, int anIndex);
/// A click on the button, posted as the button would post it.
void ClickButton(std::uintptr_t aWindow, int anId);
/// Types the file name into the system's file-open dialog and presses its Open button.
void ChooseFileInOpenDialog(std::uintptr_t aDialog, const std::string& aFileName);

/// The calling thread's identifier, and a way to end that thread's modal loops (a test's
/// emergency exit when the windows did not come as expected).
std::uint32_t CurrentThreadId();
void QuitThreadLoops(std::uint32_t aThreadId);

/// A fresh folder under the system's temporary folder (UTF-8 path, no trailing separator).
std::string NewTempFolder();

} // namespace orbis::wintest
