/*
 * Holds the list of code pages a user can pick and maps between their numbers, their captions, the
 * three TEncoding values and the many names code pages are written by. CodePageOfName folds a name
 * to upper case without separators and tries a table of named encodings, then the ISO 8859 forms.
 * Failing those, it strips one vendor prefix and accepts the remaining number only when it is in
 * the list. TableReaderCodePage and DecodeTableText work as a pair: the reader gets the ANSI page
 * for any page beyond the first three, and the decoder turns that text back into the file's bytes
 * before decoding.
 */
#include "shape/CodePageNames.h"

#include "platform/CodePages.h"
#include "platform/WideString.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace orbis
{

namespace
{

// The order is the list's order; the first three entries are the three TEncoding values in
// enumeration order.
const std::vector<TCodePageChoice> Choices = {
    {1251, "Windows 1251"},
    {866, "MS DOS 866"},
    {CpUtf8, "UTF 8"},
    {1250, "Windows 1250 (центральноевропейская)"},
    {1252, "Windows 1252 (западноевропейская)"},
    {1253, "Windows 1253 (греческая)"},
    {1254, "Windows 1254 (турецкая)"},
    {1255, "Windows 1255 (иврит)"},
    {1256, "Windows 1256 (арабская)"},
    {1257, "Windows 1257 (балтийская)"},
    {1258, "Windows 1258 (вьетнамская)"},
    {874, "Windows 874 (тайская)"},
    {20866, "KOI8-R"},
    {21866, "KOI8-U"},
    {437, "MS DOS 437 (США)"},
    {737, "MS DOS 737 (греческая)"},
    {775, "MS DOS 775 (балтийская)"},
    {850, "MS DOS 850 (западноевропейская)"},
    {852, "MS DOS 852 (центральноевропейская)"},
    {855, "MS DOS 855 (кириллица)"},
    {857, "MS DOS 857 (турецкая)"},
    {860, "MS DOS 860 (португальская)"},
    {861, "MS DOS 861 (исландская)"},
    {862, "MS DOS 862 (иврит)"},
    {863, "MS DOS 863 (канадская французская)"},
    {864, "MS DOS 864 (арабская)"},
    {865, "MS DOS 865 (скандинавская)"},
    {869, "MS DOS 869 (греческая)"},
    {28591, "ISO 8859-1 (Latin-1)"},
    {28592, "ISO 8859-2 (Latin-2)"},
    {28593, "ISO 8859-3 (Latin-3)"},
    {28594, "ISO 8859-4 (Latin-4)"},
    {28595, "ISO 8859-5 (кириллица)"},
    {28596, "ISO 8859-6 (арабская)"},
    {28597, "ISO 8859-7 (греческая)"},
    {28598, "ISO 8859-8 (иврит)"},
    {28599, "ISO 8859-9 (турецкая)"},
    {28600, "ISO 8859-10 (Latin-6)"},
    {28601, "ISO 8859-11 (тайская)"},
    {28603, "ISO 8859-13 (Latin-7)"},
    {28604, "ISO 8859-14 (Latin-8)"},
    {28605, "ISO 8859-15 (Latin-9)"},
    {28606, "ISO 8859-16 (Latin-10)"},
    {932, "Windows 932 (японская, Shift-JIS)"},
    {936, "Windows 936 (китайская, GBK)"},
    {949, "Windows 949 (корейская)"},
    {950, "Windows 950 (китайская, Big5)"},
};

bool InList(std::uint32_t aCodePage)
{
    // A linear search. Its result is what limits CodePageOfName's numeric answers to the list.
    return std::any_of(Choices.begin(), Choices.end(),
                       [aCodePage](const TCodePageChoice& aChoice) { return aChoice.CodePage == aCodePage; });
}

/// Upper case without blanks and the separators spellings differ in.
std::string Folded(std::string_view aName)
{
    std::string result;
    for (const char c : aName)
    {
        if (c == '-' || c == '_' || c == '.' || std::isspace(static_cast<unsigned char>(c)))
            continue;
        result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}

std::optional<std::uint32_t> Number(std::string_view aDigits)
{
    // More than five digits is refused before the loop, so the value, at most 99999, cannot
    // overflow.
    if (aDigits.empty() || aDigits.size() > 5)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : aDigits)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

bool StartsWith(std::string_view aText, std::string_view aPrefix)
{
    return aText.substr(0, aPrefix.size()) == aPrefix;
}

} // namespace

const std::vector<TCodePageChoice>& CodePageChoices()
{
    return Choices;
}

std::string CodePageCaption(std::uint32_t aCodePage)
{
    for (const TCodePageChoice& choice : Choices)
        if (choice.CodePage == aCodePage)
            return choice.Caption;
    // A page outside the list comes back as its decimal number, which AdviseEncoding relies on to
    // tell list members apart.
    return std::to_string(aCodePage);
}

std::optional<TEncoding> EncodingOfCodePage(std::uint32_t aCodePage)
{
    switch (aCodePage)
    {
    case 1251:
        return TEncoding::enWindows1251;
    case 866:
        return TEncoding::enMsDos866;
    case CpUtf8:
        return TEncoding::enUtf8;
    default:
        return std::nullopt;
    }
}

std::uint32_t TableReaderCodePage(std::uint32_t aCodePage)
{
    // Example: 1252 is not one of the three, so the reader is handed GetAnsiCodePage() instead.
    return EncodingOfCodePage(aCodePage) ? aCodePage : GetAnsiCodePage();
}

std::string DecodeTableText(const std::string& aReaderText, std::uint32_t aCodePage)
{
    if (aCodePage == 1251 || aCodePage == 866)
        return aReaderText;
    if (aCodePage == CpUtf8)
        return Utf16ToUtf8(Utf8ToUtf16(Utf8ToAnsi(aReaderText)));
    // For any other page the reader had the ANSI page, so Utf8ToAnsi gives back the bytes of the
    // file, which CodePageToUtf8 decodes with the chosen page.
    return CodePageToUtf8(Utf8ToAnsi(aReaderText), aCodePage);
}

std::optional<std::uint32_t> CodePageOfName(std::string_view aName)
{
    static const std::map<std::string, std::uint32_t, std::less<>> named = {
        {"UTF8", CpUtf8},     {"KOI8R", 20866},      {"KOI8U", 21866},    {"LATIN1", 28591},
        {"LATIN2", 28592},    {"LATIN9", 28605},     {"GBK", 936},        {"GB2312", 936},
        {"EUCCN", 936},       {"BIG5", 950},         {"SHIFTJIS", 932},   {"SJIS", 932},
        {"WINDOWS31J", 932},  {"EUCKR", 949},        {"UHC", 949},        {"KSC5601", 949},
        {"CYRILLIC", 28595},  {"TIS620", 874},       {"THAI", 874},
    };
    // Example: "windows-1251" folds to "WINDOWS1251", misses the table, has "WINDOWS" stripped
    // below and gives 1251.
    std::string text = Folded(aName);
    if (const auto found = named.find(text); found != named.end())
        return found->second;
    // "ISO-8859-5", "ISO8859_5", ESRI's "8859_5" and Windows' own 28595.
    for (const std::string_view prefix : {"ISO8859", "8859"})
        if (StartsWith(text, prefix))
        {
            const auto part = Number(std::string_view(text).substr(prefix.size()));
            // Example: "ISO-8859-5" folds to "ISO88595", leaving "5", so 28590 + 5 = 28595. A
            // prefix match with a missing or out-of-range part ends the search with nothing.
            if (part && *part >= 1 && *part <= 16 && *part != 12)
                return 28590 + *part;
            return std::nullopt;
        }
    // Only the first matching prefix is stripped, so each longer prefix comes before its own
    // beginning: "MSDOS" before "DOS" and "MS", and "WINDOWS" before "WIN". Example: "IBM866"
    // gives 866.
    for (const std::string_view prefix : {"WINDOWS", "ANSI", "MSDOS", "DOS", "OEM", "IBM", "WIN", "CP", "MS"})
        if (StartsWith(text, prefix))
        {
            text.erase(0, prefix.size());
            break;
        }
    const auto number = Number(text);
    if (number && InList(*number))
        return *number;
    return std::nullopt;
}

} // namespace orbis
