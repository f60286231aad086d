/*
 * Returns an empty caption for every handle and length, without asking any window system.
 */
#include "platform/WindowText.h"

namespace orbis
{

std::string GetWindowCaption(HWND, std::size_t)
{
    return {};
}

} // namespace orbis
