/*
 * Implements the proxy's COM methods. Each method checks its out pointer, then runs its body
 * through Guard. Guard calls ComGuard, which catches any exception and passes its text to
 * ReportErrorToHost, with the add-on's hint as source. Addon() raises when the add-on link is
 * null, so a call on a proxy whose add-on is gone becomes a reported failure and not a null
 * dereference.
 */
#include "addon/Z7AddonProxy.h"

#include "addon/Z7CustomAddon.h"
#include "addon/Z7ErrorService.h"
#include "base/Error.h"
#include "platform/CodePages.h"
#include "platform/ComGuard.h"

namespace orbis
{

bool TZ7AddonProxy::GetInterface(REFIID aIid, void** anObject)
{
    // IUnknown maps to the IZ7AddOn base, so an identity query gives that pointer every time.
    if (aIid == IUnknown::Iid || aIid == IZ7AddOn::Iid)
        *anObject = static_cast<IZ7AddOn*>(this);
    else if (aIid == IZ7AddOnEx::Iid)
        *anObject = static_cast<IZ7AddOnEx*>(this);
    else if (aIid == ISupportErrorInfo::Iid)
        *anObject = static_cast<ISupportErrorInfo*>(this);
    else
        return false;
    return true;
}

TZ7CustomAddon& TZ7AddonProxy::Addon() const
{
    // Raising here, instead of returning null, lets Guard turn a missing add-on into a reported
    // failure.
    if (!FAddon)
        throw EError("The add-on of this object no longer exists");
    return *FAddon;
}

template <class TBody> HRESULT TZ7AddonProxy::Guard(TBody&& aBody) noexcept
{
    // The source is filled inside the guarded body, so it stays empty when the add-on is gone
    // before the call.
    std::string source;
    return ComGuard(
        [&]
        {
            if (FAddon)
                source = AnsiToUtf8(FAddon->Attrs().Hint.Bytes());
            return aBody();
        },
        [&](const TComFailure& aFailure) { return ReportErrorToHost(source, aFailure.Text); });
}

HRESULT TZ7AddonProxy::GetAttrs(TZ7AddOnAttrs* anAttrs)
{
    // The pointer is checked outside Guard, so a null pointer answers E_POINTER with no error
    // reported to the host.
    if (!anAttrs)
        return E_POINTER;
    return Guard(
        [&]
        {
            Addon().GetAttrs(*anAttrs);
            return S_OK;
        });
}

HRESULT TZ7AddonProxy::Initialize(IZ7AddOnManager* aManager)
{
    return Guard(
        [&]
        {
            Addon().Initialize(aManager);
            return S_OK;
        });
}

HRESULT TZ7AddonProxy::Uninitialize()
{
    return Guard(
        [&]
        {
            Addon().Uninitialize();
            return S_OK;
        });
}

HRESULT TZ7AddonProxy::GetMacroList(IZ7MacroAttrsList** aList)
{
    if (!aList)
        return E_POINTER;
    *aList = nullptr;
    // The list was cleared before the guarded call, so a failing add-on leaves the host a null
    // list.
    return Guard(
        [&]
        {
            *aList = Addon().GetMacroList().Detach();
            return S_OK;
        });
}

HRESULT TZ7AddonProxy::ExecuteMacro(std::int32_t aCommand, const TZ7String* aParams)
{
    return Guard(
        [&]
        {
            // A null parameter pointer becomes an empty TZ7String, so the add-on always receives a
            // valid reference.
            Addon().ExecuteMacro(aCommand, aParams ? *aParams : TZ7String());
            return S_OK;
        });
}

HRESULT TZ7AddonProxy::Notify(std::int32_t anAdvise, IZ7ParamsList* aParams)
{
    return Guard(
        [&]
        {
            Addon().Notify(anAdvise, aParams);
            return S_OK;
        });
}

HRESULT TZ7AddonProxy::GetBitmap(IStream* aStream, std::int32_t aBitmap)
{
    // An add-on with no bitmap answers false, which becomes S_FALSE and is not reported as an
    // error.
    return Guard([&] { return Addon().GetBitmap(aStream, aBitmap) ? S_OK : S_FALSE; });
}

HRESULT TZ7AddonProxy::ExecuteCommand(std::int32_t aCommand, BSTR aParameters,
                                      IOrbisModuleProcessController* aController,
                                      IOrbisResponseWriter* aResponseWriter)
{
    return Guard(
        [&]
        {
            Addon().ExecuteCommand(aCommand, aParameters, aController, aResponseWriter);
            return S_OK;
        });
}

HRESULT TZ7AddonProxy::GetModuleInterface(REFIID aIid, IUnknown** aModuleInterface)
{
    if (!aModuleInterface)
        return E_POINTER;
    *aModuleInterface = nullptr;
    // Guarded like the other methods: an exception must not cross the module boundary.
    return Guard(
        [&]
        {
            TComPtr<IUnknown> moduleInterface;
            // A refusal is a plain return rather than an exception, so it gives E_NOINTERFACE
            // without an error report.
            if (!Addon().GetModuleInterface(aIid, moduleInterface))
                return E_NOINTERFACE;
            *aModuleInterface = moduleInterface.Detach();
            // Ownership of the reference is handed to the caller only on success, through Detach.
            return S_OK;
        });
}

} // namespace orbis
