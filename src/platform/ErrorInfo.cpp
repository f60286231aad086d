/*
 * Keeps one error object per thread: SetErrorInfo stores it with a reference, GetErrorInfo hands
 * that reference to the caller and empties the slot, and ReturnComError stores a new TErrorInfo.
 */
#include "platform/ErrorInfo.h"

#include "platform/ComPtr.h"
#include "platform/UnknownObject.h"
#include "platform/WideString.h"

namespace
{

// Owns one reference to the object it holds, or is null.
thread_local IErrorInfo* gThreadErrorInfo = nullptr;

class TErrorInfo final : public orbis::TUnknownObject<IErrorInfo>
{
public:
    TErrorInfo(std::string_view aSource, std::string_view aDescription)
        : FSource(aSource), FDescription(aDescription)
    {
    }

    HRESULT ORBIS_STDCALL GetSource(BSTR* aSource) override
    {
        if (!aSource)
            return E_POINTER;
        *aSource = orbis::AllocBStr(FSource);
        return S_OK;
    }
    HRESULT ORBIS_STDCALL GetDescription(BSTR* aDescription) override
    {
        if (!aDescription)
            return E_POINTER;
        *aDescription = orbis::AllocBStr(FDescription);
        return S_OK;
    }

private:
    std::string FSource;
    std::string FDescription;
};

} // namespace

extern "C" HRESULT ORBIS_STDCALL SetErrorInfo(ULONG, IErrorInfo* anInfo)
{
    if (anInfo)
        anInfo->AddRef();
    // The new object is referenced before the old one is released, so storing the object already
    // held does not free it.
    if (gThreadErrorInfo)
        gThreadErrorInfo->Release();
    gThreadErrorInfo = anInfo;
    return S_OK;
}

extern "C" HRESULT ORBIS_STDCALL GetErrorInfo(ULONG, IErrorInfo** anInfo)
{
    if (!anInfo)
        return E_POINTER;
    *anInfo = gThreadErrorInfo;
    // The slot's reference passes to the caller without AddRef, so the caller must release it.
    gThreadErrorInfo = nullptr;
    return *anInfo ? S_OK : S_FALSE;
}

namespace orbis
{

HRESULT ReturnComError(HRESULT aResult, std::string_view aSource, std::string_view aDescription)
{
    TComPtr<IErrorInfo> info(new TErrorInfo(aSource, aDescription));
    // The slot takes its own reference, so the object outlives info's release on return.
    SetErrorInfo(0, info.Get());
    return aResult;
}

} // namespace orbis
