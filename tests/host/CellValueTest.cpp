/*
 * Checks two conversions used when storing values in the host. FormatOleDate turns a day count
 * into ISO text. CellFromVariant turns a VARIANT and a target field type into a TCellValue of kind
 * text, integer, real, blob or null. The tests cover the date range and rounding, the kind chosen
 * for each value and field type, UTF-8 output from BSTR text, values kept in their own kind when
 * the field type does not take them, and the refusal of a date outside the calendar.
 */
#include "host/storage/CellValue.h"

#include "host/storage/HostError.h"
#include "hostapi/OrbisApi.h"
#include "platform/WideString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orbis;

TEST(CellValueTest, FormatsDateTimesAsIsoText)
{
    struct TCase
    {
        double Days;
        const char* Text;
    };
    // Whole days print as a date alone; others add the time to the millisecond. -1.25 gives
    // 1899-12-29T06:00, so the 0.25 counts forward from day -1 rather than back from a floor. 1.0
    // - 1e-12 rounds up to the next whole day, and 0.999 of a day is 86313.6 seconds,
    // 23:58:33.600.
    const TCase cases[] = {
        {0.0, "1899-12-30"},
        {37028.0, "2001-05-17"},
        {37028.43090277778, "2001-05-17T10:20:30.000"},
        {0.5, "1899-12-30T12:00:00.000"},
        {-1.25, "1899-12-29T06:00:00.000"},
        {1.0 - 1e-12, "1899-12-31"},
        {-657434.0, "0100-01-01"},
        {2958465.999, "9999-12-31T23:58:33.600"},
        {59.0, "1900-02-27"},
        {60.0, "1900-02-28"},
        {61.0, "1900-03-01"},
    };
    // Days 59 to 61 step from 27 February straight to 1 March 1900, so no 29 February is counted.
    for (const TCase& c : cases)
        EXPECT_EQ(FormatOleDate(c.Days), c.Text) << c.Days;
    // The accepted range runs from -657434 (0100-01-01) up to 2958465.999. One day beyond either
    // end, NaN or a huge value throws EHostError.
    for (const double bad : {std::nan(""), 1e300, -657435.0, 2958466.0})
        EXPECT_THROW(FormatOleDate(bad), EHostError) << bad;
}

TEST(CellValueTest, ConvertsValuesToTheFieldsStoredForm)
{
    TVariant text = TVariant::FromUtf8("Москва");
    TVariant number = TVariant::FromUtf8("42");
    struct TCase
    {
        const char* Name;
        VARIANT Value;
        std::int32_t Type;
        TCellValue::TKind Kind;
        std::int64_t Integer;
        double Real;
        std::string Text;
    };
    // Dates bound for date fields come back as ISO text, not numbers. Currency 123456 becomes
    // 12.3456, a scale of 10000. A Boolean becomes integer 1, text for oftBinary becomes a blob of
    // its UTF-8 bytes, and NaN counts as null like VT_NULL and VT_EMPTY.
    const TCase cases[] = {
        {"text to string", text.Pass(), oftString, TCellValue::cvText, 0, 0, "Москва"},
        {"int to memo", TVariant::FromInt32(7).Pass(), oftMemo, TCellValue::cvText, 0, 0, "7"},
        {"int32 to integer", TVariant::FromInt32(-5).Pass(), oftInteger, TCellValue::cvInteger, -5, 0, ""},
        {"int64 stays whole", TVariant::FromInt64(1ll << 40).Pass(), oftInteger, TCellValue::cvInteger,
         1ll << 40, 0, ""},
        {"whole double to integer", TVariant::FromDouble(3.0).Pass(), oftLargeInt, TCellValue::cvInteger, 3,
         0, ""},
        {"digits to integer", number.Pass(), oftInteger, TCellValue::cvInteger, 42, 0, ""},
        {"double to float", TVariant::FromDouble(2.5).Pass(), oftFloat, TCellValue::cvReal, 0, 2.5, ""},
        {"currency to currency", TVariant::FromCurrency(123456).Pass(), oftCurrency, TCellValue::cvReal, 0,
         12.3456, ""},
        {"date to date", TVariant::FromDate(37028.0).Pass(), oftDate, TCellValue::cvText, 0, 0, "2001-05-17"},
        {"date to time", TVariant::FromDate(0.75).Pass(), oftTime, TCellValue::cvText, 0, 0,
         "1899-12-30T18:00:00.000"},
        {"bool to boolean", TVariant::FromBool(true).Pass(), oftBoolean, TCellValue::cvInteger, 1, 0, ""},
        {"null to anything", TVariant::Null().Pass(), oftInteger, TCellValue::cvNull, 0, 0, ""},
        {"empty to anything", TVariant().Pass(), oftDate, TCellValue::cvNull, 0, 0, ""},
        {"NaN is null", TVariant::FromDouble(std::nan("")).Pass(), oftFloat, TCellValue::cvNull, 0, 0, ""},
        {"text to binary", text.Pass(), oftBinary, TCellValue::cvBlob, 0, 0, "Москва"},
    };
    for (const TCase& c : cases)
    {
        const TCellValue cell = CellFromVariant(c.Value, c.Type, "F");
        EXPECT_EQ(cell.Kind, c.Kind) << c.Name;
        EXPECT_EQ(cell.Integer, c.Integer) << c.Name;
        EXPECT_DOUBLE_EQ(cell.Real, c.Real) << c.Name;
        EXPECT_EQ(cell.Text, c.Text) << c.Name;
    }
}

