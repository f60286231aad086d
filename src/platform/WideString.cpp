/*
 * Converts between UTF-8 and UTF-16 and builds BSTRs from either. DecodeUtf8At reads one sequence
 * and replaces each error with U+FFFD. DecodeUtf8Into runs it over a whole text into a buffer
 * allocated beforehand, and both Utf8ToUtf16 and the UTF-8 TBStr constructor rely on this.
 * Utf16ToUtf8 rebuilds code points and encodes them with AppendUtf8. IsValidUtf8 checks separately
 * and more strictly: it rejects at the first fault instead of replacing it.
 */
#include "platform/WideString.h"

#include "platform/BStrBlock.h"

#include <new>
#include <stdexcept>

namespace orbis
{

namespace
{

constexpr char32_t ReplacementCharacter = 0xFFFD;

void AppendUtf8(std::string& aResult, char32_t aCode)
{
    // One to four bytes by range; U+00E9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
    if (aCode < 0x80)
        aResult += static_cast<char>(aCode);
    else if (aCode < 0x800)
    {
        aResult += static_cast<char>(0xC0 | (aCode >> 6));
        aResult += static_cast<char>(0x80 | (aCode & 0x3F));
    }
    else if (aCode < 0x10000)
    {
        aResult += static_cast<char>(0xE0 | (aCode >> 12));
        aResult += static_cast<char>(0x80 | ((aCode >> 6) & 0x3F));
        aResult += static_cast<char>(0x80 | (aCode & 0x3F));
    }
    else
    {
        aResult += static_cast<char>(0xF0 | (aCode >> 18));
        aResult += static_cast<char>(0x80 | ((aCode >> 12) & 0x3F));
        aResult += static_cast<char>(0x80 | ((aCode >> 6) & 0x3F));
        aResult += static_cast<char>(0x80 | (aCode & 0x3F));
    }
}

/// Decodes one UTF-8 sequence at aPos; an invalid or truncated one consumes one byte and gives U+FFFD.
char32_t DecodeUtf8At(std::string_view aText, std::size_t& aPos)
{
    // The caller guarantees aPos < aText.size().
    const auto lead = static_cast<std::uint8_t>(aText[aPos]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead < 0x80)
    {
        ++aPos;
        return lead;
    }
    // A stray continuation byte (0x80 to 0xBF) or a lead byte of 0xF8 or more falls through to the
    // replacement branch.
    if ((lead & 0xE0) == 0xC0)
        length = 2, code = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, code = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, code = lead & 0x07, minimum = 0x10000;
    else
    {
        ++aPos;
        return ReplacementCharacter;
    }
    if (aPos + length > aText.size())
    {
        ++aPos;
        return ReplacementCharacter;
    }
    for (std::size_t i = 1; i < length; ++i)
    {
        const auto next = static_cast<std::uint8_t>(aText[aPos + i]);
        // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh;
        // "\xC3A" gives U+FFFD and then 'A'.
        if ((next & 0xC0) != 0x80)
        {
            ++aPos;
            return ReplacementCharacter;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum of 0x80), surrogates, and
    // values above U+10FFFF.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    {
        ++aPos;
        return ReplacementCharacter;
    }
    aPos += length;
    return code;
}

} // namespace

namespace
{

/// Decodes aText into aTarget, which has room for aText.size() units (UTF-16 never needs more
/// units than UTF-8 has bytes); answers the units written. ASCII, the bulk of attribute text,
/// is copied without the decoder.
std::size_t DecodeUtf8Into(std::string_view aText, char16_t* aTarget)
{
    std::size_t length = 0;
    for (std::size_t pos = 0; pos < aText.size();)
    {
        const auto byte = static_cast<std::uint8_t>(aText[pos]);
        if (byte < 0x80)
        {
            aTarget[length++] = byte;
            ++pos;
            continue;
        }
        const char32_t code = DecodeUtf8At(aText, pos);
        // The buffer bound holds because a four-byte sequence writes two units and an invalid byte
        // writes one.
        if (code < 0x10000)
            aTarget[length++] = static_cast<char16_t>(code);
        else
        {
            aTarget[length++] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            aTarget[length++] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return length;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view aText)
{
    // Sized at one unit per byte, the upper bound, then shrunk to the units actually written.
    std::u16string result(aText.size(), u'\0');
    result.resize(DecodeUtf8Into(aText, result.data()));
    return result;
}

std::string Utf16ToUtf8(std::u16string_view aText)
{
    std::string result;
    result.reserve(aText.size());
    for (std::size_t i = 0; i < aText.size(); ++i)
    {
        char32_t code = aText[i];
        // A pair needs a high surrogate followed directly by a low one; a lone surrogate of either
        // kind becomes U+FFFD.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < aText.size() && aText[i + 1] >= 0xDC00 &&
            aText[i + 1] <= 0xDFFF)
        {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (aText[i + 1] - 0xDC00u);
            ++i;
        }
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = ReplacementCharacter;
        AppendUtf8(result, code);
    }
    return result;
}

TBStr::TBStr(std::string_view aUtf8)
{
    // Decoded straight into the string: each attribute text of an import passes here. The block
    // may be longer than the text; the length prefix and terminator say where it ends.
    if (aUtf8.size() > 0x7FFFFFFE / sizeof(OLECHAR))
        throw std::length_error("text too long for a BSTR");
    FText = AllocBStrBlock(static_cast<std::uint32_t>(aUtf8.size()));
    if (!FText)
        throw std::bad_alloc();
    const auto length = static_cast<std::uint32_t>(DecodeUtf8Into(aUtf8, FText));
    // The shortened block replaces FText, and a null result raises bad_alloc just as a failed
    // allocation does.
    FText = CutBStrBlock(FText, length);
    if (!FText)
        throw std::bad_alloc();
}

TBStr::TBStr(std::u16string_view aText)
    : FText(SysAllocStringLen(aText.data(), static_cast<std::uint32_t>(aText.size())))
{
}

// Copying a null BSTR gives null, not an empty string.
TBStr::TBStr(const TBStr& anOther)
    : FText(anOther.FText ? SysAllocStringLen(anOther.FText, SysStringLen(anOther.FText)) : nullptr)
{
}

bool IsValidUtf8(std::string_view aBytes)
{
    std::size_t i = 0;
    while (i < aBytes.size())
    {
        const auto lead = static_cast<unsigned char>(aBytes[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // Lead bytes C0, C1 and F5 to FF are rejected outright, which also excludes every two-byte
        // overlong form.
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, code = lead & 0x1Fu;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, code = lead & 0x0Fu;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, code = lead & 0x07u;
        else
            return false;
        if (i + length > aBytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(aBytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // E0 80 80 (code 0) and ED A0 80 (D800) fail here, and so does F4 90 80 80, which decodes
        // to 0x110000.
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

} // namespace orbis
