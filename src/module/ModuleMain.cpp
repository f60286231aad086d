// Start and stop of the module, and its exports.

#include "addon/ComServer.h"
#include "addon/Z7Registration.h"
#include "hostapi/ModuleExports.h"
#include "module/ZuzivEroza.h"

#include <memory>

namespace orbis
{

namespace
{

/// The module's load and unload order, carried by one static object: the COM server first, then
/// the add-on list (built by the first add-on) and the add-on; on unload the add-on goes first,
/// so the factories the server destroys last no longer hold it.
class TModuleLifetime
{
public:
    TModuleLifetime() : FComServer(std::make_unique<TComServer>()), FAddon(new TZuzivEroza) {}
    ~TModuleLifetime()
    {
        delete FAddon;
        FAddon = nullptr;
        FComServer.reset();
    }
    TModuleLifetime(const TModuleLifetime&) = delete;
    TModuleLifetime& operator=(const TModuleLifetime&) = delete;

    TComServer& ComServer() const { return *FComServer; }
    TZuzivEroza* Addon() const { return FAddon; }

private:
    std::unique_ptr<TComServer> FComServer;
    TZuzivEroza* FAddon;
};

TModuleLifetime gModule;

} // namespace

TZuzivEroza* TheZuzivEroza()
{
    return gModule.Addon();
}

} // namespace orbis

extern "C"
{

    ORBIS_MODULE_EXPORT HRESULT ORBIS_STDCALL Z7DllRegisterAddOn(const char* anAppKey, std::int32_t anActive)
    {
        return orbis::RegisterAddOns(anAppKey, anActive);
    }

    ORBIS_MODULE_EXPORT HRESULT ORBIS_STDCALL DllGetClassObject(REFCLSID aClassID, REFIID aIid,
                                                                void** anObject)
    {
        return orbis::gModule.ComServer().GetClassObject(aClassID, aIid, anObject);
    }

    ORBIS_MODULE_EXPORT HRESULT ORBIS_STDCALL DllCanUnloadNow()
    {
        return orbis::gModule.ComServer().CanUnloadNow();
    }

    ORBIS_MODULE_EXPORT HRESULT ORBIS_STDCALL DllRegisterServer()
    {
        return orbis::gModule.ComServer().RegisterServer();
    }

    ORBIS_MODULE_EXPORT HRESULT ORBIS_STDCALL DllUnregisterServer()
    {
        return orbis::gModule.ComServer().UnregisterServer();
    }

} // extern "C"
