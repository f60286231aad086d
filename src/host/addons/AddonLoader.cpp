/*
 * Finds add-ons in the registry, registers a module through its own exports, and loads one add-on
 * as a COM object from its module. RegisteredAddons reads the common add-on key and then
 * application keys, pairing each class with the module path from its InprocServer32 entry.
 * THostAddon takes one such record, loads the module, creates the object through DllGetClassObject
 * and the class factory, then reads its attributes and macros. A failing HRESULT or a missing
 * export becomes an EError naming the module and the step. A registered module, and the module of
 * a destroyed add-on, are handed to KeepLoaded rather than unloaded.
 */
#include "host/addons/AddonLoader.h"

#include "hostapi/ModuleExports.h"
#include "platform/CodePages.h"
#include "platform/Registry.h"

#include <cstdio>
#include <filesystem>

namespace orbis
{

namespace
{

constexpr const char* AddOnsKey = "\\Software\\Norda\\GIS\\AddOns";
constexpr const char* AppliedAddOnsKey = "\\Software\\Norda\\GIS\\AppliedAddOns";

// Formats the code as eight uppercase hex digits after 0x, e.g. 0x1 gives "0x00000001"; the buffer
// holds those 10 characters and the terminator.
std::string HexResult(HRESULT aResult)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(aResult));
    return text;
}

void Check(HRESULT aResult, const std::string& aModule, const char* aStep)
{
    // Only failure codes throw; success codes other than zero pass, as FAILED tests for a negative
    // HRESULT.
    if (FAILED(aResult))
        throw EError("Модуль \"" + aModule + "\": " + aStep + " " + HexResult(aResult));
}

template <class TProc> TProc RequireExport(const TDynamicLibrary& aLibrary, const char* aName)
{
    // A missing export comes back as a null pointer, which is turned into an EError naming the
    // file and the export.
    const auto proc = aLibrary.Function<TProc>(aName);
    if (!proc)
        throw EError("Модуль \"" + aLibrary.FileName() + "\" не экспортирует " + aName);
    return proc;
}

/// Modules stay loaded until the process ends: their UI classes are known to the process-wide
/// Qt library, which must not be left holding addresses inside an unloaded module. The list is
/// never destroyed, so no module is unloaded by static destruction either.
void KeepLoaded(std::unique_ptr<TDynamicLibrary> aLibrary)
{
    static auto* loaded = new std::vector<std::unique_ptr<TDynamicLibrary>>;
    // A null pointer is ignored, so an already emptied holder may be passed.
    if (aLibrary)
        loaded->push_back(std::move(aLibrary));
}

} // namespace

std::vector<TAddonRegistration> RegisteredAddons(const TAddonScope& aScope)
{
    std::vector<TAddonRegistration> result;
    TRegistry registry(TRegistryRoot::rrLocalMachine);
    TRegistry classes(TRegistryRoot::rrClassesRoot);
    auto collect = [&](const std::string& aBase)
    {
        // The one registry object is repositioned by every OpenKey, so each add-on key is opened
        // by its full path; a missing base key contributes nothing.
        if (!registry.OpenKey(aBase, false))
            return;
        for (const std::string& name : registry.GetKeyNames())
        {
            if (!registry.OpenKey(aBase + "\\" + name, false))
                continue;
            TAddonRegistration item;
            item.Key = aBase + "\\" + name;
            item.ClsId = name;
            item.Title = registry.ReadString("");
            item.ActiveText = registry.ReadString("Active");
            // An absent class entry leaves Module empty; the record is still returned so a listing
            // can show it, and THostAddon refuses it.
            if (classes.OpenKey("\\CLSID\\" + name + "\\InprocServer32", false))
                item.Module = classes.ReadString("");
            result.push_back(item);
        }
    };
    // Common add-ons come first, then the application keys; a class registered under both appears
    // once for each key.
    collect(AddOnsKey);
    // Either every application key is read or only aScope.AppKey; with an empty AppKey and no
    // EveryApplication only the common key is read.
    if (aScope.EveryApplication)
    {
        if (registry.OpenKey(AppliedAddOnsKey, false))
            for (const std::string& appKey : registry.GetKeyNames())
                collect(std::string(AppliedAddOnsKey) + "\\" + appKey);
    }
    else if (!aScope.AppKey.empty())
        collect(std::string(AppliedAddOnsKey) + "\\" + aScope.AppKey);
    return result;
}

