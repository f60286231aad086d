#pragma once

#include "shape/Encoding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbis
{

/// One code page a user can choose for a shapefile's table.
struct TCodePageChoice
{
    std::uint32_t CodePage = 0;
    const char* Caption = "";
};

/// The code pages the wizard's list and the command line offer, in the list's order: Windows 1251,
/// MS DOS 866 and UTF 8 first (the original three, items 0 to 2), then the Windows pages 874 and
/// 1250 to 1258, the DOS pages, KOI8-R and KOI8-U, ISO-8859-1 to 16, and the East Asian
/// multi-byte pages 932, 936, 949, 950.
const std::vector<TCodePageChoice>& CodePageChoices();

/// The list's caption of a code page ("Windows 1252 (западноевропейская)"); "<n>" for a code page
/// that is not in the list.
std::string CodePageCaption(std::uint32_t aCodePage);

/// The original choice a code page stands for (1251, 866, 65001), or nothing.
std::optional<TEncoding> EncodingOfCodePage(std::uint32_t aCodePage);

/// The working code page to hand the table reader for a chosen code page: the chosen one for the
/// original three, the ANSI code page for any other, so that the reader passes the bytes through
/// unchanged and DecodeTableText can decode them straight to Unicode.
std::uint32_t TableReaderCodePage(std::uint32_t aCodePage);
/// A character value as the table reader gave it (with TableReaderCodePage) turned into the text
/// of the chosen code page: UTF-8 bytes read back from the ANSI text for 65001 (an invalid
/// sequence becomes U+FFFD), the bytes decoded directly for pages beyond the original three,
/// the text unchanged for 1251 and 866.
std::string DecodeTableText(const std::string& aReaderText, std::uint32_t aCodePage);

/// The code page a name stands for, in the spellings .cpg files and users write: "1251",
/// "CP1251", "ANSI 1251", "windows-1251", "cp866", "IBM866", "UTF8", "UTF-8", "KOI8-R",
/// "ISO-8859-1", "8859_5", "latin1", "GBK", "GB2312", "Big5", "Shift_JIS", "EUC-KR"... Case,
/// surrounding blanks and the separators '-', '_', ' ' and '.' do not matter. Only code pages of
/// the list are answered; any other text gives nothing.
std::optional<std::uint32_t> CodePageOfName(std::string_view aName);

} // namespace orbis
