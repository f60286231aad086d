/*
 * A class factory that registers itself with its server when constructed, makes objects through
 * CreateComObject, and writes or removes its registry entries. AddRef, Release and LockServer all
 * move the server's one factory count; the server owns the factory itself. CreateInstance refuses
 * aggregation and turns an exception from CreateComObject into an HRESULT through ComGuard. It
 * hands an object out only through that object's own QueryInterface.
 */
#include "addon/ComObjectFactory.h"

#include "platform/ComGuard.h"
#include "platform/Registry.h"

namespace orbis
{

namespace
{

// Gives the ThreadingModel registry value. tmSingle maps to the empty string, but UpdateRegistry
// never writes a value for it.
const char* ThreadingModelName(TThreadingModel aModel)
{
    switch (aModel)
    {
    case TThreadingModel::tmApartment:
        return "Apartment";
    case TThreadingModel::tmFree:
        return "Free";
    case TThreadingModel::tmBoth:
        return "Both";
    case TThreadingModel::tmSingle:
        break;
    }
    return "";
}

} // namespace

TComObjectFactory::TComObjectFactory(TComServer& aServer, const CLSID& aClassID,
                                     const std::string& aClassName, const std::string& aDescription,
                                     TThreadingModel aThreadingModel)
    : FServer(aServer), FClassID(aClassID), FClassName(aClassName), FDescription(aDescription),
      FThreadingModel(aThreadingModel)
{
    FServer.AddFactory(this);
}

HRESULT TComObjectFactory::QueryInterface(REFIID aIid, void** anObject)
{
    if (!anObject)
        return E_POINTER;
    // Both IUnknown and IClassFactory are answered with the same IClassFactory pointer.
    if (aIid == IUnknown::Iid || aIid == IClassFactory::Iid)
    {
        *anObject = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *anObject = nullptr;
    return E_NOINTERFACE;
}

ULONG TComObjectFactory::AddRef()
{
    // The server owns the factory; references only keep the module loaded.
    return static_cast<ULONG>(FServer.CountFactory(true));
}

ULONG TComObjectFactory::Release()
{
    return static_cast<ULONG>(FServer.CountFactory(false));
}

HRESULT TComObjectFactory::CreateInstance(IUnknown* anOuter, REFIID aIid, void** anObject)
{
    if (!anObject)
        return E_POINTER;
    *anObject = nullptr;
    if (anOuter)
        return CLASS_E_NOAGGREGATION;
    TComObject* object = nullptr;
    const HRESULT created = ComGuard(
        [&]
        {
            object = CreateComObject();
            return S_OK;
        },
        [](const TComFailure& aFailure)
        { return ReturnComFailure("IClassFactory.CreateInstance", aFailure); });
    if (FAILED(created))
        return created;
    // A creation that succeeds but yields no object is reported as a class that is not available.
    if (!object)
        return CLASS_E_CLASSNOTAVAILABLE;
    IUnknown* unknown = ObjectUnknown(object);
    // Hold the object while it is queried, so a refused interface destroys it.
    unknown->AddRef();
    const HRESULT result = unknown->QueryInterface(aIid, anObject);
    unknown->Release();
    return result;
}

HRESULT TComObjectFactory::LockServer(std::int32_t aLock)
{
    // Shares its count with AddRef and Release, so each lock made with a nonzero aLock needs a
    // later call with 0.
    FServer.CountFactory(aLock != 0);
    return S_OK;
}

std::string TComObjectFactory::ProgID() const
{
    // For example, server "Srv" and class "Obj" give "Srv.Obj". An empty class name means no
    // ProgID entries are written or deleted.
    return FClassName.empty() ? std::string() : TComServer::ServerName() + "." + FClassName;
}

void TComObjectFactory::UpdateRegistry(bool aRegister)
{
    // Keys are relative to the classes root. Unregistering deletes the CLSID key and, when there
    // is one, the ProgID key.
    const std::string classKey = "\\CLSID\\" + GuidToString(FClassID);
    const std::string progID = ProgID();
    TRegistry registry(TRegistryRoot::rrClassesRoot);
    if (!aRegister)
    {
        registry.DeleteKey(classKey);
        if (!progID.empty())
            registry.DeleteKey("\\" + progID);
        return;
    }
    // OpenKey with true creates a missing key. The empty value name writes the key's default
    // value.
    registry.OpenKey(classKey, true);
    registry.WriteString("", FDescription);
    registry.OpenKey(classKey + "\\InprocServer32", true);
    registry.WriteString("", TComServer::ServerFileName());
    // Single-threaded classes get no ThreadingModel value.
    if (FThreadingModel != TThreadingModel::tmSingle)
        registry.WriteString("ThreadingModel", ThreadingModelName(FThreadingModel));
    if (!progID.empty())
    {
        // The link runs both ways: CLSID\ProgID names the ProgID, and ProgID\Clsid names the class
        // GUID.
        registry.OpenKey(classKey + "\\ProgID", true);
        registry.WriteString("", progID);
        registry.OpenKey("\\" + progID, true);
        registry.WriteString("", FDescription);
        registry.OpenKey("\\" + progID + "\\Clsid", true);
        registry.WriteString("", GuidToString(FClassID));
    }
}

} // namespace orbis
