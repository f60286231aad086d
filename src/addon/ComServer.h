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

/// Base of the module's COM objects: counts itself as a live object of the server and keeps its
/// own reference count; the object destroys itself at the last Release. A derived class forwards
/// its interfaces' QueryInterface/AddRef/Release to ObjQueryInterface/ObjAddRef/ObjRelease and
/// names its interfaces in GetInterface.
class TComObject
{
public:
    TComObject();
    virtual ~TComObject();
    TComObject(const TComObject&) = delete;
    TComObject& operator=(const TComObject&) = delete;

    HRESULT ObjQueryInterface(REFIID aIid, void** anObject);
    ULONG ObjAddRef();
    ULONG ObjRelease();
    /// ISupportErrorInfo: S_OK for the object's own interfaces, S_FALSE for others.
    HRESULT ObjInterfaceSupportsErrorInfo(REFIID aIid);

protected:
    /// Puts interface aIid into anObject without a reference; false when not implemented.
    virtual bool GetInterface(REFIID aIid, void** anObject) = 0;

private:
    ULONG FRefCount = 0;
};

/// A class factory registered with the module's COM server by its constructor (which hands it
/// over to the server). An empty class name means the class has no programmatic identifier.
/// References and locks on the factory keep the module loaded. Aggregation is refused with
/// CLASS_E_NOAGGREGATION.
class TComObjectFactory : public IClassFactory
{
public:
    TComObjectFactory(TComServer& aServer, const CLSID& aClassID, const std::string& aClassName,
                      const std::string& aDescription, TThreadingModel aThreadingModel);
    virtual ~TComObjectFactory() = default;
    TComObjectFactory(const TComObjectFactory&) = delete;
    TComObjectFactory& operator=(const TComObjectFactory&) = delete;

    HRESULT ORBIS_STDCALL QueryInterface(REFIID aIid, void** anObject) override;
    ULONG ORBIS_STDCALL AddRef() override;
    ULONG ORBIS_STDCALL Release() override;
    HRESULT ORBIS_STDCALL CreateInstance(IUnknown* anOuter, REFIID aIid, void** anObject) override;
    HRESULT ORBIS_STDCALL LockServer(std::int32_t aLock) override;

    const CLSID& ClassID() const { return FClassID; }
    const std::string& ClassName() const { return FClassName; }
    const std::string& Description() const { return FDescription; }
    /// "<server name>.<class name>", or empty when the class has no name.
    std::string ProgID() const;
    TThreadingModel ThreadingModel() const { return FThreadingModel; }

    /// Writes or removes the class's registry entries under HKEY_CLASSES_ROOT.
    virtual void UpdateRegistry(bool aRegister);

protected:
    /// A new object of the class (reference count 0); null when none can be made now.
    virtual TComObject* CreateComObject() = 0;
    /// The new object's IUnknown.
    virtual IUnknown* ObjectUnknown(TComObject* anObject) = 0;

private:
    TComServer& FServer;
    CLSID FClassID;
    std::string FClassName;
    std::string FDescription;
    TThreadingModel FThreadingModel;
};

} // namespace orbis
