#pragma once

#include <ostream>

namespace orbis
{

/// Lists the registered add-ons of every application key: for each add-on key its class, title, state and module (found
/// through the class's InprocServer32 entry), then what the loaded add-on says of itself: its
/// name, hint and each macro's command, name, hint and menu path (texts converted from the ANSI
/// code page). An add-on whose module cannot be used is listed with the reason; returns false
/// when that happened to any.
bool ListAddOns(std::ostream& anOutput);

} // namespace orbis
