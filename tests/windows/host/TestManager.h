#pragma once

#include "TestServices.h"

namespace orbis::wintest
{

/// The add-on manager a test host hands to Initialize: the fake manager's services (error
/// reports, windows, preferences...), the in-memory host as the automation root and the scene's
/// project services.
class TTestManager final : public fake::TCounted, public IZ7AddOnManager
{
public:
    HRESULT ORBIS_STDCALL QueryInterface(REFIID aIid, void** anObject) override
    {
        if (!anObject)
            return E_POINTER;
        *anObject = nullptr;
        if (aIid == IUnknown::Iid || aIid == IZ7AddOnManager::Iid)
        {
            *anObject = static_cast<IZ7AddOnManager*>(this);
            DoAddRef();
            return S_OK;
        }
        if (aIid == IOrbisApplication::Iid)
            return Scene.Host.Application()->QueryInterface(aIid, anObject);
        if (aIid == IZ7MapProject::Iid || aIid == IZ7GISDatabase::Iid)
            return Scene.Services->QueryInterface(aIid, anObject);
        return Fake.QueryInterface(aIid, anObject);
    }
    ULONG ORBIS_STDCALL AddRef() override { return DoAddRef(); }
    ULONG ORBIS_STDCALL Release() override { return DoRelease(); }
    HRESULT ORBIS_STDCALL GetMainWindow(HWND* aWindow) override
    {
        *aWindow = 0;
        return S_OK;
    }
    HRESULT ORBIS_STDCALL GetApplicationWindow(HWND* aWindow) override
    {
        *aWindow = 0;
        return S_OK;
    }

    TTestScene Scene;
    fake::TManager Fake;
};

} // namespace orbis::wintest
