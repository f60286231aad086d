/*
 * Registers add-on modules and lists the registered ones from the registry. RegisterAddOnModule
 * loads a module by absolute path and calls its COM export, then its add-on registration export.
 * ListAddOns gathers add-on keys from the local-machine root and finds each class's module under
 * the classes root. DescribeAddOn then loads that module, creates the add-on through its class
 * factory and prints its attributes and macros. Failures are caught per add-on, so one broken
 * entry does not stop the listing.
 */
#include "host/AddOnCommands.h"

#include "host/HostMessages.h"
#include "hostapi/Z7Services.h"
#include "module/ModuleExports.h"
#include "platform/CodePages.h"
#include "platform/ComPtr.h"
#include "platform/DynamicLibrary.h"
#include "platform/Registry.h"

#include <filesystem>
#include <iostream>

namespace orbis
{

namespace
{

constexpr const char* AddOnsKey = "\\Software\\Norda\\GIS\\AddOns";
constexpr const char* AppliedAddOnsKey = "\\Software\\Norda\\GIS\\AppliedAddOns";

// Formats the status as 0x followed by eight uppercase hex digits, for example E_FAIL gives
// 0x80004005. The 16-byte buffer holds those ten characters plus the terminator.
std::string HexResult(HRESULT aResult)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(aResult));
    return text;
}

// Callers get either a non-null function of type TProc or an EError naming the module file and the
// missing export.
template <class TProc> TProc RequireExport(const TDynamicLibrary& aLibrary, const char* aName)
{
    const auto proc = aLibrary.Function<TProc>(aName);
    if (!proc)
        throw EError("Модуль \"" + aLibrary.FileName() + "\" не экспортирует " + aName);
    return proc;
}

struct TAddOnKey
{
    std::string Key;   ///< the registry key holding the add-on's class
    std::string ClsId; ///< braced class identifier
    std::string Title;
    std::string Active;
};

// One TRegistry is moved between keys. Add-ons directly under AddOnsKey come first, then those
// under each application subkey of AppliedAddOnsKey. Each child's name is kept as the class ID,
// its default value as the title and its Active value as text.
std::vector<TAddOnKey> AddOnKeys()
{
    std::vector<TAddOnKey> keys;
    TRegistry registry(TRegistryRoot::rrLocalMachine);
    auto collect = [&](const std::string& aBase)
    {
        if (!registry.OpenKey(aBase, false))
            return;
        // The names are read before the loop reopens the registry on each child key. A child that
        // cannot be opened is left out.
        const auto names = registry.GetKeyNames();
        for (const std::string& name : names)
        {
            if (!registry.OpenKey(aBase + "\\" + name, false))
                continue;
            keys.push_back(
                {aBase + "\\" + name, name, registry.ReadString(""), registry.ReadString("Active")});
        }
    };
    collect(AddOnsKey);
    // The application names are read once, before collect moves the registry to other keys, so
    // iterating them is not disturbed.
    if (registry.OpenKey(AppliedAddOnsKey, false))
        for (const std::string& appKey : registry.GetKeyNames())
            collect(std::string(AppliedAddOnsKey) + "\\" + appKey);
    return keys;
}

