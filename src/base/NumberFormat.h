#pragma once

#include "base/Error.h"

#include <string>
#include <string_view>

// Number texts of the product in one place: the general 15-digit form ("%g"), fixed notation with
// a given number of decimals ("%f", the 18-digit fixed form), zero-padded integers ("%3.3d"), and
// the reading of numbers written with either '.' or ',' as decimal separator.
//
// Texts shown to the user take the decimal separator of the user's number settings
// (DecimalSeparator); none of these functions depends on the C or C++ global locale, so a program
// that switches LC_NUMERIC (as Qt does at start-up) gets the same texts.

namespace orbis
{

/// A text is not the number it should be; the message names the text.
class EConvertError : public EError
{
public:
    using EError::EError;
};

/// Significant digits of the general format.
constexpr int GeneralFormatDigits = 15;
/// Significant digits of the fixed formats.
constexpr int FixedFormatDigits = 18;

/// The decimal separator of the process-wide number settings: on first use taken from the
/// LC_NUMERIC locale of the environment. Only ',' and '.' are kept (anything else becomes '.'),
/// because StrToFloatInvariant must read back every number the product writes.
char DecimalSeparator();
/// Replaces the process-wide separator (tests, or a program with its own settings); ',' or '.'.
void SetDecimalSeparator(char aSeparator);
/// Forgets a separator set by SetDecimalSeparator; the next use reads the environment again.
void ResetDecimalSeparator();
/// The separator of a named locale ("" for the environment's), by the rule of DecimalSeparator;
/// '.' when the locale is not installed.
char LocaleDecimalSeparator(const char* aLocaleName);

/// The general format: at most 15 significant digits, no trailing zeros, no thousands separator;
/// fixed notation when the rounded value is at least 0.0001 in magnitude and has at most 15 integer
/// digits, otherwise mantissa, "E", "-" for a negative exponent and at least three exponent digits
/// (1E020, 1.5E-007). Zero is "0"; not-a-number "NAN", infinities "INF" and "-INF".
std::string FormatGeneral(long double aValue, char aDecimalSeparator);
inline std::string FormatGeneral(long double aValue)
{
    return FormatGeneral(aValue, DecimalSeparator());
}

/// Fixed notation: the value rounded to 18 significant digits (and to aDecimals places), written
/// with exactly aDecimals decimals and no thousands separator ("%.2f" gives 10.00). A value that
/// rounds to zero has no minus sign. aDecimals is taken between 0 and 1000. Not-a-number and infinities as in
/// FormatGeneral.
std::string FormatFixed(long double aValue, int aDecimals, char aDecimalSeparator);
inline std::string FormatFixed(long double aValue, int aDecimals)
{
    return FormatFixed(aValue, aDecimals, DecimalSeparator());
}

/// An integer with at least aMinDigits digits, zero-filled after the sign ("%3.3d": -5 gives -005).
std::string FormatZeroPadded(long long aValue, int aMinDigits);

/// The shortest text with '.' that reads back to the same value ("0.1", "1e+20"), for machine
/// forms such as XML attributes and JSON; "nan", "inf", "-inf" for the non-finite values.
std::string FormatShortest(double aValue);
std::string FormatShortest(long double aValue);

/// Reads a decimal number written with '.' or ',' as the decimal separator: blanks around it,
/// an optional sign, digits with an optional fraction (".5" and "5." included), an optional
/// exponent. No thousands separators, no hexadecimal, no "inf" or "nan". A value too large for a
/// double is refused; one too small becomes zero. Returns false instead of raising.
bool TryStrToFloatInvariant(std::string_view aText, double& aValue);
/// The same, raising EConvertError "'<text>' is not a valid floating point value".
double StrToFloatInvariant(std::string_view aText);

} // namespace orbis