void RegisterAddOnModule(const std::string& aModule, const std::string& anAppKey, bool anActive)
{
    // The module writes the registry itself and can only answer a failure with its status code:
    // what is plainly wrong with the registry file is said here, before the module is asked.
    TRegistry::CheckFile(true);
    // The module records its own path as loaded; an absolute one stays valid from any folder.
    const std::string path = std::filesystem::absolute(aModule).lexically_normal().string();
    auto library = std::make_unique<TDynamicLibrary>(path);
    // Both exports are looked up before either is called, so a module lacking one of them is never
    // asked to register anything.
    const auto registerServer = RequireExport<TDllRegisterServerProc>(*library, "DllRegisterServer");
    const auto registerAddOn = RequireExport<TZ7DllRegisterAddOnProc>(*library, "Z7DllRegisterAddOn");
    Check(registerServer(), path, "DllRegisterServer");
    // appKey is a local, so the pointer passed to the module stays valid for the call; an empty
    // key is passed as null.
    const std::string appKey = Utf8ToAnsi(anAppKey);
    Check(registerAddOn(anAppKey.empty() ? nullptr : appKey.c_str(), anActive ? 1 : 0), path, "Z7DllRegisterAddOn");
    KeepLoaded(std::move(library));
}

THostAddon::THostAddon(const TAddonRegistration& aRegistration, IZ7AddOnManager* aManager)
    : FRegistration(aRegistration)
{
    const std::string& module = aRegistration.Module;
    // The record is checked before anything is loaded: no module path, or a class id that does not
    // parse as a GUID, fails without touching a module.
    if (module.empty())
        throw EError("Класс " + aRegistration.ClsId + " не зарегистрирован");
    GUID clsId;
    if (!TryStringToGuid(aRegistration.ClsId, clsId))
        throw EError("Неверный идентификатор класса " + aRegistration.ClsId);
    FLibrary = std::make_unique<TDynamicLibrary>(module);
    const auto getClassObject = RequireExport<TDllGetClassObjectProc>(*FLibrary, "DllGetClassObject");
    TComPtr<IClassFactory> factory;
    Check(getClassObject(clsId, IClassFactory::Iid, factory.OutVoid()), module, "DllGetClassObject");
    Check(factory->CreateInstance(nullptr, IZ7AddOn::Iid, FAddOn.OutVoid()), module, "CreateInstance");
    // The factory is released as soon as the object exists; from here on only FAddOn holds the
    // add-on.
    factory.Clear();
    Check(FAddOn->GetAttrs(&FAttrs), module, "GetAttrs");
    // Without a manager nothing is initialized and FInitialized stays false, so the destructor
    // will not call Uninitialize.
    if (!aManager)
    {
        ReadMacros();
        return;
    }
    Check(FAddOn->Initialize(aManager), module, "Initialize");
    FInitialized = true;
    // The destructor does not run for an object whose constructor throws, so a failure reading the
    // macros undoes Initialize here before passing the exception on.
    try
    {
        ReadMacros();
    }
    catch (...)
    {
        FAddOn->Uninitialize();
        FInitialized = false;
        throw;
    }
}

void THostAddon::ReadMacros()
{
    const std::string& module = FRegistration.Module;
    TComPtr<IZ7MacroAttrsList> macros;
    Check(FAddOn->GetMacroList(macros.Out()), module, "GetMacroList");
    std::int32_t count = 0;
    // A null list means no macros: count stays 0 and the loop does not run.
    if (macros)
        Check(macros->GetCount(&count), module, "GetCount");
    for (std::int32_t i = 0; i < count; ++i)
    {
        TZ7MacroAttrs macro{};
        Check(macros->GetItem(i, &macro), module, "GetItem");
        FMacros.push_back(macro);
    }
}

THostAddon::~THostAddon()
{
    if (FAddOn && FInitialized)
        FAddOn->Uninitialize();
    // The COM object is released while its module is still loaded; the module is then kept instead
    // of unloaded.
    FAddOn.Clear();
    KeepLoaded(std::move(FLibrary));
}

HRESULT THostAddon::ExecuteMacro(std::int32_t aCommand)
{
    // The add-on gets an empty parameter string, which lives until its call returns.
    const TZ7String params;
    return FAddOn->ExecuteMacro(aCommand, &params);
}

} // namespace orbis
