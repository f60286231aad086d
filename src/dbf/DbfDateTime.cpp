/*
 * Converts calendar dates, Julian day numbers and day counts into the platform's date-time
 * doubles, and such doubles back into ISO text. All of it goes through the two day-count helpers,
 * which count from 1 January 1970; DateTimeZeroDays shifts that count to the platform's zero day,
 * and FromDaysAndFraction applies the sign convention for days before it.
 */
#include "dbf/DbfDateTime.h"

#include <cmath>
#include <cstdio>

namespace orbis
{

namespace
{

// Days from 1 March of year 0 (proleptic Gregorian) to a date, and back (H. Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t aYear, int aMonth, int aDay)
{
    // Counting the year from March puts the leap day last. Traced for 1 January 1970: the year
    // becomes 1969, era 4, year of era 369, day of year 306, day of era 135080, and 4 * 146097 +
    // 135080 - 719468 gives 0.
    aYear -= aMonth <= 2;
    const std::int64_t era = (aYear >= 0 ? aYear : aYear - 399) / 400;
    const std::int64_t yearOfEra = aYear - era * 400;
    const std::int64_t dayOfYear = (153 * (aMonth + (aMonth > 2 ? -3 : 9)) + 2) / 5 + aDay - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(std::int64_t aDays, std::int64_t& aYear, int& aMonth, int& aDay)
{
    // The inverse of DaysFromCivil: a count of 0 yields 1970-01-01 and -25569 yields 1899-12-30.
    aDays += 719468;
    const std::int64_t era = (aDays >= 0 ? aDays : aDays - 146096) / 146097;
    const std::int64_t dayOfEra = aDays - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    aDay = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    aMonth = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    aYear = yearOfEra + era * 400 + (aMonth <= 2);
}

// 30 December 1899 counted from 1 January 1970, the epoch of the helpers above.
constexpr std::int64_t DateTimeZeroDays = -25569;
// Julian day number of 30 December 1899.
constexpr std::int64_t DateTimeZeroJulianDay = 2415019;

bool IsLeapYear(int aYear)
{
    return (aYear % 4 == 0 && aYear % 100 != 0) || aYear % 400 == 0;
}

double FromDaysAndFraction(std::int64_t aDays, double aFraction)
{
    // The platform's convention: the sign belongs to the day, the fraction always counts forward.
    return aDays >= 0 ? static_cast<double>(aDays) + aFraction : static_cast<double>(aDays) - aFraction;
}

} // namespace

std::optional<double> EncodeDate(int aYear, int aMonth, int aDay)
{
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Years outside 1 to 9999 are refused as well as impossible months and days.
    if (aYear < 1 || aYear > 9999 || aMonth < 1 || aMonth > 12 || aDay < 1)
        return std::nullopt;
    // February gains a day only in leap years, so 29 February 1900 is refused and 29 February 2000
    // is accepted.
    const int days = monthDays[aMonth - 1] + (aMonth == 2 && IsLeapYear(aYear) ? 1 : 0);
    if (aDay > days)
        return std::nullopt;
    // Traced for 30 December 1899: DaysFromCivil gives -25569, and subtracting DateTimeZeroDays
    // gives 0.
    return static_cast<double>(DaysFromCivil(aYear, aMonth, aDay) - DateTimeZeroDays);
}

double JulianDayToDateTime(std::int64_t aJulianDay, std::int64_t aMilliseconds)
{
    std::int64_t days = aJulianDay - DateTimeZeroJulianDay + aMilliseconds / 86400000;
    // The remainder keeps the sign of the milliseconds. A negative remainder borrows a day, so
    // -1000 ms becomes 86399000 ms of the previous day.
    std::int64_t milliseconds = aMilliseconds % 86400000;
    if (milliseconds < 0)
    {
        milliseconds += 86400000;
        --days;
    }
    return FromDaysAndFraction(days, static_cast<double>(milliseconds) / 86400000.0);
}

double DaysToDateTime(double aDays)
{
    // For -0.25, floor gives day -1 and fraction 0.75, so the result is -1.75.
    const double days = std::floor(aDays);
    return FromDaysAndFraction(static_cast<std::int64_t>(days), aDays - days);
}

std::string DateTimeToIso(double aDateTime)
{
    // Non-finite values and values beyond 3e6 days give the empty text.
    if (!std::isfinite(aDateTime) || std::fabs(aDateTime) > 3e6)
        return "";
    const double dayPart = std::trunc(aDateTime);
    // The fraction is read as its magnitude, so -1.75 is day -1 at 18:00, which is
    // 1899-12-29T18:00:00.000.
    std::int64_t milliseconds = std::llround(std::fabs(aDateTime - dayPart) * 86400000.0);
    auto days = static_cast<std::int64_t>(dayPart);
    // A fraction that rounds up to a whole day moves the day count one step away from zero.
    if (milliseconds >= 86400000)
    {
        milliseconds -= 86400000;
        days += days >= 0 ? 1 : -1;
    }
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days + DateTimeZeroDays, year, month, day);
    char buffer[64];
    if (milliseconds == 0)
        std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d", static_cast<long long>(year), month, day);
    else
        std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02d:%02d:%02d.%03d",
                      static_cast<long long>(year), month, day, static_cast<int>(milliseconds / 3600000),
                      static_cast<int>(milliseconds / 60000 % 60), static_cast<int>(milliseconds / 1000 % 60),
                      static_cast<int>(milliseconds % 1000));
    return buffer;
}

} // namespace orbis
