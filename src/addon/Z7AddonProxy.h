#pragma once

#include "addon/ComObject.h"
#include "hostapi/Z7Services.h"

namespace orbis
{

class TZ7CustomAddon;

/// The COM object through which the host drives an add-on (IUnknown, ISupportErrorInfo, IZ7AddOn,
/// IZ7AddOnEx). Each method forwards to the add-on's operation of the same name; an exception
/// never crosses the boundary: it is reported to the host's error service with the add-on's hint
/// as source and answered with E_FAIL (GetMacroList clears its out list first). Null out
/// pointers answer E_POINTER.
class TZ7AddonProxy final : public TComObject, public ISupportErrorInfo, public IZ7AddOn, public IZ7AddOnEx
{
public:
    /// anAddon: the add-on to forward to; a plain, uncounted reference.
    explicit TZ7AddonProxy(TZ7CustomAddon* anAddon) : FAddon(anAddon) {}

    HRESULT ORBIS_STDCALL QueryInterface(REFIID aIid, void** anObject) override
    {
        return ObjQueryInterface(aIid, anObject);
    }
    ULONG ORBIS_STDCALL AddRef() override { return ObjAddRef(); }
    ULONG ORBIS_STDCALL Release() override { return ObjRelease(); }
    HRESULT ORBIS_STDCALL InterfaceSupportsErrorInfo(REFIID aIid) override
    {
        return ObjInterfaceSupportsErrorInfo(aIid);
    }

    // IZ7AddOn
    HRESULT ORBIS_STDCALL GetAttrs(TZ7AddOnAttrs* anAttrs) override;
    HRESULT ORBIS_STDCALL Initialize(IZ7AddOnManager* aManager) override;
    HRESULT ORBIS_STDCALL Uninitialize() override;
    HRESULT ORBIS_STDCALL GetMacroList(IZ7MacroAttrsList** aList) override;
    HRESULT ORBIS_STDCALL ExecuteMacro(std::int32_t aCommand, const TZ7String* aParams) override;
    HRESULT ORBIS_STDCALL Notify(std::int32_t anAdvise, IZ7ParamsList* aParams) override;
    HRESULT ORBIS_STDCALL GetBitmap(IStream* aStream, std::int32_t aBitmap) override;
    // IZ7AddOnEx
    HRESULT ORBIS_STDCALL ExecuteCommand(std::int32_t aCommand, BSTR aParameters,
                                         IOrbisModuleProcessController* aController,
                                         IOrbisResponseWriter* aResponseWriter) override;
    HRESULT ORBIS_STDCALL GetModuleInterface(REFIID aIid, IUnknown** aModuleInterface) override;

protected:
    bool GetInterface(REFIID aIid, void** anObject) override;

private:
    TZ7CustomAddon& Addon() const;
    template <class TBody> HRESULT Guard(TBody&& aBody) noexcept;

    TZ7CustomAddon* FAddon;
};

} // namespace orbis
