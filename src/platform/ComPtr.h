#pragma once

#include "platform/Com.h"

#include <utility>

namespace orbis
{

/// One counted reference to a COM interface; releases it when cleared or destroyed.
template <class T>
class TComPtr
{
public:
    TComPtr() = default;
    TComPtr(std::nullptr_t) {}
    /// Takes a new reference (AddRef).
    explicit TComPtr(T* anInterface) : FPtr(anInterface)
    {
        if (FPtr)
            FPtr->AddRef();
    }
    TComPtr(const TComPtr& anOther) : TComPtr(anOther.FPtr) {}
    TComPtr(TComPtr&& anOther) noexcept : FPtr(std::exchange(anOther.FPtr, nullptr)) {}
    template <class U>
    TComPtr(const TComPtr<U>& anOther) : TComPtr(static_cast<T*>(anOther.Get()))
    {
    }
    TComPtr& operator=(TComPtr anOther) noexcept
    {
        std::swap(FPtr, anOther.FPtr);
        return *this;
    }
    ~TComPtr() { Clear(); }

    /// Adopts a reference the caller already owns (no AddRef).
    static TComPtr Attach(T* anInterface)
    {
        TComPtr result;
        result.FPtr = anInterface;
        return result;
    }

    T* Detach() { return std::exchange(FPtr, nullptr); }
    void Clear()
    {
        if (T* old = std::exchange(FPtr, nullptr))
            old->Release();
    }

    /// Clears the reference and hands out the slot for an out argument.
    T** Out()
    {
        Clear();
        return &FPtr;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }

    T* Get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }

    /// QueryInterface for U; empty when the object does not offer it.
    template <class U>
    TComPtr<U> Query() const
    {
        TComPtr<U> result;
        if (FPtr)
            FPtr->QueryInterface(U::Iid, result.OutVoid());
        return result;
    }

    /// Returns a new reference for an out argument.
    T* Share() const
    {
        if (FPtr)
            FPtr->AddRef();
        return FPtr;
    }

private:
    T* FPtr = nullptr;
};

} // namespace orbis
