#pragma once

#include "host/objects/ComObject.h"
#include "hostapi/Z7Services.h"

#include <memory>
#include <string>
#include <vector>

namespace orbis
{

struct TServiceError;

/// A list of identifiers handed to an add-on (IZ7IDsList). An index outside the list fails with
/// its text left in the host's error service.
class TIdsList final : public TComObject<IZ7IDsList>
{
public:
    TIdsList(std::vector<std::string> anIds, std::shared_ptr<TServiceError> anError)
        : FIds(std::move(anIds)), FError(std::move(anError))
    {
    }
    HRESULT ORBIS_STDCALL GetItem(std::int32_t anIndex, TZ7ID* anId) override;
    HRESULT ORBIS_STDCALL GetCount(std::int32_t* aCount) override;

private:
    std::vector<std::string> FIds;
    std::shared_ptr<TServiceError> FError;
};

} // namespace orbis
