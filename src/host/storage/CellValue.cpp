/*
 * Turns automation VARIANT values into TCellValue cells for a field type, and maps field types to
 * SQL column types. CellFromVariant first tries the conversions the field's type takes. A value
 * none of them accepts is kept in a kind of its own, and only a variant type that none of the
 * fallbacks covers raises a type mismatch. Dates are written as ISO text by FormatOleDate, using
 * day-count conversions to and from the civil calendar. BSTR text is turned into UTF-8 by a
 * single-pass encoder.
 */
#include "host/storage/CellValue.h"

#include "base/MessageFormat.h"
#include "base/JsonWriter.h"
#include "host/storage/HostError.h"
#include "host/storage/HostMessages.h"
#include "hostapi/OrbisApi.h"
#include "platform/WideString.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace orbis
{

namespace
{

[[noreturn]] void RaiseMismatch(const std::string& aFieldName)
{
    throw EHostError(FormatMessage(HostMessages::TypeMismatch, {aFieldName}), DISP_E_TYPEMISMATCH);
}

TCellValue Integer(std::int64_t aValue)
{
    TCellValue cell;
    cell.Kind = TCellValue::cvInteger;
    cell.Integer = aValue;
    return cell;
}

TCellValue Real(double aValue)
{
    TCellValue cell;
    // SQLite stores NaN as NULL; saying so here keeps the stored and the written value the same.
    if (std::isnan(aValue))
        return cell;
    cell.Kind = TCellValue::cvReal;
    cell.Real = aValue;
    return cell;
}

TCellValue Text(std::string aValue, TCellValue::TKind aKind = TCellValue::cvText)
{
    TCellValue cell;
    cell.Kind = aKind;
    cell.Text = std::move(aValue);
    return cell;
}

bool ParseInteger(const std::string& aText, std::int64_t& aValue)
{
    const char* end = aText.data() + aText.size();
    const auto [ptr, error] = std::from_chars(aText.data(), end, aValue);
    // from_chars allows no leading spaces or '+', and ptr == end rejects trailing text, so "12"
    // parses while " 12", "12 " and "1.5" do not.
    return error == std::errc() && ptr == end && !aText.empty();
}

bool ParseReal(const std::string& aText, double& aValue)
{
    const char* end = aText.data() + aText.size();
    const auto [ptr, error] = std::from_chars(aText.data(), end, aValue);
    return error == std::errc() && ptr == end && !aText.empty();
}

/// Whether the value is a whole number that fits a 64-bit integer.
bool WholeInt64(double aValue, std::int64_t& aResult)
{
    // 9.2233720368547758e18 is 2^63. It is excluded because the int64 maximum is 2^63 - 1, while
    // -2^63 itself fits.
    if (!std::isfinite(aValue) || aValue != std::trunc(aValue) || aValue < -9.2233720368547758e18 ||
        aValue >= 9.2233720368547758e18)
        return false;
    aResult = static_cast<std::int64_t>(aValue);
    return true;
}

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t aYear, unsigned aMonth, unsigned aDay)
{
    // Years are counted from March, so February falls at the end of a year and the leap day needs
    // no special case.
    aYear -= aMonth <= 2;
    // 146097 is the number of days in a 400-year Gregorian cycle; the subtraction makes the
    // division round down for negative years.
    const std::int64_t era = (aYear >= 0 ? aYear : aYear - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(aYear - era * 400);
    const unsigned dayOfYear = (153 * (aMonth > 2 ? aMonth - 3 : aMonth + 9) + 2) / 5 + aDay - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

void CivilFromDays(std::int64_t aDays, std::int64_t& aYear, unsigned& aMonth, unsigned& aDay)
{
    // The shift puts day 0 on 1 March of year 0, where the March-based eras begin.
    aDays += 719468;
    const std::int64_t era = (aDays >= 0 ? aDays : aDays - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(aDays - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    aDay = dayOfYear - (153 * shifted + 2) / 5 + 1;
    aMonth = shifted < 10 ? shifted + 3 : shifted - 9;
    aYear = static_cast<std::int64_t>(yearOfEra) + era * 400 + (aMonth <= 2);
}

/// A BSTR's text as UTF-8, converted in one pass into a buffer sized for the worst case (every
/// value of every imported text field goes through here).
std::string Utf8OfBStr(const OLECHAR* aText)
{
    const std::size_t length = SysStringLen(aText);
    // One UTF-16 unit never needs more than 3 UTF-8 bytes, so the buffer cannot overflow and is
    // trimmed to the written length at the end.
    std::string result(3 * length, '\0');
    char* out = result.data();
    for (std::size_t i = 0; i < length; ++i)
    {
        char32_t code = aText[i];
        if (code < 0x80)
        {
            *out++ = static_cast<char>(code);
            continue;
        }
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && aText[i + 1] >= 0xDC00 &&
            aText[i + 1] <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (aText[++i] - 0xDC00u);
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD; // an unpaired surrogate
        // Two bytes: U+00E9 becomes 0xC3 then 0xA9, the second written by the shared last-byte
        // line after the branches.
        if (code < 0x800)
        {
            *out++ = static_cast<char>(0xC0 | (code >> 6));
        }
        else if (code < 0x10000)
        {
            *out++ = static_cast<char>(0xE0 | (code >> 12));
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        }
        else
        {
            // Four bytes from a surrogate pair, which took two of the three bytes reserved per unit.
            *out++ = static_cast<char>(0xF0 | (code >> 18));
            *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        }
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    return result;
}

} // namespace

bool IsKnownFieldType(std::int32_t aType)
{
    switch (aType)
    {
    case oftString:
    case oftMemo:
    case oftInteger:
    case oftLargeInt:
    case oftFloat:
    case oftCurrency:
    case oftDate:
    case oftTime:
    case oftDateTime:
    case oftBoolean:
    case oftBinary:
        return true;
    default:
        return false;
    }
}

std::string SqlTypeOfField(std::int32_t aType, std::int32_t aSize)
{
    switch (aType)
    {
    case oftString:
        // For example, 40 gives "VARCHAR(40)"; a size of 0 or less gives a plain VARCHAR.
        return aSize > 0 ? "VARCHAR(" + std::to_string(aSize) + ")" : "VARCHAR";
    case oftMemo:
        return "TEXT";
    case oftInteger:
        return "INTEGER";
    case oftLargeInt:
        return "BIGINT";
    case oftFloat:
        return "REAL";
    case oftCurrency:
        return "DECIMAL(19,4)";
    case oftDate:
        return "DATE";
    case oftTime:
        return "TIME";
    case oftDateTime:
        return "DATETIME";
    case oftBoolean:
        return "BOOLEAN";
    case oftBinary:
        return "BLOB";
    default:
        // Accepts exactly the eleven types that IsKnownFieldType accepts; any other type fails
        // with E_INVALIDARG.
        throw EHostError(FormatMessage(HostMessages::BadFieldType, {std::to_string(aType)}),
                         E_INVALIDARG);
    }
}

std::string FormatOleDate(double aDays)
{
    // The range of the platform's date-time values: 1 January 100 to 31 December 9999.
    if (!(aDays >= -657434.0 && aDays < 2958466.0))
        throw EHostError(
            FormatMessage(HostMessages::DateOutOfRange, {TJsonWriter::FormatNumber(aDays)}),
            DISP_E_TYPEMISMATCH);
    const double whole = std::trunc(aDays);
    // The fraction is the time of day whatever the sign: -1.25 is 29 December 1899, 06:00.
    auto milliseconds = static_cast<std::int64_t>(std::llround(std::fabs(aDays - whole) * 86400000.0));
    std::int64_t day = static_cast<std::int64_t>(whole) + DaysFromCivil(1899, 12, 30);
    // Rounding can reach a full day: a fraction of 0.9999999999 rounds to 86400000 ms, which moves
    // on to the next day at midnight and so is written with no time part.
    if (milliseconds >= 86400000)
    {
        milliseconds -= 86400000;
        ++day;
    }
    std::int64_t year;
    unsigned month, dayOfMonth;
    CivilFromDays(day, year, month, dayOfMonth);
    // Written by hand: an import formats one per date value, and snprintf was most of its cost.
    // The year lies in 100..9999, so four digits always hold it.
    char text[24];
    char* end = text;
    const auto put = [&end](std::int64_t aValue, int aWidth)
    {
        // Writes the digits from right to left, padded with zeros: month 3 becomes "03" and
        // milliseconds 5 becomes "005".
        for (int i = aWidth - 1; i >= 0; --i, aValue /= 10)
            end[i] = static_cast<char>('0' + aValue % 10);
        end += aWidth;
    };
    put(year, 4);
    *end++ = '-';
    put(month, 2);
    *end++ = '-';
    put(dayOfMonth, 2);
    // A whole day is written as a date only; 1.5 gives "1899-12-31T12:00:00.000".
    if (milliseconds != 0)
    {
        *end++ = 'T';
        put(milliseconds / 3600000, 2);
        *end++ = ':';
        put(milliseconds / 60000 % 60, 2);
        *end++ = ':';
        put(milliseconds / 1000 % 60, 2);
        *end++ = '.';
        put(milliseconds % 1000, 3);
    }
    return std::string(text, end);
}

TCellValue CellFromVariant(const VARIANT& aValue, std::int32_t aType, const std::string& aFieldName)
{
    const std::uint16_t vt = aValue.vt;
    if (vt == VT_EMPTY || vt == VT_NULL)
        return {};
    const bool isInteger = vt == VT_I2 || vt == VT_I4 || vt == VT_I8;
    const std::int64_t integer = vt == VT_I2   ? aValue.iVal
                                 : vt == VT_I4 ? aValue.lVal
                                 : vt == VT_I8 ? aValue.llVal
                                               : 0;
    // A BSTR is converted once, before the switch, so every branch and fallback below can use the
    // same text.
    std::string text = vt == VT_BSTR ? Utf8OfBStr(aValue.bstrVal) : std::string();

    switch (aType)
    {
    case oftString:
    case oftMemo:
        if (vt == VT_BSTR)
            return Text(std::move(text));
        if (isInteger)
            return Text(std::to_string(integer));
        if (vt == VT_R8)
            return Text(TJsonWriter::FormatNumber(aValue.dblVal));
        break;
    case oftInteger:
    case oftLargeInt:
    {
        std::int64_t result;
        if (isInteger)
            return Integer(integer);
        if (vt == VT_BOOL)
            return Integer(aValue.boolVal ? 1 : 0);
        if (vt == VT_R8 && WholeInt64(aValue.dblVal, result))
            return Integer(result);
        // Currency is scaled by 10000, so 3.0000 (30000) becomes 3, while 1.5 falls through to the
        // fallbacks and is stored as the real 1.5.
        if (vt == VT_CY && aValue.cyVal.int64 % 10000 == 0)
            return Integer(aValue.cyVal.int64 / 10000);
        if (vt == VT_BSTR && ParseInteger(text, result))
            return Integer(result);
        break;
    }
    case oftFloat:
    case oftCurrency:
    {
        double result;
        if (isInteger)
            return Real(static_cast<double>(integer));
        if (vt == VT_R8)
            return Real(aValue.dblVal);
        if (vt == VT_CY)
            return Real(static_cast<double>(aValue.cyVal.int64) / 10000.0);
        if (vt == VT_BSTR && ParseReal(text, result))
            return Real(result);
        break;
    }
    case oftDate:
    case oftTime:
    case oftDateTime:
        // VT_R8 is read through the date member; both are doubles in the same storage of the
        // union.
        if (vt == VT_DATE || vt == VT_R8)
            return Text(FormatOleDate(aValue.date));
        if (isInteger)
            return Text(FormatOleDate(static_cast<double>(integer)));
        break;
    case oftBoolean:
        // VARIANT_TRUE is -1; any nonzero value is stored as 1.
        if (vt == VT_BOOL)
            return Integer(aValue.boolVal ? 1 : 0);
        if (isInteger)
            return Integer(integer != 0 ? 1 : 0);
        break;
    case oftBinary:
        if (vt == VT_BSTR)
            return Text(std::move(text), TCellValue::cvBlob);
        break;
    default:
        break;
    }
    // A value the field's type does not take is kept as it is, as SQLite keeps it in a column
    // of another type: a table that maps two fields of different kinds to one host field (ID
    // and ID_) keeps its second value instead of losing the record.
    double number;
    // For a numeric, date or boolean field, text that reads as a number is stored as a real: "1.5"
    // given to an integer field becomes 1.5, while "abc" stays text.
    if (vt == VT_BSTR && aType != oftString && aType != oftMemo && aType != oftBinary && ParseReal(text, number))
        return Real(number);
    if (vt == VT_BSTR)
        return Text(std::move(text));
    if (isInteger)
        return Integer(integer);
    if (vt == VT_R8)
        return Real(aValue.dblVal);
    if (vt == VT_BOOL)
        return Integer(aValue.boolVal ? 1 : 0);
    if (vt == VT_CY)
        return Real(static_cast<double>(aValue.cyVal.int64) / 10000.0);
    if (vt == VT_DATE)
        return Text(FormatOleDate(aValue.date));
    // Reached only for variant types none of the fallbacks cover, such as an object or an array;
    // RaiseMismatch is noreturn, so no return is needed after it.
    RaiseMismatch(aFieldName);
}

} // namespace orbis
