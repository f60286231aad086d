#pragma once

#include "platform/Com.h"
#include "platform/ComGuard.h"

#include <string>

namespace orbis
{

/// The automation error: a failing HRESULT of a host object-model call with the host's message.
class EOleException : public EComError
{
public:
    EOleException(const std::string& aMessage, HRESULT anErrorCode, const std::string& aSource = {})
        : EComError(aMessage, anErrorCode), FSource(aSource)
    {
    }
    HRESULT ErrorCode() const { return Code(); }
    const std::string& Source() const { return FSource; }

private:
    std::string FSource;
};

/// The system's text for a status code ("Unspecified error" for E_FAIL ...).
std::string SysErrorMessage(HRESULT aResult);

[[noreturn]] void RaiseOleError(HRESULT aResult);

/// Raises EOleException for a failing result: the message is the callee's error object's
/// description, or the system's text of the code when the callee left none.
/// Success codes (S_FALSE included) are returned unchanged.
inline HRESULT OleCheck(HRESULT aResult)
{
    if (FAILED(aResult))
        RaiseOleError(aResult);
    return aResult;
}

} // namespace orbis
