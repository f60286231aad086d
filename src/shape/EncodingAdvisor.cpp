/*
 * Chooses a code page for a shapefile's table from the evidence around it. GatherEncodingEvidence
 * collects the .cpg's first line, the table's language byte and a sample of the text-field values
 * that hold anything outside ASCII. AdviseEncoding then tries each source in a fixed order and
 * returns at the first one that yields a page in the list. Each source that is present but names
 * nothing usable is noted in passedOver, and that note is prefixed to the final reason.
 */
#include "shape/EncodingAdvisor.h"

#include "base/Error.h"
#include "base/MessageFormat.h"
#include "dbf/Dbf.h"
#include "dbf/LangId.h"
#include "platform/CodePages.h"
#include "platform/WideString.h"
#include "shape/CodePageFile.h"
#include "shape/CodePageNames.h"
#include "shape/CompanionFiles.h"
#include "shape/Messages.h"

#include <cstdio>
#include <memory>

namespace orbis
{

namespace
{

// Enough text for the detector to be sure, little enough to read in a blink from any table.
constexpr std::size_t MaxSampleBytes = 64 * 1024;
// Counted in rows read, whether or not a row adds to the sample.
constexpr std::int64_t MaxSampleRows = 5000;

// Below this many letters outside ASCII the detector guesses: two accented letters of a German
// name came back as Hebrew.
constexpr std::size_t MinDetectorBytes = 16;

std::size_t NonAsciiCount(std::string_view aBytes)
{
    std::size_t count = 0;
    for (const char c : aBytes)
        count += static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
    return count;
}

bool HasNonAscii(std::string_view aBytes)
{
    for (const char c : aBytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

std::string HexByte(std::uint8_t aByte)
{
    char text[8];
    // Example: 0x1F is written as "0x1F"; the eight-byte buffer holds those four characters and
    // the terminator.
    std::snprintf(text, sizeof text, "0x%02X", aByte);
    return text;
}

} // namespace

TEncodingAdvice AdviseEncoding(const TEncodingEvidence& anEvidence)
{
    TEncodingAdvice advice;
    std::string passedOver;
    if (anEvidence.CodePageFileText)
    {
        if (const auto codePage = CodePageOfName(*anEvidence.CodePageFileText))
        {
            advice.CodePage = *codePage;
            advice.Source = TAdviceSource::asCodePageFile;
            advice.Reason = FormatMessage(SAdviceFromCodePageFile,
                                          {anEvidence.CodePageFileName, *anEvidence.CodePageFileText});
            return advice;
        }
        passedOver = FormatMessage(SAdviceCodePageFileUnknown,
                                   {anEvidence.CodePageFileName, *anEvidence.CodePageFileText});
    }
    // Reasons are joined with "; ", with the passed-over notes first in the order they were met.
    const auto withPassedOver = [&](std::string aReason)
    { return passedOver.empty() ? aReason : passedOver + "; " + aReason; };

    const bool nonAscii = HasNonAscii(anEvidence.TextSample);
    // Text in a single-byte page almost never forms valid multi-byte UTF-8 sequences, so valid
    // UTF-8 outweighs even a language byte (many writers leave the byte of their own system).
    if (nonAscii && IsValidUtf8(anEvidence.TextSample))
    {
        advice.CodePage = CpUtf8;
        advice.Source = TAdviceSource::asUtf8Content;
        advice.Reason = withPassedOver(SAdviceUtf8Content);
        return advice;
    }
    if (anEvidence.LanguageByte != 0)
    {
        const std::uint32_t codePage = LangIdToCodePage(anEvidence.LanguageByte);
        // A 0 from LangIdToCodePage counts as no page. CodePageCaption returns the bare number
        // only for pages outside the list, so a caption that differs from it means the page is
        // listed.
        if (codePage != 0 && CodePageCaption(codePage) != std::to_string(codePage))
        {
            advice.CodePage = codePage;
            advice.Source = TAdviceSource::asLanguageByte;
            advice.Reason = withPassedOver(FormatMessage(SAdviceLanguageByte, {HexByte(anEvidence.LanguageByte)}));
            return advice;
        }
        passedOver = withPassedOver(FormatMessage(SAdviceLanguageByteUnknown, {HexByte(anEvidence.LanguageByte)}));
    }
    // Plain-ASCII text has a count of 0, so it never reaches the detector and falls to the
    // default.
    if (NonAsciiCount(anEvidence.TextSample) >= MinDetectorBytes)
        if (const auto detected = DetectTextCodePage(anEvidence.TextSample))
        {
            advice.CodePage = *detected;
            advice.Source = TAdviceSource::asDetector;
            advice.Reason = withPassedOver(SAdviceDetector);
            return advice;
        }
    advice.CodePage = 1251;
    advice.Source = TAdviceSource::asDefault;
    // The default reason tells apart a sample with non-ASCII bytes that nothing recognised from
    // one that is plain ASCII or empty.
    advice.Reason = withPassedOver(nonAscii ? SAdviceNoEvidence : SAdviceAsciiOnly);
    return advice;
}

TEncodingEvidence GatherEncodingEvidence(const std::string& aShpFileName)
{
    TEncodingEvidence evidence;
    // This is read outside the try below, so an unreadable .cpg raises to the caller while table
    // failures are swallowed.
    const TCodePageFile codePageFile = ReadCodePageFile(aShpFileName);
    if (codePageFile.Exists)
    {
        evidence.CodePageFileName = ExtractFileName(codePageFile.FileName);
        evidence.CodePageFileText = codePageFile.FirstLine;
    }
    try
    {
        const std::string tableFile = FindCompanionFile(aShpFileName, ".dbf");
        TDbf table;
        table.SetFilePath(ExtractFilePath(tableFile));
        table.SetTableName(ExtractFileName(tableFile));
        table.SetReadOnly(true);
        table.Open();
        // Taken right after opening, so a failure later in the row loop still leaves the language
        // byte in the evidence.
        evidence.LanguageByte = table.DbfFile().HeaderLangId();
        std::vector<int> textFields;
        for (int k = 0; k < table.FieldCount(); ++k)
        {
            const TFieldType kind = table.FieldDefs()[static_cast<std::size_t>(k)].DataType;
            if (kind == TFieldType::ftString || kind == TFieldType::ftFixedChar || kind == TFieldType::ftWideString)
                textFields.push_back(k);
        }
        std::int64_t rows = 0;
        // The limits are checked before each row, so the last row can take the sample somewhat
        // past 64 KB. With no text fields, no row is read.
        for (table.First(); !textFields.empty() && !table.Eof() && rows < MaxSampleRows &&
                            evidence.TextSample.size() < MaxSampleBytes;
             table.Next(), ++rows)
            for (const int field : textFields)
            {
                std::string_view bytes = table.FieldBytes(field);
                // Trailing blanks and NULs pad fixed-width fields; trimming them keeps the padding
                // out of the sample.
                while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0'))
                    bytes.remove_suffix(1);
                // Only values with a byte outside ASCII are kept, each followed by '\n', so the
                // sample holds just the values that can tell code pages apart.
                if (!bytes.empty() && HasNonAscii(bytes))
                {
                    evidence.TextSample.append(bytes);
                    evidence.TextSample += '\n';
                }
            }
    }
    catch (const std::exception&)
    {
        // A table the reader refuses gives no evidence; opening the file for import says why.
    }
    return evidence;
}

TEncodingAdvice AdviseEncodingOfFile(const std::string& aShpFileName)
{
    return AdviseEncoding(GatherEncodingEvidence(aShpFileName));
}

} // namespace orbis
