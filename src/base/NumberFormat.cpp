/*
 * Turns numbers into texts, and reads them back, without using the global locale. FormatGeneral
 * and FormatFixed both take 18 significant digits from std::to_chars through ToDecimalDigits.
 * RoundDigits then rounds that digit string half up, and FixedText lays the digits out around the
 * separator. The process-wide separator is held in an atomic: DecimalSeparator fills it lazily
 * from the environment's locale, and SetDecimalSeparator and ResetDecimalSeparator overwrite or
 * clear it. TryStrToFloatInvariant checks the whole grammar by hand before handing the text to
 * std::from_chars, and StrToFloatInvariant raises EConvertError on failure.
 */
#include "base/NumberFormat.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <stdexcept>
#include <system_error>

namespace orbis
{

namespace
{

constexpr int MaxFixedDecimals = 1000;

// 0 while the separator has not been decided yet.
std::atomic<char> gDecimalSeparator{0};

// Decimal digits and exponent of a finite, non-zero value in scientific notation.
struct TDecimalDigits
{
    bool Negative = false;
    std::string Digits = "0"; // without the point; the first digit is not zero unless all are
    int Exponent = 0;         // the place of the first digit: d1 stands for d1 * 10^Exponent
};

// Precision aSignificantDigits - 1 in scientific form leaves one digit before the point: with 18
// digits, 1234.5 gives "1.23450000000000000e+03", so Digits becomes "123450000000000000" and
// Exponent becomes 3. The caller must pass a finite, non-zero value.
TDecimalDigits ToDecimalDigits(long double aValue, int aSignificantDigits)
{
    char buffer[128];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue, std::chars_format::scientific,
                                      aSignificantDigits - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    TDecimalDigits digits;
    digits.Digits.clear();
    std::size_t pos = 0;
    if (text[pos] == '-')
    {
        digits.Negative = true;
        ++pos;
    }
    const std::size_t ePos = text.find('e');
    for (std::size_t i = pos; i < ePos; ++i)
        if (text[i] != '.')
            digits.Digits += text[i];
    // The text after 'e' carries its own sign, such as "+03" or "-05", and atoi reads that sign.
    digits.Exponent = std::atoi(std::string(text.substr(ePos + 1)).c_str());
    return digits;
}

// Rounds the digits to aKeep significant digits, halves upwards, as the decimal digits of the
// fixed and general formats have always been rounded (0.125 with two decimals is 0.13). Fewer
// than one digit kept leaves "0" or a single "1" one place above the last kept one.
void RoundDigits(TDecimalDigits& aDigits, int aKeep)
{
    std::string& digits = aDigits.Digits;
    if (aKeep >= static_cast<int>(digits.size()))
        return;
    // A negative count means the value lies more than one place below the last kept place.
    // FormatFixed of 0.0004 with 2 decimals keeps -4 + 1 + 2 = -1 digits and gets "0".
    if (aKeep < 0)
    {
        digits = "0";
        return;
    }
    // With zero digits kept, the first digit alone decides. For 0.006 with 2 decimals, aKeep is 0
    // and '6' rounds up, so the empty string gets a '1' and Exponent becomes -2, giving 0.01.
    const bool up = digits[static_cast<std::size_t>(aKeep)] >= '5';
    digits.resize(static_cast<std::size_t>(aKeep));
    if (!up)
    {
        if (digits.empty())
            digits = "0";
        return;
    }
    int i = aKeep - 1;
    // The carry runs left over nines. "996" kept to 2 digits becomes "00", then "100" with
    // Exponent + 1, so 9.96 with one decimal is written 10.0.
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
        digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0)
        ++digits[static_cast<std::size_t>(i)];
    else
    {
        digits.insert(digits.begin(), '1');
        ++aDigits.Exponent;
    }
}

// Writes the digits in fixed notation with exactly aDecimals decimals (no sign).
std::string FixedText(const TDecimalDigits& aDigits, int aDecimals, char aDecimalSeparator)
{
    const std::string& digits = aDigits.Digits;
    const int count = static_cast<int>(digits.size());
    // Maps a decimal place (the power of ten) to the index Exponent - place. Places outside the
    // digit string read as '0'.
    auto digitAt = [&](int aPlace) -> char
    {
        const int index = aDigits.Exponent - aPlace;
        return index >= 0 && index < count ? digits[static_cast<std::size_t>(index)] : '0';
    };
    std::string text;
    // A negative Exponent means the integer part is zero.
    if (digits == "0" || aDigits.Exponent < 0)
        text = "0";
    else
        for (int place = aDigits.Exponent; place >= 0; --place)
            text += digitAt(place);
    if (aDecimals > 0)
    {
        text += aDecimalSeparator;
        for (int place = -1; place >= -aDecimals; --place)
            text += digitAt(place);
    }
    return text;
}

// Returns false for finite values and leaves aText untouched.
bool FormatNonFinite(long double aValue, std::string& aText)
{
    if (std::isnan(aValue))
        aText = "NAN";
    else if (std::isinf(aValue))
        aText = aValue < 0 ? "-INF" : "INF";
    else
        return false;
    return true;
}

char NormalizeSeparator(char aSeparator)
{
    // Anything but ',' becomes '.', the only other separator that TryStrToFloatInvariant accepts.
    return aSeparator == ',' ? ',' : '.';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

char LocaleDecimalSeparator(const char* aLocaleName)
{
    try
    {
        // The std::locale constructor throws std::runtime_error for a name it cannot find; ""
        // names the environment's locale.
        const std::locale locale(aLocaleName);
        return NormalizeSeparator(std::use_facet<std::numpunct<char>>(locale).decimal_point());
    }
    catch (const std::runtime_error&)
    {
        return '.'; // the named locale is not installed
    }
}

char DecimalSeparator()
{
    char separator = gDecimalSeparator.load();
    // 0 marks "not decided yet"; ResetDecimalSeparator stores it again.
    if (separator == 0)
    {
        separator = LocaleDecimalSeparator("");
        char expected = 0;
        // If another thread, or SetDecimalSeparator, stored a separator first, that value wins and
        // is returned instead of the one just read.
        if (!gDecimalSeparator.compare_exchange_strong(expected, separator))
            separator = expected;
    }
    return separator;
}

void SetDecimalSeparator(char aSeparator)
{
    gDecimalSeparator.store(NormalizeSeparator(aSeparator));
}

void ResetDecimalSeparator()
{
    gDecimalSeparator.store(0);
}

std::string FormatGeneral(long double aValue, char aDecimalSeparator)
{
    std::string text;
    if (FormatNonFinite(aValue, text))
        return text;
    if (aValue == 0)
        return "0";
    TDecimalDigits d = ToDecimalDigits(aValue, FixedFormatDigits);
    // The 18-digit text is rounded to 15 digits. Trailing zeros are then dropped, but a lone digit
    // stays.
    RoundDigits(d, GeneralFormatDigits);
    while (d.Digits.size() > 1 && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Negative)
        text += '-';
    // The choice uses the exponent after rounding. 123.45 has Exponent 2, so it is fixed with 5 -
    // 1 - 2 = 2 decimals. 1e20 (Exponent 20) becomes "1E020", and 0.00001 (Exponent -5) becomes
    // "1E-005".
    if (d.Exponent >= -4 && d.Exponent < GeneralFormatDigits)
    {
        const int fractionDigits = std::max(0, static_cast<int>(d.Digits.size()) - 1 - d.Exponent);
        return text + FixedText(d, fractionDigits, aDecimalSeparator);
    }
    text += d.Digits[0];
    if (d.Digits.size() > 1)
        text += aDecimalSeparator + d.Digits.substr(1);
    text += 'E';
    if (d.Exponent < 0)
        text += '-';
    text += FormatZeroPadded(std::abs(d.Exponent), 3);
    return text;
}

std::string FormatFixed(long double aValue, int aDecimals, char aDecimalSeparator)
{
    std::string text;
    if (FormatNonFinite(aValue, text))
        return text;
    // Beyond about 4950 decimals even the smallest extended value shows only zeros; the cap
    // keeps the texts bounded.
    aDecimals = std::clamp(aDecimals, 0, MaxFixedDecimals);
    if (aValue == 0)
        return FixedText(TDecimalDigits{}, aDecimals, aDecimalSeparator);
    TDecimalDigits d = ToDecimalDigits(aValue, FixedFormatDigits);
    // Keeps the integer digits plus aDecimals more. For 0.125 with 2 decimals, Exponent -1 keeps 2
    // digits, and "125" rounds to "13", giving 0.13.
    RoundDigits(d, d.Exponent + 1 + aDecimals);
    // Rounding to "0" drops the sign: -0.001 with 2 decimals gives "0.00".
    if (d.Negative && d.Digits != "0")
        text += '-';
    return text + FixedText(d, aDecimals, aDecimalSeparator);
}

std::string FormatZeroPadded(long long aValue, int aMinDigits)
{
    const bool negative = aValue < 0;
    // Through unsigned arithmetic so that the smallest long long has a magnitude too.
    unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(aValue) : static_cast<unsigned long long>(aValue);
    std::string digits = std::to_string(magnitude);
    // A value that already has aMinDigits digits or more is left unpadded.
    if (static_cast<int>(digits.size()) < aMinDigits)
        digits.insert(0, static_cast<std::size_t>(aMinDigits) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::string FormatShortest(double aValue)
{
    char buffer[64];
    // std::to_chars without a format gives the shortest round-trip text and always uses '.'.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue);
    return std::string(buffer, result.ptr);
}

std::string FormatShortest(long double aValue)
{
    char buffer[128];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue);
    return std::string(buffer, result.ptr);
}

bool TryStrToFloatInvariant(std::string_view aText, double& aValue)
{
    std::size_t begin = 0;
    std::size_t end = aText.size();
    // Only spaces are trimmed; tabs and other blanks make the grammar check fail.
    while (begin < end && aText[begin] == ' ')
        ++begin;
    while (end > begin && aText[end - 1] == ' ')
        --end;
    std::string text(aText.substr(begin, end - begin));
    // With commas turned into points, "1,5" reads as 1.5. A second separator, as in "1,5,3", fails
    // the grammar check because only one point is allowed.
    for (char& c : text)
        if (c == ',')
            c = '.';

    // Check the whole grammar first: from_chars alone would accept a leading part of the text.
    std::size_t pos = 0;
    const bool negative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        ++pos;
    const std::size_t mantissaBegin = pos;
    std::size_t integerDigits = 0, fractionDigits = 0;
    int leadingZeros = 0; // zeros before the first significant digit, over the point
    bool significantSeen = false;
    // integerDigits counts from the first non-zero digit, so "007" has 1.
    while (pos < text.size() && IsDigit(text[pos]))
    {
        significantSeen = significantSeen || text[pos] != '0';
        if (significantSeen)
            ++integerDigits;
        ++pos;
    }
    const bool hasIntegerPart = pos > mantissaBegin;
    if (pos < text.size() && text[pos] == '.')
    {
        ++pos;
        while (pos < text.size() && IsDigit(text[pos]))
        {
            // Counts zeros after the point only while no significant digit has appeared: "0.003"
            // has 2.
            if (!significantSeen && text[pos] == '0')
                ++leadingZeros;
            significantSeen = significantSeen || text[pos] != '0';
            ++fractionDigits;
            ++pos;
        }
    }
    // Digits are needed on at least one side of the point, so ".", "-" and "e5" are refused.
    if (!hasIntegerPart && fractionDigits == 0)
        return false;
    long long exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E'))
    {
        ++pos;
        const bool negativeExponent = pos < text.size() && text[pos] == '-';
        if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
            ++pos;
        const std::size_t exponentBegin = pos;
        while (pos < text.size() && IsDigit(text[pos]))
        {
            // Stops growing at a bound far beyond any double exponent, so long exponent texts
            // cannot overflow the accumulator.
            if (exponent < 100000000)
                exponent = exponent * 10 + (text[pos] - '0');
            ++pos;
        }
        if (pos == exponentBegin)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (pos != text.size())
        return false;

    // std::from_chars does not accept a leading '+', so it is skipped here.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    double value = 0;
    const auto result = std::from_chars(first, text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range)
    {
        // Decimal position of the first significant digit decides between overflow and underflow.
        const long long magnitude =
            (integerDigits > 0 ? static_cast<long long>(integerDigits) - 1 : -1LL - leadingZeros) + exponent;
        if (magnitude >= 0)
            return false;
        value = negative ? -0.0 : 0.0;
    }
    else if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return false;
    aValue = value;
    return true;
}

double StrToFloatInvariant(std::string_view aText)
{
    double value = 0;
    if (!TryStrToFloatInvariant(aText, value))
        throw EConvertError("'" + std::string(aText) + "' is not a valid floating point value");
    return value;
}

} // namespace orbis
