#pragma once

#include "platform/ComGuard.h"

#include <string>

namespace orbis
{

/// A host add-on service call failed. The message is the host's error text (empty when the host
/// gave none); ErrorCode is the failing HRESULT.
class EHResultError : public EComError
{
public:
    EHResultError(const std::string& aMessage, HRESULT anErrorCode) : EComError(aMessage, anErrorCode) {}
    HRESULT ErrorCode() const { return Code(); }
};

} // namespace orbis
