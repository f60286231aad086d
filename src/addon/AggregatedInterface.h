#pragma once

#include "platform/Com.h"

#include <cstdint>

namespace orbis
{

/// A reference-counted object that can live inside an outer object. With an outer object,
/// QueryInterface, AddRef and Release go to it; without one the object counts its own references
/// (a new object has the count 0) and destroys itself when Release leaves the count below 1.
/// QueryInterface answers the interfaces GetInterface knows and E_NOINTERFACE for any other.
class TAggregatedInterface : public IUnknown
{
public:
    /// anUnkOuter: the outer object, not counted; null for a standalone object.
    explicit TAggregatedInterface(IUnknown* anUnkOuter);
    virtual ~TAggregatedInterface() = default;
    TAggregatedInterface(const TAggregatedInterface&) = delete;
    TAggregatedInterface& operator=(const TAggregatedInterface&) = delete;

    HRESULT ORBIS_STDCALL QueryInterface(REFIID aIid, void** anObject) override;
    ULONG ORBIS_STDCALL AddRef() override;
    ULONG ORBIS_STDCALL Release() override;

    std::int32_t RefCount() const { return FRefCount; }

protected:
    /// Puts the object's own interface aIid into anObject (without a reference); false when the
    /// object does not implement it. The base knows IUnknown.
    virtual bool GetInterface(REFIID aIid, void** anObject);

private:
    std::int32_t FRefCount = 0;
    IUnknown* FUnkOuter;
};

/// A standalone TAggregatedInterface.
class TInterface : public TAggregatedInterface
{
public:
    TInterface() : TAggregatedInterface(nullptr) {}
};

} // namespace orbis
