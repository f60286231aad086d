#pragma once

#include "platform/Com.h"

#include <string>
#include <string_view>

// The per-thread error object of automation calls. A callee that fails leaves one here; the
// caller's OleCheck takes it and raises with its text. It lives in a shared library of its own
// so that the host and every loaded module see the same slot.

/// Replaces the thread's error object (adds a reference; null clears it).
extern "C" HRESULT ORBIS_STDCALL SetErrorInfo(ULONG aReserved, IErrorInfo* anInfo);
/// Hands the thread's error object to the caller and clears the slot; S_FALSE when there is none.
extern "C" HRESULT ORBIS_STDCALL GetErrorInfo(ULONG aReserved, IErrorInfo** anInfo);

namespace orbis
{

/// Leaves an error object with this source and description (UTF-8) and returns aResult,
/// so a callee can write `return ReturnComError(E_FAIL, "Orbis", e.what());`.
HRESULT ReturnComError(HRESULT aResult, std::string_view aSource, std::string_view aDescription);

} // namespace orbis
