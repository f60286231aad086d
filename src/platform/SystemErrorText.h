#pragma once

#include <string>

namespace orbis
{

/// The system's reason for a failed call, in Russian like every text the user reads, as the
/// system's own message would read on a Russian-language system; an unusual code gives its number.
std::string SystemErrorText(int anErrorCode);

} // namespace orbis
