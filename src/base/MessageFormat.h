#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace orbis
{

/// Fills a product text: each %s or %d takes the next argument, %% is a percent sign. Every text
/// users read is written with these placeholders, so one formatter fills them all; integers are
/// passed as their decimal text (std::to_string). Missing arguments leave the place empty.
std::string FormatMessage(std::string_view aFormat, std::initializer_list<std::string_view> anArgs);

} // namespace orbis
