#pragma once

#include "base/Error.h"
#include "hostapi/OrbisApi.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orbis
{

/// A text that is neither empty, nor a local identifier, nor a global identifier.
class EInvalidOrbisGlobalID : public EError
{
public:
    using EError::EError;
};

/// A host object identifier in its global form: the 38-character identifier of an identifier
/// space (a braced GUID) immediately followed by the object's number in decimal digits.
struct TOrbisGlobalId
{
    std::string SpaceId;
    std::int32_t Number = 0;

    void Clear();
    /// Splits a global identifier. False (aGlobalId cleared) for an empty text, a text of exactly
    /// 12 characters (a local identifier), a text shorter than 39 characters, and a text whose
    /// characters from the 39th on are not, as a whole, a 32-bit integer in decimal (an optional
    /// sign and digits). The first 38 characters are not checked further. Lengths count UTF-16
    /// characters, as the host's identifiers are wide strings.
    static bool TryParse(std::string_view anId, TOrbisGlobalId& aGlobalId);
};

/// Identifier conversions on a given host database.
class TOrbisDbHelper
{
public:
    /// The local form of an identifier: "" for "", a 12-character text unchanged (the host is not
    /// asked), otherwise the host's LocalIdFromGlobal of the parsed global form. A malformed
    /// identifier raises EInvalidOrbisGlobalID "Ошибочный идентификатор объекта \"<text>\""; a
    /// null database raises "Ошибка доступа, закрыта база данных"; a failing host call raises
    /// EOleException.
    static std::string ToLocalId(IOrbisDb* aDb, const std::string& aGlobalId);
    /// Whether a text has the form of an identifier ToLocalId converts without raising: 12
    /// characters (a local identifier), or a global identifier TOrbisGlobalId::TryParse accepts.
    /// The one rule for telling identifiers from names.
    static bool HasIdentifierForm(std::string_view aText);
};

/// Local identifiers of the host have exactly this many characters.
constexpr std::size_t LocalIdLength = 12;
/// The identifier-space part of a global identifier.
constexpr std::size_t GlobalIdSpaceLength = 38;

} // namespace orbis
