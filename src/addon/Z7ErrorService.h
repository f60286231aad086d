#pragma once

#include "hostapi/Z7Services.h"
#include "platform/ComPtr.h"

#include <string>
#include <string_view>

// The host's error-information service as the module holds it: one reference per module, taken
// by the add-on's Initialize and released by Uninitialize. Failing host service calls read their
// error text from it, and exceptions caught at the module boundary are reported to it.

namespace orbis
{

void SetHostErrorService(TComPtr<IZ7ErrorInfo> aService);
const TComPtr<IZ7ErrorInfo>& HostErrorService();

/// The host's text of its last error: "message. [source]" converted from the system ANSI code
/// page; empty when no service is connected or GetError itself fails. Never throws.
std::string HostErrorText() noexcept;

/// Reports an error to the host: both texts (UTF-8) are converted to the system ANSI code page
/// and cut to 255 bytes, then handed to SetError (its result is ignored) when a service is
/// connected. Returns E_FAIL for the caller to answer. Never throws.
HRESULT ReportErrorToHost(std::string_view aSource, std::string_view aMessage) noexcept;

/// The failure check of every host service call: a failing result raises EHResultError with the
/// host's error text; any other result is returned.
HRESULT Z7Check(HRESULT aResult);

} // namespace orbis
