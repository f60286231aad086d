/*
 * Turns the exception being handled into a TComFailure and reports it as an automation error
 * object, falling back to the bare code when even that fails.
 */
#include "platform/ComGuard.h"

#include "base/InternalError.h"
#include "platform/ErrorInfo.h"

#include <exception>
#include <new>

namespace orbis
{

TComFailure CurrentComFailure() noexcept
{
    try
    {
        try
        {
            // Rethrows the handled exception so the handlers below can sort it by type; EComError
            // is tried first, so it keeps its own code.
            throw;
        }
        catch (const EComError& e)
        {
            return {e.Code(), e.what()};
        }
        catch (const std::bad_alloc&)
        {
            return {E_OUTOFMEMORY, "Недостаточно памяти"};
        }
        catch (const std::exception& e)
        {
            return {E_FAIL, e.what()};
        }
        catch (...)
        {
            return {E_FAIL, std::string(EInternal::Prefix) + "неизвестное исключение"};
        }
    }
    catch (...)
    {
        // Not even the text could be kept (memory is gone): the code alone says it.
        return {E_OUTOFMEMORY, {}};
    }
}

HRESULT ReturnComFailure(std::string_view aSource, const TComFailure& aFailure) noexcept
{
    try
    {
        return ReturnComError(aFailure.Code, aSource, aFailure.Text);
    }
    catch (...)
    {
        // Building the error object failed, so the caller gets the code without any text.
        return aFailure.Code;
    }
}

} // namespace orbis
