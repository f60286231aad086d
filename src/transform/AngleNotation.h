#pragma once

#include <string>
#include <string_view>

// Degrees-minutes-seconds notation of angles. Angles are radians in all data; the notation is for
// display and input only. The degree sign is UTF-8 "°", the minutes mark "'", the seconds mark '"'.

namespace orbis
{

/// How AngleToStr presents angles of 180 degrees and more.
enum class TAngleFormat
{
    afDegree360, ///< 0° to 359°59'59"
    afDegree180  ///< 180° and more shown as negative: 270° as -90°
};

/// Splits an angle (radians) into whole degrees 0..359, minutes and rounded seconds, a negative
/// angle first brought up by whole turns. Returns the number of whole turns removed. Raises
/// ERangeError when the angle in degrees does not fit a 32-bit integer or is not a number.
int RadianToDMS(double anAngle, int& aDegrees, int& aMinutes, int& aSeconds);

/// Radians of |degrees| + |minutes|/60 + |seconds|/3600, negated when aSign is negative or not a number.
double DMSToRadian(double aSign, double aDegrees, double aMinutes, double aSeconds);

/// The angle as text: 28°38'52", 90°, 10°30'. Padded: at least three degree digits and a "+" before
/// a non-negative angle (+090°). Raises ERangeError as RadianToDMS does.
std::string AngleToStr(bool aPadded, TAngleFormat aFormat, double anAngle);

/// Reads an angle text: degrees, minutes and seconds separated by the marks or by blanks, each
/// with an optional fraction and either decimal separator; a leading "-" negates the whole.
/// Raises EGeometryException "Некорректное значение угла" for anything unreadable.
double StrToAngle(std::string_view aText);

} // namespace orbis
