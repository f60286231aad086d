#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbis
{

/// Where the advised code page comes from, strongest evidence first.
enum class TAdviceSource : int
{
    asCodePageFile = 0, ///< the .cpg names it
    asUtf8Content = 1,  ///< the text fields are valid UTF-8 with non-ASCII characters
    asLanguageByte = 2, ///< the table's language driver byte (header byte 29)
    asDetector = 3,     ///< the character statistics of the text fields
    asDefault = 4,      ///< no evidence: Windows 1251, the wizard's first choice
};

/// What is known about a table's encoding before choosing one.
struct TEncodingEvidence
{
    std::string CodePageFileName;                  ///< the .cpg's name without folder, when there is one
    std::optional<std::string> CodePageFileText;   ///< its first line, when there is one
    std::uint8_t LanguageByte = 0;                 ///< header byte 29 of the table
    std::string TextSample;                        ///< raw bytes of text fields, values joined by '\n'
};

/// The advisor's answer: a code page of CodePageChoices() and the reason in the user's words.
struct TEncodingAdvice
{
    std::uint32_t CodePage = 1251;
    TAdviceSource Source = TAdviceSource::asDefault;
    std::string Reason;
};

/// Chooses the code page from the evidence, in this order: a .cpg naming a code page in any
/// common spelling; text that is valid UTF-8 and not plain ASCII; a language byte with a code
/// page of the list; the character detector's answer on the text (when it holds at least 16
/// bytes outside ASCII, since it guesses on less); otherwise Windows 1251. A .cpg
/// or language byte that names nothing usable is mentioned in the reason and passed over.
TEncodingAdvice AdviseEncoding(const TEncodingEvidence& anEvidence);

/// The code page a character detector (uchardet) sees in raw text, or nothing for plain ASCII,
/// an empty text or an answer outside the list.
std::optional<std::uint32_t> DetectTextCodePage(std::string_view aBytes);

/// Reads the evidence of a shapefile: its .cpg, its table's language byte and the raw text of the
/// character fields of its first rows (up to a few thousand rows or 64 KB). The table is opened
/// read-only. A table that cannot be read gives no language byte and no text; never throws for
/// a damaged table (a .cpg that exists but cannot be read raises, as ReadCodePageFile does).
TEncodingEvidence GatherEncodingEvidence(const std::string& aShpFileName);

/// AdviseEncoding of GatherEncodingEvidence.
TEncodingAdvice AdviseEncodingOfFile(const std::string& aShpFileName);

} // namespace orbis
