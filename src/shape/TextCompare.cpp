/*
 * Compares texts without regard to case by decoding both to UTF-16 and folding one UTF-16 unit at
 * a time.
 */
#include "shape/TextCompare.h"

#include "platform/WideString.h"

namespace orbis
{

namespace
{

char16_t FoldCase(char16_t aChar)
{
    if (aChar >= u'A' && aChar <= u'Z')
        return static_cast<char16_t>(aChar + 0x20);
    if (aChar >= 0x00C0 && aChar <= 0x00DE && aChar != 0x00D7)
        return static_cast<char16_t>(aChar + 0x20);
    // These are the Cyrillic capitals: U+0410 becomes U+0430, and the block below, U+0400 to
    // U+040F, lies 0x50 under its lowercase.
    if (aChar >= 0x0410 && aChar <= 0x042F)
        return static_cast<char16_t>(aChar + 0x20);
    if (aChar >= 0x0400 && aChar <= 0x040F)
        return static_cast<char16_t>(aChar + 0x50);
    return aChar;
}

} // namespace

bool SameTextIgnoringCase(std::string_view aLeft, std::string_view aRight)
{
    // Equal bytes match at once, invalid UTF-8 included.
    if (aLeft == aRight)
        return true;
    const std::u16string left = Utf8ToUtf16(aLeft);
    const std::u16string right = Utf8ToUtf16(aRight);
    // Folding never changes length, so texts of unequal length can never match.
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (FoldCase(left[i]) != FoldCase(right[i]))
            return false;
    // Two different byte strings that decode alike (both invalid UTF-8) are different texts.
    return Utf16ToUtf8(left) == aLeft && Utf16ToUtf8(right) == aRight;
}

} // namespace orbis
