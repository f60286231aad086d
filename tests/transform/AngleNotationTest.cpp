/*
 * Tests reading and writing angles in degree, minute and second notation. StrToAngle turns text
 * into radians and throws EGeometryException on unreadable input. AngleToStr writes radians as
 * text, optionally padded with a sign and three degree digits, in either the 0..360 or the signed
 * ±180 range. RadianToDMS splits an angle into integer parts and returns the number of whole
 * turns, and DMSToRadian composes one with the sign taken from its first argument. Angles beyond
 * the integer range, and NaN, raise ERangeError.
 */
#include "transform/AngleNotation.h"
#include "transform/GeometryErrors.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

namespace orbis
{
namespace
{

// Radians per degree; expected values are given in degrees and scaled by it.
constexpr double Degree = std::numbers::pi / 180;

TEST(AngleNotationTest, ReadsDegreesMinutesAndSecondsInAnyOfTheAcceptedShapes)
{
    struct TCase
    {
        const char* Text;
        double Degrees;
    };
    // Accepted input includes signs, degree and minute marks or plain spaces, a comma as decimal
    // point, surrounding spaces, a missing trailing mark, and values above 360, which are not
    // wrapped.
    const TCase cases[] = {
        {"30", 30},
        {"-0°30'", -0.5},
        {"10 30 0", 10.5},
        {"10°30'15\"", 10 + 30 / 60.0 + 15 / 3600.0},
        {"10°30'15''", 10 + 30 / 60.0 + 15 / 3600.0},
        {"12,5", 12.5},
        {"+090°00'00\"", 90},
        {"  45°30'  ", 45.5},
        {"45°30", 45.5},
        {"10°", 10},
        {"1,5° 0.5'", 1.5 + 0.5 / 60},
        {"-10°-30'", -10.5}, // the sign of the whole comes from the front alone
        {"370", 370},
    };
    for (const TCase& c : cases)
        EXPECT_NEAR(StrToAngle(c.Text), c.Degrees * Degree, 1e-15) << c.Text;
    EXPECT_DOUBLE_EQ(StrToAngle("30"), std::numbers::pi / 6);
    EXPECT_DOUBLE_EQ(StrToAngle("-0°30'"), -std::numbers::pi / 360);
}

TEST(AngleNotationTest, RefusesUnreadableAngles)
{
    // Refused input includes empty input, a lone sign or mark, trailing letters, an empty minute
    // field and four space-separated numbers.
    const char* texts[] = {"abc", "", "-", "°", "10°x", "10°'5\"", "1 000 000 0", "10°30'1x\""};
    for (const char* text : texts)
    {
        try
        {
            StrToAngle(text);
            ADD_FAILURE() << "accepted: " << text;
        }
        catch (const EGeometryException& e)
        {
            EXPECT_STREQ(e.what(), "Некорректное значение угла") << text;
        }
    }
}

TEST(AngleNotationTest, WritesAnglesInDegreesMinutesAndSeconds)
{
    struct TCase
    {
        double Angle;
        bool Padded;
        TAngleFormat Format;
        const char* Text;
    };
    const double pi = std::numbers::pi;
    const auto a360 = TAngleFormat::afDegree360;
    const auto a180 = TAngleFormat::afDegree180;
    // Seconds are rounded to whole seconds; 0.5 rad is 28°38'52.4", which is written as 52. Zero
    // minutes and seconds are left out. In the 360 format, -pi/2 becomes 270° and 5pi becomes
    // 180°.
    const TCase cases[] = {
        {0, false, a360, "0°"},
        {0.5, false, a360, "28°38'52\""},
        {pi / 2, true, a360, "+090°"},
        {-pi / 2, false, a360, "270°"},
        {-0.0, false, a360, "0°"},
        {2 * pi, false, a360, "0°"},
        {10.5 * Degree, false, a360, "10°30'"},
        {(10 + 5 / 3600.0) * Degree, true, a360, "+010°00'05\""},
        {(10 + 59 / 60.0 + 59.6 / 3600) * Degree, false, a360, "11°"}, // 60 seconds carry twice
        {(10 + 20 / 60.0 + 59.6 / 3600) * Degree, false, a360, "10°21'"},
        {(359 + 59 / 60.0 + 59.7 / 3600) * Degree, false, a360, "0°"},
        {5 * pi, false, a360, "180°"},
        {-pi / 2, false, a180, "-90°"},
        {-pi / 2, true, a180, "-090°"},
        {(270 + 10 / 3600.0) * Degree, false, a180, "-89°59'50\""},
        {pi / 2, true, a180, "+090°"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(AngleToStr(c.Padded, c.Format, c.Angle), c.Text) << c.Angle;
}

TEST(AngleNotationTest, CountsWholeTurnsAndRefusesAnglesBeyondTheIntegerRange)
{
    int degrees = -1, minutes = -1, seconds = -1;
    // 5pi is two and a half turns, so the call returns 2 and sets 180°. For -pi/2 it returns 0 and
    // sets 270°, so a negative angle does not count a negative turn.
    EXPECT_EQ(RadianToDMS(5 * std::numbers::pi, degrees, minutes, seconds), 2);
    EXPECT_EQ(degrees, 180);
    EXPECT_EQ(RadianToDMS(-std::numbers::pi / 2, degrees, minutes, seconds), 0);
    EXPECT_EQ(degrees, 270);
    EXPECT_THROW(RadianToDMS(1e10, degrees, minutes, seconds), ERangeError);
    EXPECT_THROW(AngleToStr(false, TAngleFormat::afDegree360, std::numeric_limits<double>::quiet_NaN()),
                 ERangeError);
}

TEST(AngleNotationTest, DegreesMinutesSecondsTakeTheirSignFromTheFirstArgument)
{
    EXPECT_DOUBLE_EQ(DMSToRadian(1, 90, 0, 0), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(DMSToRadian(-1, 90, -30, 0), -90.5 * Degree);
    // A NaN sign argument gives a negative result, here -1°.
    EXPECT_DOUBLE_EQ(DMSToRadian(std::numeric_limits<double>::quiet_NaN(), 1, 0, 0), -Degree);
}

TEST(AngleNotationTest, WrittenAnglesReadBackToTheNearestSecond)
{
    // Writing rounds to whole seconds, so reading back must land within half a second. All angles
    // stay below 2pi, so none are wrapped.
    for (double angle : {0.0, 0.5, 1.0, 2.0, 3.0, 4.5, 6.0})
        EXPECT_NEAR(StrToAngle(AngleToStr(true, TAngleFormat::afDegree360, angle)), angle,
                    0.5 / 3600 * Degree)
            << angle;
}

} // namespace
} // namespace orbis
