#pragma once

#include "platform/ComGuard.h"

#include <string>

namespace orbis
{

/// A refusal of the host: the HRESULT the failing call returns and the text the caller shows.
class EHostError : public EComError
{
public:
    explicit EHostError(const std::string& aMessage, HRESULT aCode = E_FAIL) : EComError(aMessage, aCode) {}
};

} // namespace orbis
