/*
 * Converts angles between radians, degree/minute/second parts and their text form, with all
 * arithmetic in long double. RadianToDMS is the core: it lifts a negative angle by whole turns,
 * splits the degrees into whole degrees, minutes and rounded seconds, and carries overflowing
 * seconds and minutes upward. AngleToStr formats those parts, optionally folding 180° and above
 * into a negative angle. StrToAngle goes the other way: it cuts the text at the marks or blanks,
 * reads each number and hands the parts to DMSToRadian.
 */
#include "transform/AngleNotation.h"

#include "base/NumberFormat.h"
#include "transform/GeometryErrors.h"
#include "transform/Messages.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace orbis
{

namespace
{

constexpr long double TwoPi = 6.283185307179586477L;
constexpr long double DegreesPerRadian = 57.295779513082320877L;
constexpr long double RadiansPerDegree = 0.017453292519943295769L;
constexpr const char* DegreeSign = "°";

// Whole part of a value that has to fit a 32-bit signed integer.
long long TruncToInt32(long double aValue, double anAngle)
{
    const long double whole = std::trunc(aValue);
    // Written as a negated test so that a not-a-number value fails too, since every comparison
    // with it is false.
    if (!(whole >= std::numeric_limits<std::int32_t>::min() &&
          whole <= std::numeric_limits<std::int32_t>::max()))
        throw ERangeError("Range check error: the angle " + FormatShortest(anAngle) +
                          " rad cannot be written in whole degrees");
    return static_cast<long long>(whole);
}

std::string_view TrimBlanks(std::string_view aText)
{
    // Every byte up to and including the space counts as blank, control characters too; the cast
    // keeps UTF-8 lead and continuation bytes (0x80 and up) from being taken for blanks.
    while (!aText.empty() && static_cast<unsigned char>(aText.front()) <= ' ')
        aText.remove_prefix(1);
    while (!aText.empty() && static_cast<unsigned char>(aText.back()) <= ' ')
        aText.remove_suffix(1);
    return aText;
}

} // namespace

int RadianToDMS(double anAngle, int& aDegrees, int& aMinutes, int& aSeconds)
{
    long double angle = anAngle;
    // The negated test also admits not-a-number, which stays not-a-number here and is rejected by
    // TruncToInt32. Example: -pi/2 gives trunc(0.25) + 1 = 1 turn added, so 3pi/2, that is 270°.
    if (!(angle >= 0))
        angle += (std::trunc(std::fabs(angle / TwoPi)) + 1) * TwoPi;
    const long double x = angle * DegreesPerRadian;
    long long degrees = TruncToInt32(x, anAngle);
    // Example for 0.5 rad: x = 28.6478897…, minutes part = 0.6478897 * 60 = 38.87338…, seconds =
    // round(0.87338 * 60) = round(52.40) = 52, giving 28°38'52".
    const long double minutesPart = (x - std::trunc(x)) * 60;
    long long minutes = TruncToInt32(minutesPart, anAngle);
    // nearbyint rounds halves to even in the default rounding mode.
    long long seconds = TruncToInt32(std::nearbyint((minutesPart - std::trunc(minutesPart)) * 60), anAngle);
    // Rounding can turn 59.5" or more into 60, so the carry is needed: 10°59'59.7" becomes
    // 10°59'60", then 10°60'00", then 11°00'00".
    if (seconds >= 60)
    {
        minutes += seconds / 60;
        seconds %= 60;
    }
    if (minutes >= 60)
    {
        degrees += minutes / 60;
        minutes %= 60;
    }
    // degrees is non-negative here, so the remainder is 0..359 and the quotient counts the full
    // turns in the lifted angle. Example: exactly -2pi is lifted to 2pi, that is 360°, giving 0°
    // and a return of 1.
    aDegrees = static_cast<int>(degrees % 360);
    aMinutes = static_cast<int>(minutes);
    aSeconds = static_cast<int>(seconds);
    return static_cast<int>(degrees / 360);
}

double DMSToRadian(double aSign, double aDegrees, double aMinutes, double aSeconds)
{
    // Only aSign decides the sign: the parts are taken by absolute value. Example: (-1, 10, 30, 0)
    // gives -10.5°, about -0.18326 rad.
    const long double factor = (aSign < 0 || std::isnan(aSign)) ? -1.0L : 1.0L;
    const long double degrees = factor * std::fabs(static_cast<long double>(aDegrees)) +
                                factor * std::fabs(static_cast<long double>(aMinutes)) / 60 +
                                factor * std::fabs(static_cast<long double>(aSeconds)) / 3600;
    return static_cast<double>(degrees * RadiansPerDegree);
}

std::string AngleToStr(bool aPadded, TAngleFormat aFormat, double anAngle)
{
    int degrees = 0, minutes = 0, seconds = 0;
    // An ERangeError from RadianToDMS passes straight through; the returned turn count is not
    // needed because only the position within the turn is shown.
    RadianToDMS(anAngle, degrees, minutes, seconds);
    bool negative = false;
    // Exactly 180° is folded too: 1296000 - 648000 seconds leaves 180, written as -180°.
    if (aFormat == TAngleFormat::afDegree180 && degrees >= 180)
    {
        // Count back from the full turn: 270°00'10" is -89°59'50".
        const int total = 360 * 3600 - (degrees * 3600 + minutes * 60 + seconds);
        degrees = total / 3600;
        minutes = total / 60 % 60;
        seconds = total % 60;
        negative = true;
    }
    std::string text = negative ? "-" : (aPadded ? "+" : "");
    text += FormatZeroPadded(degrees, aPadded ? 3 : 1) + DegreeSign;
    // Minutes are written whenever seconds are, even when the minutes are zero (10°00'05"); with
    // both zero only the degrees appear.
    if (seconds != 0)
        text += FormatZeroPadded(minutes, 2) + "'" + FormatZeroPadded(seconds, 2) + "\"";
    else if (minutes != 0)
        text += FormatZeroPadded(minutes, 2) + "'";
    return text;
}

double StrToAngle(std::string_view aText)
{
    std::string_view text = TrimBlanks(aText);
    double sign = 1;
    // Only one leading "-" right after the trimmed blanks counts; any other sign is left to the
    // number reader.
    if (!text.empty() && text.front() == '-')
    {
        sign = -1;
        text.remove_prefix(1);
    }
    std::string_view degrees = text, minutes = "0", seconds = "0";
    // The degree sign is two bytes in UTF-8, so the length of the mark is taken from the string
    // and not assumed to be 1.
    std::size_t markLength = std::string_view(DegreeSign).size();
    std::size_t mark = text.find(DegreeSign);
    if (mark == std::string_view::npos)
    {
        // With no degree sign the first blank separates degrees from the rest: "10 30" reads as
        // 10° 30'.
        mark = text.find(' ');
        markLength = 1;
    }
    if (mark != std::string_view::npos)
    {
        degrees = TrimBlanks(text.substr(0, mark));
        const std::string_view rest = TrimBlanks(text.substr(mark + markLength));
        std::size_t minutesMark = rest.find('\'');
        if (minutesMark == std::string_view::npos)
            minutesMark = rest.find(' ');
        if (minutesMark != std::string_view::npos)
        {
            minutes = TrimBlanks(rest.substr(0, minutesMark));
            // Both the apostrophe and the blank are one byte, hence the fixed + 1.
            std::string_view remainder = TrimBlanks(rest.substr(minutesMark + 1));
            std::size_t secondsMark = remainder.find('"');
            // A pair of apostrophes also ends the seconds; whatever follows the seconds mark is
            // dropped.
            if (secondsMark == std::string_view::npos)
                secondsMark = remainder.find("''");
            if (secondsMark != std::string_view::npos)
                remainder = remainder.substr(0, secondsMark);
            // An empty remainder, as in "10°30'", leaves the seconds at "0".
            if (!remainder.empty())
                seconds = remainder;
        }
        else if (!rest.empty())
            minutes = rest;
    }
    double d = 0, m = 0, s = 0;
    // A single part that cannot be read rejects the whole text.
    if (!TryStrToFloatInvariant(degrees, d) || !TryStrToFloatInvariant(minutes, m) ||
        !TryStrToFloatInvariant(seconds, s))
        throw EGeometryException(messages::InvalidAngle);
    return DMSToRadian(sign, d, m, s);
}

} // namespace orbis
