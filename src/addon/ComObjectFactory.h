#pragma once

#include "addon/ComObject.h"
#include "addon/ComServer.h"

#include <cstdint>
#include <string>

namespace orbis
{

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
