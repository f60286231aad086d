/*
 * Formats and parses the 12-digit hexadecimal local identifiers of the map database and makes
 * random GUID text for new identifier spaces. A local identifier packs a space index into its
 * first four digits and a 32-bit object number into the other eight; ParseLocalId inverts
 * FormatLocalId, and OwnNumberOfLocalId accepts only identifiers of the database's own space 0.
 */
#include "host/storage/LocalId.h"

#include "platform/Com.h"

#include <cstdio>
#include <random>

namespace orbis
{

std::string FormatLocalId(std::uint32_t aSpace, std::uint32_t aNumber)
{
    // Room for the 12 digits plus the terminating NUL that snprintf writes.
    char text[LocalIdLength + 1];
    // The space is masked to 16 bits so the text is always four plus eight digits: space 1, number
    // 255 gives "0001000000FF".
    std::snprintf(text, sizeof text, "%04X%08X", static_cast<unsigned>(aSpace & 0xFFFFu),
                  static_cast<unsigned>(aNumber));
    return std::string(text, LocalIdLength);
}

std::optional<TLocalId> ParseLocalId(std::string_view aText)
{
    if (aText.size() != LocalIdLength)
        return std::nullopt;
    // Twelve hex digits are 48 bits, which fit in 64 with no overflow.
    std::uint64_t value = 0;
    for (const char c : aText)
    {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    // The top 16 of the 48 bits are the space and the low 32 the number: "0001000000FF" gives
    // space 1, number 255.
    return TLocalId{static_cast<std::uint32_t>(value >> 32), static_cast<std::uint32_t>(value & 0xFFFFFFFFu)};
}

std::optional<std::int64_t> OwnNumberOfLocalId(std::string_view aText)
{
    const auto id = ParseLocalId(aText);
    // Identifiers of any other space are not objects numbered in this database.
    if (!id || id->Space != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(id->Number);
}

std::string NewGuidText()
{
    std::random_device device;
    // Seeded from two 32-bit draws of random_device combined into one 64-bit seed.
    std::mt19937_64 generator((static_cast<std::uint64_t>(device()) << 32) ^ device());
    const std::uint64_t high = generator(), low = generator();
    GUID guid{};
    guid.Data1 = static_cast<std::uint32_t>(high >> 32);
    guid.Data2 = static_cast<std::uint16_t>(high >> 16);
    // Version 4 (random) and the RFC 4122 variant, so the text reads as an ordinary random GUID.
    guid.Data3 = static_cast<std::uint16_t>((high & 0x0FFF) | 0x4000);
    // Data4 takes the eight bytes of low, least significant first.
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<std::uint8_t>(low >> (8 * i));
    // The top two bits of the first Data4 byte become 10, which is the RFC 4122 variant.
    guid.Data4[0] = static_cast<std::uint8_t>((guid.Data4[0] & 0x3F) | 0x80);
    return GuidToString(guid);
}

} // namespace orbis
