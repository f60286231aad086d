#pragma once

#include <string>
#include <string_view>

namespace orbis
{

/// Whether two UTF-8 texts are equal without regard to the case of ASCII, Latin-1 and Cyrillic
/// letters, the alphabets of the names this product meets (field and file names). Invalid UTF-8
/// compares byte by byte.
bool SameTextIgnoringCase(std::string_view aLeft, std::string_view aRight);

} // namespace orbis
