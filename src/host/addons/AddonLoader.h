#pragma once

#include "hostapi/Z7Services.h"
#include "platform/ComPtr.h"
#include "platform/DynamicLibrary.h"

#include <memory>
#include <string>
#include <vector>

namespace orbis
{

/// An add-on as the registry lists it: the key under HKEY_LOCAL_MACHINE, its class, its title,
/// the text of its Active value, and its module (from the class's InprocServer32, empty when
/// missing).
struct TAddonRegistration
{
    std::string Key;
    std::string ClsId;
    std::string Title;
    std::string ActiveText;
    std::string Module;

    bool Active() const { return ActiveText == "1"; }
};

/// Which add-on keys a host reads: the common ones and those of one application key (a window
/// runs the add-ons meant for it), or those of every application key (a listing of all there is).
struct TAddonScope
{
    std::string AppKey;
    bool EveryApplication = false;
};

/// The add-ons registered under "\Software\Norda\GIS\AddOns", then under
/// "\Software\Norda\GIS\AppliedAddOns\<key>" for the scope's application key (or every one).
/// Raises ERegistryError when the registry file cannot be read.
std::vector<TAddonRegistration> RegisteredAddons(const TAddonScope& aScope);

/// Registers a module: its DllRegisterServer, then its Z7DllRegisterAddOn with anAppKey (empty:
/// none) and the Active flag. Raises EError naming the module and the failing step.
void RegisterAddOnModule(const std::string& aModule, const std::string& anAppKey, bool anActive);

/// One add-on loaded by the host: its module, its COM object, its attributes and its macros.
/// With a manager the add-on is initialized before its macros are read (a host that runs it);
/// without one it is only asked about itself (a listing). Loading raises EError naming the module
/// and the failing step; the destructor uninitializes the add-on (when initialized) and releases
/// it. The module itself stays loaded until the process ends, as the UI library it shares with
/// the host may still know its classes.
class THostAddon
{
public:
    THostAddon(const TAddonRegistration& aRegistration, IZ7AddOnManager* aManager);
    ~THostAddon();
    THostAddon(const THostAddon&) = delete;
    THostAddon& operator=(const THostAddon&) = delete;

    const TZ7AddOnAttrs& Attrs() const { return FAttrs; }
    const std::vector<TZ7MacroAttrs>& Macros() const { return FMacros; }
    const TAddonRegistration& Registration() const { return FRegistration; }
    IZ7AddOn* AddOn() const { return FAddOn.Get(); }

    /// Runs a macro; returns the add-on's answer (a failure comes with an error report to the
    /// host's error service).
    HRESULT ExecuteMacro(std::int32_t aCommand);

private:
    void ReadMacros();

    TAddonRegistration FRegistration;
    std::unique_ptr<TDynamicLibrary> FLibrary;
    TComPtr<IZ7AddOn> FAddOn;
    TZ7AddOnAttrs FAttrs{};
    std::vector<TZ7MacroAttrs> FMacros;
    bool FInitialized = false;
};

} // namespace orbis
