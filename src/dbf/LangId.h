#pragma once

#include <cstdint>

namespace orbis
{

/// Code page of a dBASE language driver ID (header byte 29); 0 when the ID has no entry, ID 0
/// included.
std::uint32_t LangIdToCodePage(std::uint8_t aLangId);

/// The language driver ID a new table gets for a code page: the Windows ID of that code page where
/// there is one (1251 -> 0xC9, 1252 -> 0x57), else the first ID of the code page, else 0.
std::uint8_t LangIdForCodePage(std::uint32_t aCodePage);

} // namespace orbis
