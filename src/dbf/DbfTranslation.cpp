#include "dbf/DbfTranslation.h"

#include "platform/CodePages.h"

#include <algorithm>

namespace orbis
{

std::string_view TranslationModeName(TTranslationMode aMode)
{
    switch (aMode)
    {
    case TTranslationMode::tmNoneAvailable:
        return "tmNoneAvailable";
    case TTranslationMode::tmNoneNeeded:
        return "tmNoneNeeded";
    case TTranslationMode::tmSimple:
        return "tmSimple";
    case TTranslationMode::tmAdvanced:
        return "tmAdvanced";
    }
    return "tmNoneAvailable";
}

std::string TranslateString(std::string_view aBytes, std::uint32_t aSource, std::uint32_t aTarget)
{
    // UTF-8 is refused as a source by the platform's decoding step, so such bytes reach the client
    // unchanged and the client decodes them itself.
    if (aSource == aTarget || aSource == CpUtf8 || aBytes.empty() || !IsCodePageAvailable(aSource) ||
        !IsCodePageAvailable(aTarget))
        return std::string(aBytes);
    return Utf8ToCodePage(CodePageToUtf8(aBytes, aSource), aTarget);
}

TDbfTextDecoder::TDbfTextDecoder(std::uint32_t aUseCodePage, TTranslationMode aMode,
                                 std::uint32_t anAnsiCodePage)
    : FSource(aUseCodePage), FAnsiCodePage(anAnsiCodePage)
{
    // Same rule as TranslateString, decided once: availability probes are too slow per value.
    FConvert = aMode != TTranslationMode::tmNoneNeeded && aUseCodePage != anAnsiCodePage &&
               aUseCodePage != CpUtf8 && IsCodePageAvailable(aUseCodePage) &&
               IsCodePageAvailable(anAnsiCodePage);
    if ((FConvert && !IsSingleByteCodePage(aUseCodePage)) || !IsSingleByteCodePage(anAnsiCodePage))
        return;
    // Both sides map one byte to one character, so the whole conversion is a function of the byte.
    FTableDriven = true;
    for (int byte = 0; byte < 256; ++byte)
    {
        const std::string one(1, static_cast<char>(byte));
        const std::string converted =
            FConvert ? Utf8ToCodePage(CodePageToUtf8(one, aUseCodePage), anAnsiCodePage) : one;
        const std::string text = CodePageToUtf8(converted, anAnsiCodePage);
        TUtf8Char& entry = FTable[static_cast<std::size_t>(byte)];
        entry.Length = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), sizeof entry.Bytes));
        for (std::size_t i = 0; i < entry.Length; ++i)
            entry.Bytes[i] = text[i];
    }
}

void TDbfTextDecoder::Append(std::string& aResult, std::string_view aBytes) const
{
    if (FTableDriven)
    {
        aResult.reserve(aResult.size() + aBytes.size() * 2);
        for (const char byte : aBytes)
        {
            const TUtf8Char& entry = FTable[static_cast<std::uint8_t>(byte)];
            if (entry.Length == 1)
                aResult += entry.Bytes[0];
            else
                aResult.append(entry.Bytes, entry.Length);
        }
        return;
    }
    if (!FConvert)
    {
        aResult += CodePageToUtf8(aBytes, FAnsiCodePage);
        return;
    }
    aResult += CodePageToUtf8(Utf8ToCodePage(CodePageToUtf8(aBytes, FSource), FAnsiCodePage), FAnsiCodePage);
}

} // namespace orbis
