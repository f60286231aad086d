#pragma once

// The functions the module exports with C linkage, as the host looks them up.

#include "platform/Com.h"

#include <cstdint>

#if defined(_WIN32)
#define ORBIS_MODULE_EXPORT __declspec(dllexport)
#else
#define ORBIS_MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C"
{
    /// Writes the host's add-on key of every add-on of the module. anAppKey: 8-bit text in the
    /// system ANSI code page, may be null; anActive: a 32-bit Boolean. S_OK or E_FAIL.
    using TZ7DllRegisterAddOnProc = HRESULT ORBIS_STDCALL (*)(const char* anAppKey, std::int32_t anActive);
    using TDllGetClassObjectProc = HRESULT ORBIS_STDCALL (*)(REFCLSID aClassID, REFIID aIid, void** anObject);
    using TDllCanUnloadNowProc = HRESULT ORBIS_STDCALL (*)();
    using TDllRegisterServerProc = HRESULT ORBIS_STDCALL (*)();
    using TDllUnregisterServerProc = HRESULT ORBIS_STDCALL (*)();
}
