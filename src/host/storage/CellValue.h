#pragma once

#include "host/storage/MapRecords.h"
#include "platform/Variant.h"

#include <cstdint>
#include <string>

namespace orbis
{

/// The SQL column type of a host field type code ("VARCHAR(40)", "INTEGER" ...); raises
/// EHostError for a code the host does not know.
std::string SqlTypeOfField(std::int32_t aType, std::int32_t aSize);
/// Whether the host knows this field type code.
bool IsKnownFieldType(std::int32_t aType);

/// The stored form of a value written to a field of type aType. Null and empty give NULL. A
/// value the type does not take is stored in its own kind, as SQLite stores it in a column of
/// another type (text "abc" in an integer field stays text); only a variant kind the host does
/// not know, or a date outside the years 100 to 9999, raises EHostError (type mismatch) with the
/// field's name in the message.
TCellValue CellFromVariant(const VARIANT& aValue, std::int32_t aType, const std::string& aFieldName);

/// A date-time (days since 30 December 1899) as ISO 8601 text: "2001-05-17" when the time of day
/// is 0, else "2001-05-17T10:20:30.000" (to the millisecond). Raises EHostError outside the years
/// 100 to 9999 and for values that are not numbers.
std::string FormatOleDate(double aDays);

} // namespace orbis
