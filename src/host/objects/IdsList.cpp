/*
 * Hands an add-on a fixed list of UTF-8 identifiers and converts each one to ANSI when it is read.
 */
#include "host/objects/IdsList.h"

#include "base/MessageFormat.h"
#include "host/objects/HostApplication.h"
#include "platform/CodePages.h"

namespace orbis
{

HRESULT TIdsList::GetItem(std::int32_t anIndex, TZ7ID* anId)
{
    if (!anId)
        return E_POINTER;
    // Negative and too-large indexes fail the same way. The text goes both to the shared record
    // and to the automation error, as ServiceCall does for a failing service.
    if (anIndex < 0 || static_cast<std::size_t>(anIndex) >= FIds.size())
    {
        const std::string message = FormatMessage(
            HostMessages::NoIdList, {std::to_string(anIndex), std::to_string(FIds.size())});
        *FError = {true, HostMessages::Source, message};
        return ReturnComError(DISP_E_BADINDEX, HostMessages::Source, message);
    }
    anId->Assign(Utf8ToAnsi(FIds[static_cast<std::size_t>(anIndex)]));
    return S_OK;
}

HRESULT TIdsList::GetCount(std::int32_t* aCount)
{
    if (!aCount)
        return E_POINTER;
    *aCount = static_cast<std::int32_t>(FIds.size());
    return S_OK;
}

} // namespace orbis