/// Prints what a loaded add-on says of itself; raises when its module cannot be used.
void DescribeAddOn(std::ostream& anOutput, const GUID& aClsId, const std::string& aModule)
{
    TDynamicLibrary library(aModule);
    const auto getClassObject = RequireExport<TDllGetClassObjectProc>(library, "DllGetClassObject");
    {
        // The factory is requested for exactly this class, then an add-on instance is created
        // without an outer object. A success code that comes with a null pointer is treated as a
        // failure too.
        TComPtr<IClassFactory> factory;
        HRESULT result = getClassObject(aClsId, IClassFactory::Iid, factory.OutVoid());
        if (FAILED(result) || !factory)
            throw EError("DllGetClassObject: " + HexResult(result));
        TComPtr<IZ7AddOn> addOn;
        result = factory->CreateInstance(nullptr, IZ7AddOn::Iid, addOn.OutVoid());
        if (FAILED(result) || !addOn)
            throw EError("CreateInstance: " + HexResult(result));
        TZ7AddOnAttrs attrs{};
        if (FAILED(result = addOn->GetAttrs(&attrs)))
            throw EError("GetAttrs: " + HexResult(result));
        anOutput << "  Имя: " << AnsiToUtf8(attrs.Name.Bytes()) << "\n";
        anOutput << "  Описание: " << AnsiToUtf8(attrs.Hint.Bytes()) << "\n";
        anOutput << "  Версия интерфейса: " << attrs.SDKVersion << "\n";
        TComPtr<IZ7MacroAttrsList> macros;
        if (FAILED(result = addOn->GetMacroList(macros.Out())) || !macros)
            throw EError("GetMacroList: " + HexResult(result));
        // count stays 0 if GetCount leaves it untouched, and then no macro is printed.
        std::int32_t count = 0;
        macros->GetCount(&count);
        for (std::int32_t i = 0; i < count; ++i)
        {
            TZ7MacroAttrs macro{};
            if (FAILED(result = macros->GetItem(i, &macro)))
                throw EError("GetItem: " + HexResult(result));
            anOutput << "  Макрос " << macro.Command << ": " << AnsiToUtf8(macro.Name.Bytes()) << "\n";
            anOutput << "    Подсказка: " << AnsiToUtf8(macro.Hint.Bytes()) << "\n";
            anOutput << "    Меню: " << AnsiToUtf8(macro.MenuPath.Bytes()) << "\n";
        }
    }
    // Every object of the module is released before the library goes.
}

} // namespace

void RegisterAddOnModule(const std::string& aModule, const std::string& anAppKey, bool anActive)
{
    // The module writes the registry itself and can only answer a failure with its status code:
    // what is plainly wrong with the registry file is said here, before the module is asked.
    TRegistry::CheckFile(true);
    // The module records its own path as loaded; an absolute one stays valid from any folder.
    const std::string path = std::filesystem::absolute(aModule).lexically_normal().string();
    // Nothing in the module is called until both exports have been found, so a module that lacks
    // either one registers nothing.
    TDynamicLibrary library(path);
    const auto registerServer = RequireExport<TDllRegisterServerProc>(library, "DllRegisterServer");
    const auto registerAddOn = RequireExport<TZ7DllRegisterAddOnProc>(library, "Z7DllRegisterAddOn");
    HRESULT result = registerServer();
    if (FAILED(result))
        throw EError("DllRegisterServer \"" + path + "\": " + HexResult(result));
    // The application key reaches the module in the ANSI code page. An empty key is passed as a
    // null pointer, and the active flag is passed as 1 or 0.
    const std::string appKey = Utf8ToAnsi(anAppKey);
    result = registerAddOn(anAppKey.empty() ? nullptr : appKey.c_str(), anActive ? 1 : 0);
    if (FAILED(result))
        throw EError("Z7DllRegisterAddOn \"" + path + "\": " + HexResult(result));
}

bool ListAddOns(std::ostream& anOutput)
{
    bool allUsable = true;
    // Module paths come from the default value of each class's InprocServer32 key under the
    // classes root. A missing key leaves the path empty, and that add-on is then reported as
    // failing.
    TRegistry classes(TRegistryRoot::rrClassesRoot);
    for (const TAddOnKey& key : AddOnKeys())
    {
        anOutput << key.ClsId << " " << key.Title << "\n";
        anOutput << "  Ключ: " << RegistryRootName(TRegistryRoot::rrLocalMachine) << key.Key << "\n";
        anOutput << "  Активно: " << key.Active << "\n";
        std::string module;
        if (classes.OpenKey("\\CLSID\\" + key.ClsId + "\\InprocServer32", false))
            module = classes.ReadString("");
        anOutput << "  Модуль: " << (module.empty() ? "не зарегистрирован" : module) << "\n";
        GUID clsId;
        // A failure is written both into the listing and to the error stream, prefixed with the
        // class ID. It clears allUsable and the loop moves on to the next add-on.
        try
        {
            if (module.empty())
                throw EError("класс " + key.ClsId + " не зарегистрирован");
            if (!TryStringToGuid(key.ClsId, clsId))
                throw EError("неверный идентификатор класса " + key.ClsId);
            DescribeAddOn(anOutput, clsId, module);
        }
        catch (const std::exception& e)
        {
            allUsable = false;
            anOutput << "  Ошибка: " << e.what() << "\n";
            std::cerr << key.ClsId << ": " << e.what() << "\n";
        }
    }
    return allUsable;
}

} // namespace orbis
