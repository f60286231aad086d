#pragma once

#include "addon/AggregatedInterface.h"
#include "hostapi/Z7Services.h"

#include <memory>
#include <vector>

namespace orbis
{

/// The module's list of macro records handed to the host by GetMacroList. Every method answers an
/// HRESULT and never lets an exception out: an index outside the list is reported to the host's
/// error service with the source "Список макросов" and answered with E_FAIL, the list unchanged.
/// Null record pointers answer E_POINTER.
class IZ7MacroAttrsListImp final : public TInterface, public IZ7MacroAttrsList
{
public:
    IZ7MacroAttrsListImp() = default;
    ~IZ7MacroAttrsListImp() override;

    HRESULT ORBIS_STDCALL QueryInterface(REFIID aIid, void** anObject) override
    {
        return TInterface::QueryInterface(aIid, anObject);
    }
    ULONG ORBIS_STDCALL AddRef() override { return TInterface::AddRef(); }
    ULONG ORBIS_STDCALL Release() override { return TInterface::Release(); }

    HRESULT ORBIS_STDCALL GetItem(std::int32_t i, TZ7MacroAttrs* anItem) override;
    HRESULT ORBIS_STDCALL GetCount(std::int32_t* aCount) override;
    HRESULT ORBIS_STDCALL Clear() override;
    HRESULT ORBIS_STDCALL Add(std::int32_t i, const TZ7MacroAttrs* anItem) override;

protected:
    bool GetInterface(REFIID aIid, void** anObject) override;

private:
    void DoClear();

    std::vector<std::unique_ptr<TZ7MacroAttrs>> FList;
};

} // namespace orbis
