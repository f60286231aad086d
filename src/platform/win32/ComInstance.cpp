#include "platform/ComRuntime.h"

// The system's functions, declared with the boundary's own types (the layouts are the
// system's), since its headers cannot meet platform/Com.h in one file.
extern "C"
{
    HRESULT ORBIS_STDCALL CoInitializeEx(void* aReserved, ULONG aModel);
    void ORBIS_STDCALL CoUninitialize();
    HRESULT ORBIS_STDCALL CoCreateInstance(REFCLSID aClassID, IUnknown* anOuter, ULONG aContext, REFIID anIid,
                                           void** anObject);
}

namespace orbis
{

namespace
{

constexpr ULONG CoinitApartmentThreaded = 0x2;
constexpr ULONG ClsctxInprocServer = 0x1;

} // namespace

TComApartment::TComApartment() : FResult(CoInitializeEx(nullptr, CoinitApartmentThreaded)) {}

TComApartment::~TComApartment()
{
    if (SUCCEEDED(FResult))
        CoUninitialize();
}

HRESULT CreateInProcInstance(REFCLSID aClassID, REFIID anIid, void** anObject)
{
    return CoCreateInstance(aClassID, nullptr, ClsctxInprocServer, anIid, anObject);
}

} // namespace orbis
