#include "addon/Z7ErrorService.h"

#include "addon/HResultError.h"
#include "platform/CodePages.h"

namespace orbis
{

namespace
{

// Plain module-level data: all calls arrive on the host's user-interface thread.
TComPtr<IZ7ErrorInfo> gErrorService;

} // namespace

void SetHostErrorService(TComPtr<IZ7ErrorInfo> aService)
{
    gErrorService = std::move(aService);
}

const TComPtr<IZ7ErrorInfo>& HostErrorService()
{
    return gErrorService;
}

std::string HostErrorText() noexcept
{
    try
    {
        if (!gErrorService)
            return {};
        TZ7String source, message;
        if (FAILED(gErrorService->GetError(&source, &message)))
            return {};
        return AnsiToUtf8(message.Bytes()) + ". [" + AnsiToUtf8(source.Bytes()) + "]";
    }
    catch (...)
    {
        return {};
    }
}

HRESULT ReportErrorToHost(std::string_view aSource, std::string_view aMessage) noexcept
{
    try
    {
        if (gErrorService)
        {
            const TZ7String source(Utf8ToAnsi(aSource));
            const TZ7String message(Utf8ToAnsi(aMessage));
            gErrorService->SetError(&source, &message);
        }
    }
    catch (...)
    {
        // The report is best effort; the caller's E_FAIL still tells the host that it failed.
    }
    return E_FAIL;
}

HRESULT Z7Check(HRESULT aResult)
{
    if (FAILED(aResult))
        throw EHResultError(HostErrorText(), aResult);
    return aResult;
}

} // namespace orbis
