#pragma once

#include "base/Error.h"
#include "platform/Com.h"

#include <string>

namespace orbis
{

/// A host add-on service call failed. The message is the host's error text (empty when the host
/// gave none); ErrorCode is the failing HRESULT.
class EHResultError : public EError
{
public:
    EHResultError(const std::string& aMessage, HRESULT anErrorCode)
        : EError(aMessage), FErrorCode(anErrorCode)
    {
    }
    HRESULT ErrorCode() const { return FErrorCode; }

private:
    HRESULT FErrorCode;
};

} // namespace orbis
