#pragma once

#include "platform/Com.h"

#include <atomic>

namespace orbis
{

/// IUnknown for an object implementing the interfaces TFirst, TRest...: QueryInterface answers
/// each of them (and IUnknown through the first), and the last Release deletes the object. The
/// count is atomic, so a reference may be dropped on any thread.
template <class TFirst, class... TRest> class TUnknownObject : public TFirst, public TRest...
{
public:
    TUnknownObject() = default;
    TUnknownObject(const TUnknownObject&) = delete;
    TUnknownObject& operator=(const TUnknownObject&) = delete;

    HRESULT ORBIS_STDCALL QueryInterface(REFIID aIid, void** anObject) override
    {
        if (!anObject)
            return E_POINTER;
        *anObject = nullptr;
        if (aIid == IUnknown::Iid || aIid == TFirst::Iid)
            *anObject = static_cast<TFirst*>(this);
        else
            (void)((aIid == TRest::Iid ? (*anObject = static_cast<TRest*>(this), true) : false) || ...);
        if (!*anObject)
            return E_NOINTERFACE;
        ++FRefCount;
        return S_OK;
    }
    ULONG ORBIS_STDCALL AddRef() override { return ++FRefCount; }
    ULONG ORBIS_STDCALL Release() override
    {
        const ULONG count = --FRefCount;
        if (count == 0)
            delete this;
        return count;
    }

protected:
    virtual ~TUnknownObject() = default;

private:
    std::atomic<ULONG> FRefCount{0};
};

} // namespace orbis
