/*
 * Implements the module-wide COM server. It is one instance published through a file-scope
 * pointer, and it owns the class factories handed to it through AddFactory. GetClassObject finds a
 * factory by class ID and answers with the requested interface. CanUnloadNow reads the two
 * counters kept through CountObject and CountFactory. RegisterServer and UnregisterServer run
 * every factory's registry update inside ComGuard, so an exception becomes an HRESULT.
 */
#include "addon/ComServer.h"

#include "addon/ComObjectFactory.h"
#include "platform/ComGuard.h"
#include "platform/ModulePath.h"

#include <filesystem>

namespace orbis
{

namespace
{

TComServer* gComServer = nullptr;

// Any object of this library: its address tells which module file holds the library.
const char gModuleAnchor = 0;

} // namespace

TComServer::TComServer()
{
    // Publishes this server for Instance; constructing a second server would replace the pointer.
    gComServer = this;
}

// Factories are destroyed one at a time from the back, in reverse order of registration, and the
// vector stays valid while each one's destructor runs.
TComServer::~TComServer()
{
    // Factories may still reach the server while they are destroyed.
    while (!FFactories.empty())
        FFactories.pop_back();
    // The global is cleared only while it still points here, so destroying a superseded server
    // leaves the newer one reachable.
    if (gComServer == this)
        gComServer = nullptr;
}

TComServer* TComServer::Instance()
{
    return gComServer;
}

void TComServer::AddFactory(TComObjectFactory* aFactory)
{
    // The vector takes ownership, so the factory is deleted with the server and nobody else may
    // delete it.
    FFactories.emplace_back(aFactory);
}

TComObjectFactory* TComServer::FindFactory(const CLSID& aClassID) const
{
    // This is a linear search in registration order; if two factories share a class ID, the first
    // one registered wins.
    for (const auto& factory : FFactories)
        if (factory->ClassID() == aClassID)
            return factory.get();
    return nullptr;
}

HRESULT TComServer::GetClassObject(REFCLSID aClassID, REFIID aIid, void** anObject)
{
    if (!anObject)
        return E_POINTER;
    *anObject = nullptr;
    // The out pointer is already null here, so an unknown class never leaves a stale value for the
    // caller.
    TComObjectFactory* factory = FindFactory(aClassID);
    if (!factory)
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory->QueryInterface(aIid, anObject);
}

HRESULT TComServer::CanUnloadNow() const
{
    // Both counts must be zero; for example, one live object with no factory references or locks
    // answers S_FALSE.
    return FObjectCount == 0 && FFactoryCount == 0 ? S_OK : S_FALSE;
}

void TComServer::UpdateRegistry(bool aRegister)
{
    for (const auto& factory : FFactories)
        factory->UpdateRegistry(aRegister);
}

HRESULT TComServer::RegisterServer() noexcept
{
    // Factories are updated in order and the first exception stops the loop, so entries of earlier
    // factories stay written; ComGuard turns the exception into the HRESULT from ReturnComFailure.
    return ComGuard(
        [&]
        {
            UpdateRegistry(true);
            return S_OK;
        },
        [](const TComFailure& aFailure) { return ReturnComFailure("DllRegisterServer", aFailure); });
}

HRESULT TComServer::UnregisterServer() noexcept
{
    return ComGuard(
        [&]
        {
            UpdateRegistry(false);
            return S_OK;
        },
        [](const TComFailure& aFailure) { return ReturnComFailure("DllUnregisterServer", aFailure); });
}

std::string TComServer::ServerFileName()
{
    // The address of a variable in this module identifies the module's own file rather than the
    // host executable.
    return ModuleFileNameOf(&gModuleAnchor);
}

std::string TComServer::ServerName()
{
    // stem drops the folder and the last extension, so "C:\x\MyAddon.dll" gives "MyAddon".
    return std::filesystem::path(ServerFileName()).stem().string();
}

} // namespace orbis
