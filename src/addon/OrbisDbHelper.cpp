/*
 * Parses and converts host object identifiers. Lengths are counted in UTF-16 units after
 * conversion from UTF-8. TryParse splits off the fixed 38-character space part and parses the rest
 * with TryParseInt32. ToLocalId passes local identifiers through unchanged and asks the database
 * to convert the others.
 */
#include "addon/OrbisDbHelper.h"

#include "base/MessageFormat.h"
#include "addon/Messages.h"
#include "platform/OleCheck.h"
#include "platform/WideString.h"

#include <limits>

namespace orbis
{

namespace
{

// Accepts one optional sign followed by at least one ASCII digit, with no spaces, and accumulates
// in 64 bits.
bool TryParseInt32(std::u16string_view aText, std::int32_t& aValue)
{
    std::size_t position = 0;
    bool negative = false;
    if (!aText.empty() && (aText[0] == u'-' || aText[0] == u'+'))
    {
        negative = aText[0] == u'-';
        position = 1;
    }
    if (position == aText.size())
        return false;
    std::int64_t value = 0;
    for (; position < aText.size(); ++position)
    {
        const char16_t c = aText[position];
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        // The loop stops once the value passes 2147483648, the magnitude of the 32-bit minimum, so
        // even a very long run of digits cannot overflow the accumulator.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return false;
    }
    if (negative)
        value = -value;
    // This rejects the one magnitude the loop lets through for positives: "2147483648" fails here,
    // while "-2147483648" passes.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return false;
    aValue = static_cast<std::int32_t>(value);
    return true;
}

} // namespace

void TOrbisGlobalId::Clear()
{
    SpaceId.clear();
    Number = 0;
}

bool TOrbisGlobalId::TryParse(std::string_view anId, TOrbisGlobalId& aGlobalId)
{
    aGlobalId.Clear();
    const std::u16string text = Utf8ToUtf16(anId);
    if (text.empty() || text.size() == LocalIdLength || text.size() <= GlobalIdSpaceLength)
        return false;
    std::int32_t number = 0;
    // For example, a 38-character braced GUID followed by "42" gives Number 42, and one followed
    // by "-5" gives -5; a letter anywhere in the tail fails.
    if (!TryParseInt32(std::u16string_view(text).substr(GlobalIdSpaceLength), number))
        return false;
    aGlobalId.SpaceId = Utf16ToUtf8(std::u16string_view(text).substr(0, GlobalIdSpaceLength));
    aGlobalId.Number = number;
    return true;
}

bool TOrbisDbHelper::HasIdentifierForm(std::string_view aText)
{
    TOrbisGlobalId globalId;
    // This uses the same UTF-16 length rule as ToLocalId, so the two agree on what counts as an
    // identifier.
    return Utf8ToUtf16(aText).size() == LocalIdLength || TOrbisGlobalId::TryParse(aText, globalId);
}

std::string TOrbisDbHelper::ToLocalId(IOrbisDb* aDb, const std::string& aGlobalId)
{
    if (aGlobalId.empty())
        return {};
    // Any text of 12 characters is returned as it is, without checking its characters or asking
    // the host.
    if (Utf8ToUtf16(aGlobalId).size() == LocalIdLength)
        return aGlobalId;
    TOrbisGlobalId globalId;
    if (!TOrbisGlobalId::TryParse(aGlobalId, globalId))
        throw EInvalidOrbisGlobalID(FormatMessage(messages::InvalidGlobalId, {aGlobalId}));
    // The database is checked only after parsing, so a malformed identifier raises
    // EInvalidOrbisGlobalID even when no database is open.
    if (!aDb)
        throw EError(messages::DatabaseClosed);
    TBStr localId;
    OleCheck(aDb->LocalIdFromGlobal(TBStr(globalId.SpaceId).Get(), globalId.Number, localId.Out()));
    return localId.ToUtf8();
}

} // namespace orbis
