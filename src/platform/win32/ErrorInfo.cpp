#include "platform/ErrorInfo.h"

#include "platform/ComPtr.h"
#include "platform/WideString.h"

// The thread's error object is the system's (SetErrorInfo and GetErrorInfo of the automation
// library); a failing callee leaves one made by the system's CreateErrorInfo.

// Not in an anonymous namespace: the compiler would take an interface of internal linkage that
// nothing here implements for one no object can have, and drop the calls.
struct ICreateErrorInfo : IUnknown
{
    virtual HRESULT ORBIS_STDCALL SetGUID(REFIID aGuid) = 0;
    virtual HRESULT ORBIS_STDCALL SetSource(OLECHAR* aSource) = 0;
    virtual HRESULT ORBIS_STDCALL SetDescription(OLECHAR* aDescription) = 0;
    virtual HRESULT ORBIS_STDCALL SetHelpFile(OLECHAR* aHelpFile) = 0;
    virtual HRESULT ORBIS_STDCALL SetHelpContext(ULONG aHelpContext) = 0;

protected:
    ~ICreateErrorInfo() = default;
};

extern "C" HRESULT ORBIS_STDCALL CreateErrorInfo(ICreateErrorInfo** anInfo);

namespace orbis
{

HRESULT ReturnComError(HRESULT aResult, std::string_view aSource, std::string_view aDescription)
{
    TComPtr<ICreateErrorInfo> creator;
    if (FAILED(CreateErrorInfo(creator.Out())) || !creator)
        return aResult;
    TBStr source(aSource);
    TBStr description(aDescription);
    creator->SetGUID(GUID_NULL);
    creator->SetSource(source.Get());
    creator->SetDescription(description.Get());
    TComPtr<IErrorInfo> info;
    if (SUCCEEDED(creator->QueryInterface(IErrorInfo::Iid, info.OutVoid())) && info)
        SetErrorInfo(0, info.Get());
    return aResult;
}

} // namespace orbis
