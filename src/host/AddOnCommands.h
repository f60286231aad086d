#pragma once

#include <ostream>
#include <string>

namespace orbis
{

/// Registers an add-on module as the host's installer does: loads it, lets it write its COM class
/// (DllRegisterServer) and its add-on key (Z7DllRegisterAddOn with anAppKey, empty for none, and
/// the active flag). Raises EError when the module cannot be loaded, lacks an export or fails.
void RegisterAddOnModule(const std::string& aModule, const std::string& anAppKey, bool anActive);

/// Lists the registered add-ons: for each add-on key its class, title, state and module (found
/// through the class's InprocServer32 entry), then what the loaded add-on says of itself: its
/// name, hint and each macro's command, name, hint and menu path (texts converted from the ANSI
/// code page). An add-on whose module cannot be used is listed with the reason; returns false
/// when that happened to any.
bool ListAddOns(std::ostream& anOutput);

} // namespace orbis
