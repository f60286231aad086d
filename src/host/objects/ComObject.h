#pragma once

#include "base/Error.h"
#include "host/storage/HostError.h"
#include "host/storage/HostMessages.h"
#include "platform/Com.h"
#include "platform/ComGuard.h"
#include "platform/ErrorInfo.h"
#include "platform/UnknownObject.h"
#include "platform/WideString.h"

namespace orbis
{

/// The host objects' IUnknown (every call arrives on the one user-interface thread).
template <class TFirst, class... TRest> using TComObject = TUnknownObject<TFirst, TRest...>;

/// Runs the body of a host method: an error becomes the failing HRESULT with the error text left
/// for the caller (ReturnComError), so no exception crosses the interface.
template <class TBody> HRESULT HostCall(TBody&& aBody) noexcept
{
    return ComGuard(
        [&]
        {
            aBody();
            return S_OK;
        },
        [](const TComFailure& aFailure) { return ReturnComFailure(HostMessages::Source, aFailure); });
}

/// Hands a new reference to an out argument; E_POINTER for a null slot.
template <class TInterface, class TObject> void PutOut(TInterface** aSlot, TObject* anObject)
{
    if (!aSlot)
        throw EHostError("Нулевой указатель результата", E_POINTER);
    *aSlot = anObject;
    if (anObject)
        anObject->AddRef();
}

inline void PutText(BSTR* aSlot, std::string_view aUtf8)
{
    if (!aSlot)
        throw EHostError("Нулевой указатель результата", E_POINTER);
    *aSlot = AllocBStr(aUtf8);
}

template <class T> void PutValue(T* aSlot, T aValue)
{
    if (!aSlot)
        throw EHostError("Нулевой указатель результата", E_POINTER);
    *aSlot = aValue;
}

} // namespace orbis
