#pragma once

#include "base/Error.h"
#include "platform/ComPtr.h"

#include <string>

namespace orbis
{

/// The interface-cast error: an object does not offer an interface it was required to offer.
class EIntfCastError : public EError
{
public:
    EIntfCastError() : EError("Interface not supported") {}
};

/// The list-index error: an index outside a list's bounds.
class EListError : public EError
{
public:
    explicit EListError(long long anIndex)
        : EError("List index out of bounds (" + std::to_string(anIndex) + ")")
    {
    }
};

/// The object's interface U, as the platform's "as" cast: raises EIntfCastError when the object
/// is empty or does not offer U.
template <class U, class T> TComPtr<U> IntfCast(T* anObject)
{
    TComPtr<U> result;
    if (!anObject || FAILED(anObject->QueryInterface(U::Iid, result.OutVoid())) || !result)
        throw EIntfCastError();
    return result;
}

template <class U, class T> TComPtr<U> IntfCast(const TComPtr<T>& anObject)
{
    return IntfCast<U>(anObject.Get());
}

} // namespace orbis
