#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbis
{

/// Local identifiers of the map database: exactly 12 upper-case hexadecimal digits, the first
/// four the index of the identifier space (0: the database's own space), the other eight the
/// object's 32-bit number in that space. Every map, layer, style, territory and map object
/// created here is numbered in the database's own space.
constexpr std::size_t LocalIdLength = 12;

struct TLocalId
{
    std::uint32_t Space = 0;
    std::uint32_t Number = 0;
};

std::string FormatLocalId(std::uint32_t aSpace, std::uint32_t aNumber);
inline std::string FormatLocalId(std::int64_t aNumber)
{
    return FormatLocalId(0, static_cast<std::uint32_t>(aNumber));
}
/// Nothing for a text that is not 12 hexadecimal digits (either case).
std::optional<TLocalId> ParseLocalId(std::string_view aText);
/// The number of an object of the database's own space, or nothing for any other text.
std::optional<std::int64_t> OwnNumberOfLocalId(std::string_view aText);

/// A new random GUID in its registry text form, for the identifier space of a new database.
std::string NewGuidText();

} // namespace orbis
