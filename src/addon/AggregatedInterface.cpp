/*
 * Implements the header's IUnknown rules. Each method first forwards to the outer object when
 * there is one; otherwise it works on the object's own count.
 */
#include "addon/AggregatedInterface.h"

namespace orbis
{

TAggregatedInterface::TAggregatedInterface(IUnknown* anUnkOuter) : FUnkOuter(anUnkOuter) {}

HRESULT TAggregatedInterface::QueryInterface(REFIID aIid, void** anObject)
{
    if (FUnkOuter)
        return FUnkOuter->QueryInterface(aIid, anObject);
    if (!anObject)
        return E_POINTER;
    if (GetInterface(aIid, anObject))
    {
        AddRef();
        return S_OK;
    }
    *anObject = nullptr;
    return E_NOINTERFACE;
}

ULONG TAggregatedInterface::AddRef()
{
    if (FUnkOuter)
        return FUnkOuter->AddRef();
    return static_cast<ULONG>(++FRefCount);
}

ULONG TAggregatedInterface::Release()
{
    if (FUnkOuter)
        return FUnkOuter->Release();
    const std::int32_t count = --FRefCount;
    // A new object at count 0 goes to 1 on AddRef and to 0 on Release, which is below 1, so it is
    // deleted. A Release without an AddRef also deletes it and returns 0.
    if (count < 1)
        delete this;
    return static_cast<ULONG>(count < 0 ? 0 : count);
}

bool TAggregatedInterface::GetInterface(REFIID aIid, void** anObject)
{
    if (aIid == IUnknown::Iid)
    {
        *anObject = static_cast<IUnknown*>(this);
        return true;
    }
    return false;
}

} // namespace orbis
