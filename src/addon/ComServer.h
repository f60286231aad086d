#pragma once

#include "platform/Com.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The module's in-process COM server: the class registry behind DllGetClassObject, the counts
// behind DllCanUnloadNow and the self-registration behind DllRegisterServer/DllUnregisterServer.

namespace orbis
{

class TComObjectFactory;

/// The threading model a class is registered with; the single-threaded model writes no value.
enum class TThreadingModel
{
    tmSingle,
    tmApartment,
    tmFree,
    tmBoth,
};

/// One per module, created first when the module loads and destroyed last when it unloads; it
/// owns the class factories registered with it and destroys them with itself. All calls arrive on
/// the host's user-interface thread.
class TComServer
{
public:
    TComServer();
    ~TComServer();
    TComServer(const TComServer&) = delete;
    TComServer& operator=(const TComServer&) = delete;

    /// The module's server, or null before it is created and after it is destroyed.
    static TComServer* Instance();

    /// Takes ownership of a factory (done by the factory's constructor).
    void AddFactory(TComObjectFactory* aFactory);
    TComObjectFactory* FindFactory(const CLSID& aClassID) const;
    std::size_t FactoryListCount() const { return FFactories.size(); }

    /// DllGetClassObject: the factory's interface aIid; CLASS_E_CLASSNOTAVAILABLE for an
    /// unknown class.
    HRESULT GetClassObject(REFCLSID aClassID, REFIID aIid, void** anObject);
    /// DllCanUnloadNow: S_OK when no object of the module is alive and no factory is referenced
    /// or locked, else S_FALSE.
    HRESULT CanUnloadNow() const;
    /// DllRegisterServer / DllUnregisterServer: every factory's class entries; E_FAIL when any
    /// registry operation fails.
    HRESULT RegisterServer() noexcept;
    HRESULT UnregisterServer() noexcept;
    /// Raises ERegistryError when the registry cannot be written.
    void UpdateRegistry(bool aRegister);

    /// The module file that is the in-process server of the classes.
    static std::string ServerFileName();
    /// The module file's name without folder and extension (prefix of programmatic identifiers).
    static std::string ServerName();

    std::int32_t ObjectCount() const { return FObjectCount; }
    std::int32_t FactoryCount() const { return FFactoryCount; }
    std::int32_t CountObject(bool aCreated) { return FObjectCount += aCreated ? 1 : -1; }
    std::int32_t CountFactory(bool anAdded) { return FFactoryCount += anAdded ? 1 : -1; }

private:
    std::vector<std::unique_ptr<TComObjectFactory>> FFactories;
    std::int32_t FObjectCount = 0;
    std::int32_t FFactoryCount = 0;
};

} // namespace orbis
