#pragma once

#include "base/Error.h"
#include "platform/Com.h"

#include <string>

namespace orbis
{

/// A refusal of the host: the HRESULT the failing call returns and the text the caller shows.
class EHostError : public EError
{
public:
    explicit EHostError(const std::string& aMessage, HRESULT aCode = E_FAIL) : EError(aMessage), FCode(aCode)
    {
    }
    HRESULT Code() const { return FCode; }

private:
    HRESULT FCode;
};

} // namespace orbis
