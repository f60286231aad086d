#pragma once

#include "platform/Com.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbis
{

/// The host's add-on key when no application key is given, and the base of applied add-on keys.
inline constexpr const char* AddOnsKey = "\\Software\\Norda\\GIS\\AddOns";
inline constexpr const char* AppliedAddOnsKey = "\\Software\\Norda\\GIS\\AppliedAddOns";

/// Joins registry key parts with exactly one separator between them: empty parts are skipped,
/// the first non-empty part is taken unchanged; when the text so far ends with a backslash or
/// slash and the next part begins with one, the trailing one is dropped; when neither has one, a
/// backslash is inserted.
std::string JoinRegistryKey(const std::vector<std::string_view>& aParts);

/// The add-on key base for an application key (8-bit text in the system ANSI code page, may be
/// null or empty).
std::string AddOnKeyBase(const char* anAppKey);

/// What Z7DllRegisterAddOn does: writes, under HKEY_LOCAL_MACHINE, the key
/// <base>\<class identifier> of every add-on of the module in list order, with the add-on's hint
/// as default value and "Active" = "1" (anActive non-zero) or "0". S_OK, or E_FAIL at the first
/// failure (keys of earlier add-ons stay). Never throws.
HRESULT RegisterAddOns(const char* anAppKey, std::int32_t anActive) noexcept;

} // namespace orbis
