/*
 * Tests the number-text routines: general and fixed formatting with a chosen decimal separator,
 * zero padding, and parsing that accepts either '.' or ',' whatever the C locale. Two round trips
 * tie formatting to parsing: FormatGeneral output must read back through StrToFloatInvariant under
 * either separator, and FormatShortest output must read back exactly. The separator test changes
 * process-wide state and ends by resetting it.
 */
#include "base/NumberFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <numbers>

namespace orbis
{
namespace
{

// Both formats print these as NAN, INF and -INF.
const long double Nan = std::numeric_limits<long double>::quiet_NaN();
const long double Inf = std::numeric_limits<long double>::infinity();

TEST(NumberFormatTest, GeneralFormatKeepsFifteenDigitsAndAThreeDigitExponent)
{
    struct TCase
    {
        long double Value;
        const char* Text;
    };
    // Values are rounded to 15 significant digits before the notation is chosen. So
    // 999999999999999.9 becomes 1E015, while 123456789012345 stays plain. Small values switch at
    // 1e-5, and 0.0001 stays plain. The exponent has three digits and a sign only when negative. A
    // negative zero prints as "0".
    const TCase cases[] = {
        {0, "0"},
        {-0.0L, "0"},
        {10, "10"},
        {0.5, "0.5"},
        {-2.5, "-2.5"},
        {1e20, "1E020"},
        {1.5e-7, "1.5E-007"},
        {1e-5, "1E-005"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e300, "1E300"},
        {-1e-300, "-1E-300"},
        {123456789012345.0L, "123456789012345"},
        {1e15, "1E015"},
        {999999999999999.9L, "1E015"}, // the rounding decides the notation
        {1234567890123456.0L, "1.23456789012346E015"},
        {1.0L / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {std::numbers::pi / 2, "1.5707963267949"},
        {12345678901234.25L, "12345678901234.3"}, // halves round upwards
        {Nan, "NAN"},
        {Inf, "INF"},
        {-Inf, "-INF"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatGeneral(c.Value, '.'), c.Text) << static_cast<double>(c.Value);
    EXPECT_EQ(FormatGeneral(0.5, ','), "0,5");
    EXPECT_EQ(FormatGeneral(1.5e-7, ','), "1,5E-007");
}

TEST(NumberFormatTest, FixedFormatRoundsToEighteenDigitsThenToTheDecimals)
{
    struct TCase
    {
        long double Value;
        int Decimals;
        const char* Text;
    };
    // Values are rounded to 18 significant digits, then to the decimals, with halves going up.
    // 0.995 is stored just below the half, so it gives 0.99. A zero result loses its minus sign.
    // Beyond 18 digits, zeros fill in.
    const TCase cases[] = {
        {10, 2, "10.00"},
        {0, 2, "0.00"},
        {3, 18, "3.000000000000000000"},
        {-4.5, 18, "-4.500000000000000000"},
        {0.125, 2, "0.13"}, // halves round upwards
        {-0.125, 2, "-0.13"},
        {0.995, 2, "0.99"}, // 0.99499999999999999556 as a double
        {9.999, 2, "10.00"},
        {-0.001, 2, "0.00"}, // no minus sign on a zero
        {0.004, 0, "0"},
        {0.7, 0, "1"},
        {0.1, 18, "0.100000000000000006"},
        {std::numbers::pi / 2, 18, "1.570796326794896560"}, // 18 significant digits, then zeros
        {1e20, 2, "100000000000000000000.00"},
        {123456789012345678901.0L, 1, "123456789012345679000.0"},
        {1e-30, 18, "0.000000000000000000"},
        {Nan, 2, "NAN"},
        {-Inf, 2, "-INF"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatFixed(c.Value, c.Decimals, '.'), c.Text) << static_cast<double>(c.Value);
    EXPECT_EQ(FormatFixed(20, 2, ','), "20,00");
}

TEST(NumberFormatTest, ZeroPaddedIntegersPadAfterTheSign)
{
    // The width counts digits only, and the sign goes in front. Longer numbers are not cut, and
    // the most negative long long is printed whole.
    EXPECT_EQ(FormatZeroPadded(5, 3), "005");
    EXPECT_EQ(FormatZeroPadded(-5, 3), "-005");
    EXPECT_EQ(FormatZeroPadded(1234, 2), "1234");
    EXPECT_EQ(FormatZeroPadded(0, 2), "00");
    EXPECT_EQ(FormatZeroPadded(std::numeric_limits<long long>::min(), 1), "-9223372036854775808");
}

TEST(NumberFormatTest, ReadsNumbersWithEitherSeparator)
{
    struct TCase
    {
        const char* Text;
        double Value;
    };
    // Either separator, surrounding spaces, a plus sign, exponents and a bare leading or trailing
    // point are accepted. Underflow such as 1e-400 reads as zero and keeps the sign.
    const TCase cases[] = {
        {"1.5", 1.5},      {"1,5", 1.5},   {"-2,25", -2.25},
        {"+3", 3},         {" 7 ", 7},     {"1e3", 1000},
        {"1E-2", 0.01},    {"2,5e+1", 25}, {".5", 0.5},
        {"5.", 5},         {"0", 0},       {"1e-400", 0},
        {"-1e-400", -0.0}, {"00012", 12},  {"1.7976931348623157e308", std::numeric_limits<double>::max()},
    };
    for (const TCase& c : cases)
    {
        double value = -1;
        ASSERT_TRUE(TryStrToFloatInvariant(c.Text, value)) << c.Text;
        EXPECT_EQ(value, c.Value) << c.Text;
        EXPECT_EQ(std::signbit(value), std::signbit(c.Value)) << c.Text;
    }
}

TEST(NumberFormatTest, RefusesWhatIsNotADecimalNumber)
{
    // Refused texts include empty or blank text, overflow, hex, inf and nan, group separators,
    // repeated signs or points, a leading tab and an unfinished exponent. A refusal leaves the
    // value untouched, and the throwing form raises EConvertError quoting the text.
    const char* texts[] = {"",   " ",    "abc", "1.234,5", "1 000", "1e",  "e5",   ".",   "-",
                           "1x", "0x10", "inf", "nan",     "1e400", "--1", "1..2", "\t1", "1e+"};
    for (const char* text : texts)
    {
        double value = 42;
        EXPECT_FALSE(TryStrToFloatInvariant(text, value)) << text;
        EXPECT_EQ(value, 42) << "untouched on failure: " << text;
    }
    try
    {
        StrToFloatInvariant("1 000");
        FAIL() << "no error";
    }
    catch (const EConvertError& e)
    {
        EXPECT_STREQ(e.what(), "'1 000' is not a valid floating point value");
    }
}

TEST(NumberFormatTest, WrittenNumbersReadBackUnderEitherSeparator)
{
    const long double values[] = {0.1L, -123.456L, 1e20L, 1.5e-7L, 6.02214076e23L, 0.0001L};
    for (char separator : {'.', ','})
        for (long double v : values)
        {
            const std::string text = FormatGeneral(v, separator);
            EXPECT_DOUBLE_EQ(StrToFloatInvariant(text), static_cast<double>(v)) << text;
        }
}

TEST(NumberFormatTest, DecimalSeparatorIsSettableAndIndependentOfTheCLocale)
{
    // Only '.' and ',' are accepted, and ';' falls back to '.'. After the reset, the separator
    // matches LocaleDecimalSeparator(""). Both "C" and an unknown locale give '.'.
    SetDecimalSeparator(',');
    EXPECT_EQ(DecimalSeparator(), ',');
    EXPECT_EQ(FormatGeneral(2.5), "2,5");
    EXPECT_EQ(FormatFixed(2.5, 2), "2,50");
    SetDecimalSeparator(';'); // only '.' and ',' can be read back
    EXPECT_EQ(DecimalSeparator(), '.');
    ResetDecimalSeparator();
    EXPECT_EQ(DecimalSeparator(), LocaleDecimalSeparator(""));
    EXPECT_EQ(LocaleDecimalSeparator("C"), '.');
    EXPECT_EQ(LocaleDecimalSeparator("no_SUCH.locale"), '.');
}

TEST(NumberFormatTest, ShortestFormReadsBackExactly)
{
    // The values include 5e-324, the smallest subnormal double.
    const double values[] = {0.1, 1e20, -1.5707963267948966, 5e-324};
    for (double v : values)
        EXPECT_EQ(StrToFloatInvariant(FormatShortest(v)), v) << FormatShortest(v);
}

} // namespace
} // namespace orbis
