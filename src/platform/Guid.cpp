/*
 * Converts GUIDs to and from the 38-character braced text form. Formatting prints Data1, Data2 and
 * Data3 as whole numbers and Data4 byte by byte in uppercase hex. Parsing accepts hex digits of
 * either case and fills the same fields from the text in reading order.
 */
#include "platform/Com.h"

#include <cstdio>

std::string GuidToString(const GUID& aGuid)
{
    // 38 characters plus the terminating zero.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(aGuid.Data1), aGuid.Data2, aGuid.Data3, aGuid.Data4[0], aGuid.Data4[1],
                  aGuid.Data4[2], aGuid.Data4[3], aGuid.Data4[4], aGuid.Data4[5], aGuid.Data4[6], aGuid.Data4[7]);
    return text;
}

namespace
{

int HexValue(char aChar)
{
    if (aChar >= '0' && aChar <= '9')
        return aChar - '0';
    if (aChar >= 'A' && aChar <= 'F')
        return aChar - 'A' + 10;
    if (aChar >= 'a' && aChar <= 'f')
        return aChar - 'a' + 10;
    return -1;
}

} // namespace

// The dash positions and the length are fixed, so "{01234567-89ab-...}" gives Data1 0x01234567;
// aGuid is written only after every character has been checked, so a false result leaves it
// untouched.
bool TryStringToGuid(const std::string& aText, GUID& aGuid)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (aText.size() != 38 || aText.front() != '{' || aText.back() != '}')
        return false;
    std::uint8_t bytes[16];
    std::size_t byteIndex = 0;
    for (std::size_t i = 1; i < 37;)
    {
        // Dashes sit at offsets 9, 14, 19 and 24; the other 32 offsets form exactly 16 digit
        // pairs, so byteIndex never passes 16.
        if (i == 9 || i == 14 || i == 19 || i == 24)
        {
            if (aText[i] != '-')
                return false;
            ++i;
            continue;
        }
        const int high = HexValue(aText[i]);
        const int low = HexValue(aText[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[byteIndex++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    // The first four bytes are taken most significant first, as they appear in the text.
    aGuid.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
                  bytes[3];
    aGuid.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    aGuid.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        aGuid.Data4[i] = bytes[8 + i];
    return true;
}
