#pragma once

// The one boundary guard: no C++ exception crosses a COM-style interface. A guarded body that
// raises answers a failure HRESULT, and the error's text goes on to the caller (the automation
// error object, or the host's error service, as the boundary's reporter decides).

#include "base/Error.h"
#include "platform/Com.h"

#include <string>
#include <string_view>

namespace orbis
{

/// An error that stands for a status code: the HRESULT a boundary answers for it.
class EComError : public EError
{
public:
    EComError(const std::string& aMessage, HRESULT aCode) : EError(aMessage), FCode(aCode) {}
    HRESULT Code() const { return FCode; }

private:
    HRESULT FCode;
};

/// What a boundary answers for an exception: its code and its text.
struct TComFailure
{
    HRESULT Code = E_FAIL;
    std::string Text;
};

/// The failure the exception being handled stands for: its own code when it is an EComError,
/// E_OUTOFMEMORY only for an allocation failure, E_FAIL for anything else; the text is always
/// kept. Call only inside a catch block.
TComFailure CurrentComFailure() noexcept;

/// Runs aBody (which answers an HRESULT); an exception becomes aReport(failure), whose answer is
/// returned.
template <class TBody, class TReport> HRESULT ComGuard(TBody&& aBody, TReport&& aReport) noexcept
{
    try
    {
        return aBody();
    }
    catch (...)
    {
        return aReport(CurrentComFailure());
    }
}

/// The usual report: the failure's code, with its text left in the automation error object under
/// aSource.
HRESULT ReturnComFailure(std::string_view aSource, const TComFailure& aFailure) noexcept;

} // namespace orbis
