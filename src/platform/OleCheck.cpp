/*
 * Turns failing HRESULTs into EOleException. The message comes from the calling thread's error
 * object when it carries a description, and otherwise from a small table of common codes. Codes
 * outside that table fall back to their hexadecimal value.
 */
#include "platform/OleCheck.h"

#include "platform/ComPtr.h"
#include "platform/ErrorInfo.h"
#include "platform/WideString.h"

#include <cstdio>

namespace orbis
{

std::string SysErrorMessage(HRESULT aResult)
{
    switch (aResult)
    {
    case E_FAIL:
        return "Unspecified error";
    case E_NOTIMPL:
        return "Not implemented";
    case E_NOINTERFACE:
        return "No such interface supported";
    case E_POINTER:
        return "Invalid pointer";
    case E_INVALIDARG:
        return "The parameter is incorrect";
    case E_OUTOFMEMORY:
        return "Not enough memory resources are available to complete this operation";
    case E_UNEXPECTED:
        return "Catastrophic failure";
    case CLASS_E_CLASSNOTAVAILABLE:
        return "ClassFactory cannot supply requested class";
    case DISP_E_BADINDEX:
        return "Invalid index";
    case DISP_E_TYPEMISMATCH:
        return "Type mismatch";
    default:
        break;
    }
    // Any other code is printed as eight hex digits, e.g. 0x80070005 gives "Error 0x80070005".
    char text[32];
    std::snprintf(text, sizeof text, "Error 0x%08X", static_cast<unsigned>(aResult));
    return text;
}

void RaiseOleError(HRESULT aResult)
{
    TComPtr<IErrorInfo> info;
    // GetErrorInfo takes the thread's current error object; S_FALSE means there is none and leads
    // straight to the fallback text.
    if (GetErrorInfo(0, info.Out()) == S_OK && info)
    {
        TBStr description, source;
        // The results of these two calls are not checked; an empty description falls through to
        // the code's own text.
        info->GetDescription(description.Out());
        info->GetSource(source.Out());
        if (!description.Empty())
            throw EOleException(description.ToUtf8(), aResult, source.ToUtf8());
    }
    throw EOleException(SysErrorMessage(aResult), aResult);
}

} // namespace orbis