TEST(CellValueTest, TextIsStoredAsUtf8WhateverItsCharacters)
{
    TVariant mixed = TVariant::FromUtf8("aЖ€\xF0\x9F\x98\x80z");
    EXPECT_EQ(CellFromVariant(mixed.Pass(), oftString, "F").Text, "aЖ€\xF0\x9F\x98\x80z");
    // An unpaired surrogate becomes the replacement character.
    const char16_t broken[] = {u'x', 0xD800, u'y'};
    // The VARIANT is built by hand with SysAllocStringLen so the BSTR can hold a lone 0xD800 unit;
    // VariantClear frees that string afterwards.
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocStringLen(broken, 3);
    EXPECT_EQ(CellFromVariant(value, oftMemo, "F").Text, "x\xEF\xBF\xBDy");
    VariantClear(&value);
}

TEST(CellValueTest, KeepsValuesOfAnotherKindAsSqliteDoes)
{
    // Two table fields of different kinds may go to one host field (ID and ID_): the value the
    // field's type does not take is stored in its own kind rather than refused.
    const TVariant word = TVariant::FromUtf8("abc");
    const TVariant decimal = TVariant::FromUtf8("2.5");
    // Numeric text takes a numeric kind, so "2.5" for an integer field becomes real 2.5, while
    // "abc" stays text. A non-whole double stays real, and 1.0 bound for a Boolean stays real
    // rather than becoming 1.
    const struct
    {
        VARIANT Value;
        std::int32_t Type;
        TCellValue::TKind Kind;
        std::string Text;
        std::int64_t Integer;
        double Real;
    } cases[] = {
        {word.Pass(), oftInteger, TCellValue::cvText, "abc", 0, 0},
        {decimal.Pass(), oftInteger, TCellValue::cvReal, "", 0, 2.5},
        {TVariant::FromDouble(2.5).Pass(), oftInteger, TCellValue::cvReal, "", 0, 2.5},
        {word.Pass(), oftFloat, TCellValue::cvText, "abc", 0, 0},
        {word.Pass(), oftDate, TCellValue::cvText, "abc", 0, 0},
        {TVariant::FromDouble(1.0).Pass(), oftBoolean, TCellValue::cvReal, "", 0, 1.0},
        {TVariant::FromInt32(1).Pass(), oftBinary, TCellValue::cvInteger, "", 1, 0},
        {TVariant::FromDate(36000.5).Pass(), oftString, TCellValue::cvText, "1998-07-24T12:00:00.000", 0, 0},
        {TVariant::FromBool(true).Pass(), oftFloat, TCellValue::cvInteger, "", 1, 0},
    };
    for (const auto& c : cases)
    {
        const TCellValue cell = CellFromVariant(c.Value, c.Type, "POP");
        EXPECT_EQ(cell.Kind, c.Kind) << c.Type;
        EXPECT_EQ(cell.Text, c.Text) << c.Type;
        EXPECT_EQ(cell.Integer, c.Integer) << c.Type;
        EXPECT_EQ(cell.Real, c.Real) << c.Type;
    }
}

TEST(CellValueTest, RefusesOnlyDatesOutsideTheCalendar)
{
    try
    {
        // Unlike the kind mismatches above, a 1e300 date for a datetime field throws, with
        // DISP_E_TYPEMISMATCH as the code.
        CellFromVariant(TVariant::FromDouble(1e300).Pass(), oftDateTime, "POP");
        ADD_FAILURE() << "accepted";
    }
    catch (const EHostError& e)
    {
        EXPECT_EQ(e.Code(), DISP_E_TYPEMISMATCH);
    }
}
