#pragma once

#include "platform/Com.h"

#include <cstddef>
#include <string>

namespace orbis
{

/// The caption of a window of the host (UTF-8), at most aMaxChars characters. Empty for the null
/// handle and wherever no window system stands behind the handles, as here: the host's windows
/// are handed over as plain numbers.
std::string GetWindowCaption(HWND aWindow, std::size_t aMaxChars);

} // namespace orbis
