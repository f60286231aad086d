#pragma once

#include <string>
#include <string_view>

namespace orbis
{

/// Whether two UTF-8 texts are equal without regard to the case of ASCII, Latin-1 and Cyrillic
/// letters, the alphabets of the names this product meets (field and file names). Invalid UTF-8
/// compares byte by byte.
bool SameTextIgnoringCase(std::string_view aLeft, std::string_view aRight);

/// printf-style filling of a product text: %d takes the next integer argument, %s the next text
/// argument, %% a percent sign. Arguments are given as texts; integers via std::to_string.
std::string FormatMessage(std::string_view aFormat, std::initializer_list<std::string> anArgs);

} // namespace orbis
