#pragma once

#include <cstdint>
#include <string>

namespace orbis
{

/// This machine's name, as the import journal records who ran an import.
std::string MachineName();

/// Whether process aProcess of machine aMachine may still run: true for another machine (it
/// cannot be checked from here) and for a live process of this one.
bool ProcessMayRun(const std::string& aMachine, std::int64_t aProcess);

} // namespace orbis
