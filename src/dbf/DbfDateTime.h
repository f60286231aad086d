#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Date-times as the platform keeps them: days since 30 December 1899 as a double, the time of day
// in the fraction (for days before that date the fraction still counts forward from midnight).

namespace orbis
{

/// The date-time of a calendar date; nothing when the date does not exist (30 February, year 0).
std::optional<double> EncodeDate(int aYear, int aMonth, int aDay);
/// The date-time of a Julian day number and the milliseconds since midnight of that day.
double JulianDayToDateTime(std::int64_t aJulianDay, std::int64_t aMilliseconds);
/// The date-time of a count of days since 30 December 1899 that runs on through the day (so
/// -0.25 is 29 December 1899, 18:00), in the platform's convention.
double DaysToDateTime(double aDays);
/// "2001-05-17" when the time of day is 0, else "2001-05-17T10:20:30.000".
std::string DateTimeToIso(double aDateTime);

} // namespace orbis
