/*
 * Tests the DBF reader against the file format itself: dialect detection, type letters and field
 * definitions, decoding of text-coded and binary values, FoxPro null flags, name handling, cursor
 * movement over deleted rows, the record count, header corrections written back on opening,
 * companion files, damaged or random bytes, read-only files and rows appended while open. Tables
 * come from WriteTable and TDbfWriter, or are assembled byte by byte and compared with the
 * writer's output. Each is opened with OpenTable and inspected through TDbf. OpenError turns an
 * exception raised while opening or reading into its message, so refusal cases compare strings
 * and, for EDbfError, check that a detail was given.
 */
#include "dbf/Dbf.h"
#include "dbf/DbfErrors.h"
#include "dbf/DbfGlobals.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbis;
using namespace orbis::test;

namespace
{

// One field, one row per value, each row holding that value as its raw bytes; the version defaults
// to dBASE III (0x03).
std::string WriteOne(const TTempDir& aDir, const TDbfWriterField& aField,
                     const std::vector<std::string>& aValues, std::uint8_t aVersion = 0x03)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string& value : aValues)
        rows.push_back({value});
    TDbfWriterOptions options;
    options.Version = aVersion;
    return WriteTable(aDir, "t.dbf", {aField}, rows, options);
}

/// The message of the error that opening the file raises; empty when it opens.
std::string OpenError(const std::string& aFileName, std::string* aDetail = nullptr)
{
    // Reading every value of every row is part of the check, so errors raised only when a value is
    // decoded count as refusals too.
    try
    {
        TDbf table;
        OpenTable(table, aFileName);
        for (table.First(); !table.Eof(); table.Next())
            for (int i = 0; i < table.FieldCount(); ++i)
                (void)table.ReadValue(i);
    }
    catch (const EDbfError& error)
    {
        // Only EDbfError has a detail; for other errors aDetail is left unchanged.
        if (aDetail)
            *aDetail = error.Detail();
        return error.what();
    }
    catch (const EError& error)
    {
        return error.what();
    }
    // An empty message means the table opened and read to its end.
    return {};
}

// Most significant byte first: BigEndian(0x80000001, 4) gives the bytes 80 00 00 01.
std::string BigEndian(std::uint64_t aBits, int aSize)
{
    std::string bytes;
    for (int i = aSize - 1; i >= 0; --i)
        bytes += static_cast<char>((aBits >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace

TEST(DbfFormatTest, DialectFollowsTheVersionByteAndLanguageDriver)
{
    struct TCase
    {
        std::uint8_t Version;
        std::uint8_t LangId;
        TXBaseVersion Dialect;
        int Level;
    };
    // The version byte sets the dialect, but a driver byte moves a dBASE III table to dBASE V, as
    // with 0x03 with 0x57 and 0x8B with 0xC9; 0x02, 0x30 to 0x32, 0xE5 and 0xF5 read as FoxPro
    // (level 25).
    const TCase cases[] = {
        {0x03, 0x00, TXBaseVersion::xBaseIII, 3}, {0x03, 0x57, TXBaseVersion::xBaseV, 5},
        {0x83, 0x00, TXBaseVersion::xBaseIII, 3}, {0x8B, 0x00, TXBaseVersion::xBaseIII, 3},
        {0x8B, 0xC9, TXBaseVersion::xBaseV, 5},   {0x43, 0x00, TXBaseVersion::xBaseIII, 3},
        {0xFB, 0x00, TXBaseVersion::xBaseIII, 3}, {0xF5, 0x00, TXBaseVersion::xFoxPro, 25},
        {0x30, 0x00, TXBaseVersion::xFoxPro, 25}, {0x31, 0x03, TXBaseVersion::xFoxPro, 25},
        {0x32, 0x00, TXBaseVersion::xFoxPro, 25}, {0x02, 0x00, TXBaseVersion::xFoxPro, 25},
        {0xE5, 0x00, TXBaseVersion::xFoxPro, 25}, {0x04, 0x00, TXBaseVersion::xBaseVII, 7},
        {0x8C, 0x00, TXBaseVersion::xBaseVII, 7},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.Version));
        TTempDir dir;
        TDbfWriterOptions options;
        options.Version = c.Version;
        options.LangId = c.LangId;
        const std::string file = WriteTable(dir, "t.dbf", {{"NAME", 'C', 5}}, {{"abc"}}, options);
        TDbf table;
        OpenTable(table, file);
        EXPECT_EQ(table.DbfVersion(), c.Dialect);
        EXPECT_EQ(table.TableLevel(), c.Level);
        EXPECT_EQ(table.GetAsString(0), "abc");
    }
    // These version bytes are refused outright with the generic message, while 0x02 above is
    // accepted.
    for (const int refused : {0x07, 0x00, 0x01, 0x06, 0x0E})
    {
        TTempDir dir;
        TDbfWriterOptions options;
        options.Version = static_cast<std::uint8_t>(refused);
        const std::string file = WriteTable(dir, "t.dbf", {{"NAME", 'C', 5}}, {{"abc"}}, options);
        EXPECT_EQ(OpenError(file), "Invalid DBF file.") << static_cast<int>(refused);
    }
}

TEST(DbfFormatTest, TypeLettersGiveKindsAndPublishedSizes)
{
    struct TCase
    {
        char Type;
        int Length;
        int Decimals;
        std::uint8_t Version;
        TFieldType Kind;
        int Size;
        int Precision;
    };
    // Only character, BCD and byte fields publish a Size; N becomes smallint below 5 digits,
    // integer up to 9 and largeint from 10; decimals make it a float whose precision is at most
    // size - 2 (3,2 gives 1); the same letter B is a double in FoxPro and a blob in 0x83 tables.
    const TCase cases[] = {
        {'C', 40, 0, 0x03, TFieldType::ftString, 40, 0},
        {'C', 300, 0, 0xF5, TFieldType::ftString, 300, 0}, // FoxPro: length + 256 x decimals
        {'c', 12, 0, 0x03, TFieldType::ftString, 12, 0},
        {'\x91', 7, 0, 0x03, TFieldType::ftString, 7, 0},
        {'N', 4, 0, 0x03, TFieldType::ftSmallint, 0, 0},
        {'N', 5, 0, 0x03, TFieldType::ftInteger, 0, 0},
        {'N', 9, 0, 0x03, TFieldType::ftInteger, 0, 0},
        {'N', 10, 0, 0x03, TFieldType::ftLargeint, 0, 0},
        {'N', 25, 0, 0x03, TFieldType::ftLargeint, 0, 0},
        {'N', 12, 2, 0x03, TFieldType::ftFloat, 0, 2},
        {'N', 3, 2, 0x03, TFieldType::ftFloat, 0, 1},    // precision at most size - 2
        {'N', 24, 15, 0x03, TFieldType::ftFloat, 0, 15}, // size cut to 20
        {'F', 8, 3, 0x03, TFieldType::ftFloat, 0, 3},
        {'D', 8, 0, 0x03, TFieldType::ftDate, 0, 0},
        {'d', 8, 0, 0x03, TFieldType::ftDate, 0, 0},
        {'L', 1, 0, 0x03, TFieldType::ftBoolean, 0, 0},
        {'M', 10, 0, 0x83, TFieldType::ftMemo, 0, 0},
        {'M', 4, 0, 0x30, TFieldType::ftMemo, 0, 0},
        {'I', 4, 0, 0x30, TFieldType::ftInteger, 0, 0},
        {'+', 4, 0, 0x04, TFieldType::ftAutoInc, 0, 0},
        {'@', 8, 0, 0x04, TFieldType::ftDateTime, 0, 0},
        {'O', 8, 0, 0x04, TFieldType::ftFloat, 0, 0},
        {'T', 8, 0, 0x30, TFieldType::ftDateTime, 0, 0},
        {'T', 14, 0, 0x03, TFieldType::ftDateTime, 0, 0},
        {'B', 8, 2, 0x30, TFieldType::ftFloat, 0, 2},
        {'B', 10, 0, 0x83, TFieldType::ftBlob, 0, 0},
        {'G', 10, 0, 0x83, TFieldType::ftDBaseOle, 0, 0},
        {'Y', 8, 4, 0x30, TFieldType::ftBCD, 8, 0},
        {'0', 2, 0, 0x30, TFieldType::ftBytes, 2, 0},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(std::string(1, c.Type) + std::to_string(c.Length));
        TTempDir dir;
        // An empty value is enough, since only the field definition is checked.
        const std::string file = WriteOne(dir, {"VALUE", c.Type, c.Length, c.Decimals}, {""}, c.Version);
        TDbf table;
        OpenTable(table, file);
        ASSERT_EQ(table.FieldCount(), 1);
        const TFieldDef& def = table.FieldDefs()[0];
        EXPECT_EQ(def.DataType, c.Kind);
        EXPECT_EQ(def.Size, c.Size);
        EXPECT_EQ(def.Precision, c.Precision);
        // Autoincrement is the only kind published as read-only.
        EXPECT_EQ(def.ReadOnly, c.Kind == TFieldType::ftAutoInc);
    }
}

TEST(DbfFormatTest, RefusesDescriptorsThatGiveNoField)
{
    struct TCase
    {
        const char* Name;
        TDbfWriterField Field;
        std::uint8_t Version;
    };
    // Each descriptor is one the reader cannot turn into a field, and the refusal must carry a
    // detail naming the reason.
    const TCase cases[] = {
        {"unknown letter", {"A", 'X', 5}, 0x03},
        {"autoincrement outside dBASE 7", {"A", '+', 4}, 0x03},
        {"FoxPro varchar", {"A", 'V', 10}, 0x30},
        {"empty name", {"", 'C', 5}, 0x03},
        {"integer shorter than 4 bytes", {"A", 'I', 2}, 0x30},
        {"double shorter than 8 bytes", {"A", 'O', 4}, 0x04},
    };
    for (const TCase& c : cases)
    {
        TTempDir dir;
        const std::string file = WriteOne(dir, c.Field, {""}, c.Version);
        std::string detail;
        EXPECT_EQ(OpenError(file, &detail), "Invalid DBF file.") << c.Name;
        EXPECT_FALSE(detail.empty()) << c.Name;
    }
}

TEST(DbfFormatTest, ReadsTextCodedValues)
{
    struct TCase
    {
        TDbfWriterField Field;
        std::string Raw;
        TDbfValueKind Kind;
        std::string Text;
        double Number;
    };
    using K = TDbfValueKind;
    // Integer fields reject fractions, inner blanks, a lone sign and the star overflow fill;
    // values that fit 64 bits stay integers; floats take exponents but not commas or inf; text
    // keeps leading blanks, drops trailing ones and stops at NUL; only T or t is true; dates count
    // days from 1899-12-30, so 2001-05-17 gives 37028.
    const TCase cases[] = {
        {{"A", 'N', 4}, "12.5", K::vkNull, "", 0},
        {{"A", 'N', 4}, "  -7", K::vkInteger, "", -7},
        {{"A", 'N', 4}, " +12", K::vkInteger, "", 12},
        {{"A", 'N', 4}, "1 2", K::vkNull, "", 0},
        {{"A", 'N', 4}, "-", K::vkNull, "", 0},
        {{"A", 'N', 4}, "****", K::vkNull, "", 0},
        {{"A", 'N', 11}, "-2147483648", K::vkInteger, "", -2147483648.0},
        {{"A", 'N', 11}, "2147483648", K::vkInteger, "", 2147483648.0},
        {{"A", 'N', 20}, "9223372036854775807", K::vkInteger, "", 9223372036854775807.0},
        {{"A", 'N', 20}, "9223372036854775808", K::vkNull, "", 0},
        {{"A", 'N', 24}, "123", K::vkInteger, "", 123}, // right-aligned in a field wider than 20
        {{"A", 'N', 24, 15}, "-1234.500000000000000", K::vkFloat, "", -1234.5},
        {{"A", 'N', 12, 3}, "-1.5e3", K::vkFloat, "", -1500},
        {{"A", 'N', 12, 3}, "1,5", K::vkNull, "", 0},
        {{"A", 'N', 12, 3}, "inf", K::vkNull, "", 0},
        {{"A", 'N', 12, 3}, ".25", K::vkFloat, "", 0.25},
        {{"A", 'F', 12, 3}, "  3.125", K::vkFloat, "", 3.125},
        {{"A", 'C', 9}, "  abc  ", K::vkText, "  abc", 0},
        {{"A", 'C', 9}, "         ", K::vkNull, "", 0},
        {{"A", 'C', 9}, std::string("ab\0cd", 5), K::vkText, "ab", 0},
        {{"A", 'L', 1}, "T", K::vkBoolean, "", 1},
        {{"A", 'L', 1}, "t", K::vkBoolean, "", 1},
        {{"A", 'L', 1}, "Y", K::vkBoolean, "", 0},
        {{"A", 'L', 1}, "?", K::vkBoolean, "", 0},
        {{"A", 'L', 1}, " ", K::vkNull, "", 0},
        {{"A", 'D', 8}, "20010517", K::vkDateTime, "", 37028},
        {{"A", 'D', 8}, "19000301", K::vkDateTime, "", 61},
        {{"A", 'D', 8}, "2001xx17", K::vkDateTime, "", 36908}, // month not a number: 1
        {{"A", 'D', 8}, "        ", K::vkNull, "", 0},
    };
    for (const TCase& c : cases)
    {
        // The type letter and raw text name the failing case in the test output.
        SCOPED_TRACE(std::string(1, c.Field.Type) + " '" + c.Raw + "'");
        TTempDir dir;
        const std::string file = WriteOne(dir, c.Field, {c.Raw});
        TDbf table;
        OpenTable(table, file);
        const TDbfValue value = table.ReadValue(0);
        EXPECT_EQ(value.Kind, c.Kind);
        EXPECT_EQ(value.Text, c.Text);
        // The expected value sits in Number for every kind: integers compare as double, booleans
        // as nonzero, and text and null cases expect Number to be 0.
        if (c.Kind == K::vkInteger)
            EXPECT_EQ(static_cast<double>(value.Integer), c.Number);
        else if (c.Kind == K::vkBoolean)
            EXPECT_EQ(value.Boolean, c.Number != 0);
        else
            EXPECT_DOUBLE_EQ(value.Number, c.Number);
    }
}

TEST(DbfFormatTest, ImpossibleDatesReadAsZeroAndAreMarked)
{
    // 30 February, all zeros, month 13 and 29 February 1900 (1900 is not a leap year) are
    // impossible dates.
    for (const char* raw : {"20010230", "00000000", "20011301", "19000229"})
    {
        TTempDir dir;
        const std::string file = WriteOne(dir, {"D", 'D', 8}, {raw});
        TDbf table;
        OpenTable(table, file);
        const TDbfValue value = table.ReadValue(0);
        EXPECT_EQ(value.Kind, TDbfValueKind::vkDateTime) << raw;
        EXPECT_TRUE(value.ImpossibleDate) << raw;
        EXPECT_EQ(table.GetAsDateTime(0), 0.0) << raw;
        // The marked date still counts as a value: it reads as 0.0 but IsNull stays false.
        EXPECT_FALSE(table.IsNull(0)) << raw;
    }
}

TEST(DbfFormatTest, TypedReadersGiveZerosForNullAndLow32BitsAsInteger)
{
    TTempDir dir;
    // 4294967301 is 2^32 + 5, and the other three fields are empty.
    const std::string file =
        WriteTable(dir, "t.dbf", {{"BIG", 'N', 18}, {"S", 'C', 4}, {"L", 'L', 1}, {"D", 'D', 8}},
                   {{"4294967301", "", "", ""}});
    TDbf table;
    OpenTable(table, file);
    EXPECT_EQ(table.GetAsLargeInt(0), 4294967301LL);
    // GetAsInteger keeps the low 32 bits of the stored number: 4294967301 gives 5.
    EXPECT_EQ(table.GetAsInteger(0), 5);
    EXPECT_EQ(table.GetAsString(1), "");
    EXPECT_FALSE(table.GetAsBoolean(2));
    EXPECT_EQ(table.GetAsDateTime(3), 0.0);
    // A typed reader asked for another kind of value, here a float from an empty character field,
    // gives zero.
    EXPECT_EQ(table.GetAsFloat(1), 0.0);
}

TEST(DbfFormatTest, ReadsBinaryValues)
{
    // dBASE 7 O fields hold a big-endian double with the sign bit set for values that are not
    // negative and every bit inverted for negative ones.
    const auto signFlipped = [](double aValue)
    {
        const auto bits = std::bit_cast<std::uint64_t>(aValue);
        return BigEndian(aValue >= 0 ? bits ^ (1ULL << 63) : ~bits, 8);
    };
    struct TCase
    {
        const char* Name;
        TDbfWriterField Field;
        std::uint8_t Version;
        std::string Raw;
        TDbfValueKind Kind;
        double Number;
    };
    using K = TDbfValueKind;
    const TCase cases[] = {
        {"FoxPro I", {"A", 'I', 4}, 0x30, TDbfWriter::Int32LE(-5), K::vkInteger, -5},
        {"FoxPro I zero", {"A", 'I', 4}, 0x30, TDbfWriter::Int32LE(0), K::vkInteger, 0},
        {"dBASE 7 I", {"A", 'I', 4}, 0x04, BigEndian(0x80000001, 4), K::vkInteger, 1},
        {"dBASE 7 I negative", {"A", 'I', 4}, 0x04, BigEndian(0x7FFFFFFF, 4), K::vkInteger, -1},
        {"dBASE 7 I zero bytes", {"A", 'I', 4}, 0x04, BigEndian(0, 4), K::vkNull, 0},
        {"dBASE 7 autoincrement", {"A", '+', 4}, 0x04, BigEndian(0x80000007, 4), K::vkInteger, 7},
        {"O positive", {"A", 'O', 8}, 0x04, signFlipped(150.48), K::vkFloat, 150.48},
        {"O negative", {"A", 'O', 8}, 0x04, signFlipped(-199.99), K::vkFloat, -199.99},
        {"O zero bytes", {"A", 'O', 8}, 0x04, std::string(8, '\0'), K::vkNull, 0},
        {"FoxPro T",
         {"A", 'T', 8},
         0x30,
         TDbfWriter::Int32LE(2451545) + TDbfWriter::Int32LE(43200000),
         K::vkDateTime,
         36526.5},
        {"FoxPro T empty", {"A", 'T', 8}, 0x30, std::string(8, '\0'), K::vkNull, 0},
        {"FoxPro B", {"A", 'B', 8, 2}, 0x30, TDbfWriter::DoubleLE(-2.25), K::vkFloat, -2.25},
        {"timestamp",
         {"A", '@', 8},
         0x04,
         BigEndian(std::bit_cast<std::uint64_t>((36526.0 + 693594.0) * 86400000.0 + 3600000.0), 8),
         K::vkDateTime,
         36526.0 + 1.0 / 24},
        {"timestamp half zero", {"A", '@', 8}, 0x04, BigEndian(0x42CC418B00000000ULL, 8), K::vkNull, 0},
        {"text date-time",
         {"A", 'T', 14},
         0x03,
         "20010517102030",
         K::vkDateTime,
         37028 + (10 * 3600 + 20 * 60 + 30) / 86400.0},
    };
    // Every case writes the same single-field table with its own version byte and raw bytes, then
    // decodes the first row.
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string file = WriteOne(dir, c.Field, {c.Raw}, c.Version);
        TDbf table;
        OpenTable(table, file);
        const TDbfValue value = table.ReadValue(0);
        EXPECT_EQ(value.Kind, c.Kind);
        // Binary floats and date-times are compared within 1e-9 because the encodings involve
        // rounding.
        if (c.Kind == K::vkInteger)
            EXPECT_EQ(static_cast<double>(value.Integer), c.Number);
        else
            EXPECT_NEAR(value.Number, c.Number, 1e-9);
    }
}

TEST(DbfFormatTest, FoxProCurrencyIsTheEightByteIntegerOverTenThousand)
{
    TTempDir dir;
    // The eight bytes hold the amount times 10000: -1234567890123 / 10000 gives -123456789.0123.
    const std::string file = WriteOne(dir, {"PRICE", 'Y', 8, 4}, {TDbfWriter::Int64LE(-1234567890123)}, 0x30);
    TDbf table;
    OpenTable(table, file);
    const TDbfValue value = table.ReadValue(0);
    EXPECT_EQ(value.Kind, TDbfValueKind::vkCurrency);
    EXPECT_EQ(value.Integer, -1234567890123);
    EXPECT_DOUBLE_EQ(table.GetAsCurrency(0), -123456789.0123);
}

TEST(DbfFormatTest, FoxProNullFlagsMakeNullableFieldsNull)
{
    TTempDir dir;
    TDbfWriterOptions options;
    options.Version = 0x30;
    // Descriptor flag 0x02 marks a field nullable, and nullable fields take the bits of _NULLFLAGS
    // in field order: NAME bit 0, COUNT bit 1, and CODE none; row one sets 0x01, row two 0x02.
    const std::string file = WriteTable(dir, "t.dbf",
                                        {{"NAME", 'C', 5, 0, 0x02},
                                         {"CODE", 'C', 3},
                                         {"COUNT", 'I', 4, 0, 0x02},
                                         {"_NULLFLAGS", '0', 1, 0, 0x05}},
                                        {{"abc", "x", TDbfWriter::Int32LE(9), std::string(1, '\x01')},
                                         {"abc", "x", TDbfWriter::Int32LE(9), std::string(1, '\x02')}},
                                        options);
    TDbf table;
    OpenTable(table, file);
    EXPECT_TRUE(table.IsNull(0));
    EXPECT_EQ(table.GetAsString(1), "x");
    EXPECT_EQ(table.GetAsInteger(2), 9);
    table.Next();
    EXPECT_EQ(table.GetAsString(0), "abc");
    EXPECT_TRUE(table.IsNull(2));
    // The flags field stays visible in FieldDefs and reads as plain bytes.
    EXPECT_EQ(table.FieldDefs()[3].DataType, TFieldType::ftBytes);
}

TEST(DbfFormatTest, FoxProLongCharacterFieldShiftsTheFollowingField)
{
    TTempDir dir;
    TDbfWriterOptions options;
    options.Version = 0xF5;
    // 300 bytes exceed one length byte; if the reader took only that byte as the length, field N
    // would start inside NOTE and 42 would not be read.
    const std::string longText(300, 'x');
    const std::string file =
        WriteTable(dir, "t.dbf", {{"NOTE", 'C', 300}, {"N", 'N', 3}}, {{longText + "", "42"}}, options);
    TDbf table;
    OpenTable(table, file);
    EXPECT_EQ(table.GetAsString(0), longText);
    EXPECT_EQ(table.GetAsInteger(1), 42);
}

TEST(DbfFormatTest, RepeatedNamesGetNumberSuffixesAndTheFoxProLockFieldIsHidden)
{
    TTempDir dir;
    TDbfWriterOptions options;
    options.Version = 0x30;
    // Names are uppercased, and a repeat gets the next free suffix: the second area becomes AREA2,
    // the third AREA3, so the real AREA2 becomes AREA22; _DBASELOCK is hidden in FoxPro tables.
    const std::string file = WriteTable(
        dir, "t.dbf",
        {{"area", 'C', 2}, {"AREA", 'C', 2}, {"Area", 'C', 2}, {"_DBASELOCK", 'C', 4}, {"AREA2", 'C', 2}},
        {{"a", "b", "c", "", "d"}}, options);
    TDbf table;
    OpenTable(table, file);
    std::vector<std::string> names;
    for (const TFieldDef& def : table.FieldDefs())
        names.push_back(def.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"AREA", "AREA2", "AREA3", "AREA22"}));
    EXPECT_EQ(table.GetAsString(2), "c");
    EXPECT_EQ(table.GetAsString(3), "d");
    // FieldIndex matches names regardless of case, and index 2 is the third visible field.
    EXPECT_EQ(table.FieldIndex("area3"), 2);
}

TEST(DbfFormatTest, FirstAndNextSkipDeletedRowsAndKeepTheLastRowAtTheEnd)
{
    TTempDir dir;
    // Row 3 is marked deleted; the extra Next past row 5 shows that the cursor stays on the last
    // row and only sets Eof.
    const std::string file = WriteTable(dir, "t.dbf", {{"N", 'N', 3}}, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}},
                                        {}, {false, false, true, false, false});
    TDbf table;
    OpenTable(table, file);
    std::vector<std::int64_t> visited;
    table.First();
    visited.push_back(table.GetAsLargeInt(0));
    for (int i = 0; i < 4; ++i)
    {
        table.Next();
        visited.push_back(table.GetAsLargeInt(0));
    }
    EXPECT_EQ(visited, (std::vector<std::int64_t>{1, 2, 4, 5, 5}));
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.RecNo(), 5);

    // With deleted rows shown, two steps from the first row land on row 3.
    table.SetShowDeleted(true);
    table.First();
    table.Next();
    table.Next();
    EXPECT_EQ(table.GetAsInteger(0), 3);
}

TEST(DbfFormatTest, PositionalAccessReachesEveryPhysicalRowAndTellsDeletion)
{
    TTempDir dir;
    // Rows 2 and 4 are deleted; positional access reaches them all the same.
    const std::string file = WriteTable(dir, "t.dbf", {{"N", 'N', 3}}, {{"1"}, {"2"}, {"3"}, {"4"}}, {},
                                        {false, true, false, true});
    TDbf table;
    OpenTable(table, file);
    EXPECT_EQ(table.RecordCount(), 4);
    ASSERT_TRUE(table.GoToRecord(2));
    EXPECT_TRUE(table.IsDeleted());
    EXPECT_EQ(table.GetAsInteger(0), 2);
    ASSERT_TRUE(table.GoToRecord(3));
    EXPECT_FALSE(table.IsDeleted());
    // Row 4 is the last row and is deleted, so Next finds no later row, keeps the cursor and sets
    // Eof.
    table.Next(); // row 4 is deleted: the cursor stays on 3
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_EQ(table.GetAsInteger(0), 3);
    // Numbers outside 1 to RecordCount fail, and afterwards there is no current row, so values
    // read as null.
    for (const std::int64_t outside : {0, 5, -1})
    {
        EXPECT_FALSE(table.GoToRecord(outside));
        EXPECT_FALSE(table.HasCurrentRow());
        EXPECT_TRUE(table.IsNull(0));
    }
}

TEST(DbfFormatTest, TableWithoutUndeletedRowsHasNoCurrentRow)
{
    TTempDir dir;
    // Both rows are deleted, so First finds nothing to stand on.
    const std::string file = WriteTable(dir, "t.dbf", {{"N", 'N', 3}}, {{"1"}, {"2"}}, {}, {true, true});
    TDbf table;
    OpenTable(table, file);
    table.First();
    EXPECT_TRUE(table.Eof());
    EXPECT_FALSE(table.HasCurrentRow());
    EXPECT_TRUE(table.IsNull(0));
    table.Next();
    EXPECT_TRUE(table.IsNull(0));
}

TEST(DbfFormatTest, RecordCountComesFromTheFileSizeAndIsWrittenBack)
{
    TTempDir dir;
    TDbfWriterOptions options;
    // The header claims 100 records but 98 are written, with no end-of-file byte to account for.
    options.StoredRecordCount = 100;
    options.EofMarker = false;
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 98; ++i)
        rows.push_back({std::to_string(i)});
    const std::string file = WriteTable(dir, "t.dbf", {{"N", 'N', 3}}, rows, options);
    // Two extra bytes are half of a 4-byte record (flag plus 3 digits), so the count is the whole
    // records the file size holds: 98.
    WriteAll(file, ReadAll(file) + " 9"); // half a record more
    {
        TDbf table;
        OpenTable(table, file);
        // The braces destroy the table before the file is read back.
        EXPECT_EQ(table.RecordCount(), 98);
    }
    const std::string bytes = ReadAll(file);
    // Bytes 4 to 7 hold the record count little-endian; the derived 98 has been written into the
    // header.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[4]), 98);
    EXPECT_EQ(bytes[5], 0);
}

TEST(DbfFormatTest, HeaderCorrectionsFixTheMemoBitAndTheIndexFlag)
{
    struct TCase
    {
        const char* Name;
        std::uint8_t Version;
        std::uint8_t IndexFlag;
        char Type;
        std::uint8_t ExpectedVersion;
        std::uint8_t ExpectedIndexFlag;
    };
    // The memo bit (0x80) is cleared when no memo field exists and set when one does, the index
    // flag at byte 28 is cleared when no index file exists, and FoxPro 0xF5 keeps both as written.
    const TCase cases[] = {
        {"memo bit without memo", 0x83, 0, 'C', 0x03, 0},
        {"memo field without memo bit", 0x03, 0, 'M', 0x83, 0},
        {"index flag without index file", 0x03, 1, 'C', 0x03, 0},
        {"FoxPro keeps both", 0xF5, 1, 'C', 0xF5, 1},
    };
    for (const TCase& c : cases)
    {
        TTempDir dir;
        TDbfWriterOptions options;
        options.Version = c.Version;
        options.IndexFlag = c.IndexFlag;
        // A ten-byte field of the given type and one empty row.
        const std::string file = WriteTable(dir, "t.dbf", {{"A", c.Type, 10}}, {{""}}, options);
        {
            TDbf table;
            OpenTable(table, file);
        }
        const std::string bytes = ReadAll(file);
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), c.ExpectedVersion) << c.Name;
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[28]), c.ExpectedIndexFlag) << c.Name;
    }
}

TEST(DbfFormatTest, CompanionFilesAreFoundWithoutRegardToCase)
{
    TTempDir dir;
    TDbfWriterOptions options;
    options.IndexFlag = 1;
    // The index flag and a memo field make opening look for the memo and index files; they are
    // created with uppercase names for the lowercase t.dbf.
    const std::string file = WriteTable(dir, "t.dbf", {{"A", 'M', 10}}, {{"1"}}, options);
    WriteAll(dir.File("T.DBT"), std::string(512, '\0'));
    WriteAll(dir.File("T.MDX"), std::string(100, '\0'));
    // A 100-byte index file is found but refused with its own message.
    EXPECT_EQ(OpenError(file), "Invalid MDX file.");
    WriteAll(dir.File("T.MDX"), std::string(2048, '\0'));
    EXPECT_EQ(OpenError(file), "");
    // The index file now exists, so the flag at byte 28 is not cleared.
    EXPECT_EQ(static_cast<std::uint8_t>(ReadAll(file)[28]), 1); // the index exists: flag kept
}

TEST(DbfFormatTest, MissingFileAndZeroSizesAreReportedAsTheFormatAsks)
{
    TTempDir dir;
    try
    {
        TDbf table;
        OpenTable(table, dir.File("none.dbf"));
        FAIL();
    }
    catch (const EPagedFile& error)
    {
        // A missing file raises EPagedFile rather than a DBF error, with the quoted path in its
        // message.
        EXPECT_EQ(std::string(error.what()), "Open: file not found: \"" + dir.File("none.dbf") + "\".");
    }
    // Offsets 8 and 10 hold the little-endian header size and record size; zeroing either gives
    // the silent EDbfAbort. WriteOne rewrites the same t.dbf each round, so the damage does not
    // accumulate.
    for (const std::size_t sizeField : {8u, 10u})
    {
        const std::string file = WriteOne(dir, {"A", 'C', 3}, {"x"});
        std::string bytes = ReadAll(file);
        bytes[sizeField] = 0;
        bytes[sizeField + 1] = 0;
        WriteAll(file, bytes);
        TDbf table;
        EXPECT_THROW(OpenTable(table, file), EDbfAbort) << sizeField;
    }
}

// Geometry-only shapefiles come with tables whose descriptor area is just the terminator.
TEST(DbfFormatTest, TableWithoutFieldsIsValidAndItsRowsCarryOnlyTheFlag)
{
    // Both terminators must work with no descriptors at all; the header is the 32 fixed bytes plus
    // the terminator.
    for (const int terminator : {0x0D, 0x0A})
    {
        TTempDir dir;
        TDbfWriterOptions options;
        options.Terminator = static_cast<std::uint8_t>(terminator);
        const std::string file = dir.File("t.dbf");
        {
            TDbfWriter writer(file, {}, options);
            EXPECT_EQ(writer.HeaderSize(), 33);
            writer.AddRow({});
            // The second row is written as deleted.
            writer.AddRow({}, true);
            writer.AddRow({});
            writer.Close();
        }
        TDbf table;
        OpenTable(table, file);
        EXPECT_EQ(table.FieldCount(), 0);
        // Each row is only its one flag byte, so the trailing end-of-file byte could pass for a
        // fourth row; the count is still 3.
        EXPECT_EQ(table.RecordCount(), 3); // the end-of-file byte is no row
        ASSERT_TRUE(table.GoToRecord(2));
        EXPECT_TRUE(table.IsDeleted());
        table.First();
        table.Next();
        // First is on row 1 and Next skips deleted row 2.
        EXPECT_EQ(table.RecNo(), 3);
    }
    TTempDir dir;
    const std::string empty = dir.File("empty.dbf");
    TDbfWriter(empty, {}).Close();
    // 34 bytes: the 33-byte header and the end-of-file byte.
    EXPECT_EQ(ReadAll(empty).size(), 34u);
    TDbf table;
    OpenTable(table, empty);
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_TRUE(table.Eof());
}

TEST(DbfFormatTest, LineFeedEndsTheDescriptors)
{
    TTempDir dir;
    TDbfWriterOptions options;
    options.Terminator = 0x0A;
    // 32 + 64 + 1 + 32 = 129, leaving 32 spare bytes after the 0x0A; reading must stop at the line
    // feed, not take the spare as a third descriptor.
    options.HeaderSize = 32 + 2 * 32 + 1 + 32; // room for more descriptors than there are
    const std::string file = WriteTable(dir, "t.dbf", {{"A", 'C', 2}, {"B", 'N', 2}}, {{"x", "7"}}, options);
    TDbf table;
    OpenTable(table, file);
    EXPECT_EQ(table.FieldCount(), 2);
    EXPECT_EQ(table.GetAsInteger(1), 7);
}

TEST(DbfFormatTest, RefusesSizesThatDoNotFitTheFileOrEachOther)
{
    struct TCase
    {
        const char* Name;
        std::function<void(std::string&)> Damage;
    };
    // The base table has a 65-byte header (32 + 32 + 1) and 11-byte records (1 + 10): each case
    // breaks that arithmetic, for example header size 40 cuts the only descriptor and record size
    // 4 is smaller than the 10-byte field.
    const TCase cases[] = {
        {"shorter than a header", [](std::string& b) { b.resize(20); }},
        {"header size past the end", [](std::string& b) { b[8] = '\xFF', b[9] = '\x7F'; }},
        {"header size inside the fixed header", [](std::string& b) { b[8] = 32, b[9] = 0; }},
        {"descriptors past the header size", [](std::string& b) { b[8] = 40, b[9] = 0; }},
        {"record smaller than its fields", [](std::string& b) { b[10] = 4, b[11] = 0; }},
        {"descriptor cut by the end of the file",
         [](std::string& b)
         {
             b.resize(50);
             b[8] = 50, b[9] = 0;
         }},
    };
    for (const TCase& c : cases)
    {
        TTempDir dir;
        const std::string file = WriteTable(dir, "t.dbf", {{"NAME", 'C', 10}}, {{"abc"}, {"def"}});
        std::string bytes = ReadAll(file);
        c.Damage(bytes);
        WriteAll(file, bytes);
        std::string detail;
        EXPECT_EQ(OpenError(file, &detail), "Invalid DBF file.") << c.Name;
        EXPECT_FALSE(detail.empty()) << c.Name;
    }
}

// Damaged tables never crash the reader: every opening either reads all rows or raises an error.
TEST(DbfFormatTest, RandomDamageRaisesErrorsOrReadsWithinBounds)
{
    TTempDir dir;
    TDbfWriterOptions options;
    options.Version = 0x30;
    const std::string base = WriteTable(dir, "base.dbf",
                                        {{"NAME", 'C', 12},
                                         {"N", 'N', 6, 2},
                                         {"D", 'D', 8},
                                         {"I", 'I', 4},
                                         {"T", 'T', 8},
                                         {"_NULLFLAGS", '0', 1, 0, 5}},
                                        {{"abc", "1.25", "20010101", TDbfWriter::Int32LE(5), "", ""},
                                         {"xyz", "-3", "19991231", "", "", "\x01"}},
                                        options);
    const std::string original = ReadAll(base);
    // A fixed seed makes the same damage recur on every run.
    std::mt19937 random(12345);
    for (int round = 0; round < 1500; ++round)
    {
        // A new file each round: rewriting one in place makes the file system flush it every time.
        const std::string file = dir.File("t" + std::to_string(round) + ".dbf");
        std::string bytes = original;
        // One to four random bytes get random values, and in one round of eight the file is also
        // cut to a random shorter length.
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i)
            bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        if (random() % 8 == 0)
            bytes.resize(random() % bytes.size());
        WriteAll(file, bytes);
        try
        {
            TDbf table;
            OpenTable(table, file);
            for (std::uint32_t codePage : {866u, 65001u})
            {
                table.SetUseCodePage(codePage);
                for (table.First(); !table.Eof(); table.Next())
                    for (int f = 0; f < table.FieldCount(); ++f)
                        (void)table.GetAsString(f);
            }
        }
        catch (const EError& error)
        {
            // EDbfAbort is exempt from the check that the message is not empty.
            if (!dynamic_cast<const EDbfAbort*>(&error))
            {
                EXPECT_NE(std::string(error.what()), "");
            }
        }
        // Each damaged file is removed once its round ends.
        std::filesystem::remove(file);
    }
}

// A table that may not be written (read-only file or medium) is read all the same, uncorrected.
TEST(DbfFormatTest, ReadOnlyFileIsReadWithoutHeaderCorrections)
{
    TTempDir dir;
    // The folder is opened to every user, so the unprivileged child below can still reach the
    // file.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    TDbfWriterOptions options;
    options.StoredRecordCount = 7;
    // The header claims 7 records while 2 are written, so any write-back would change byte 4.
    const std::string file = WriteTable(dir, "t.dbf", {{"NAME", 'C', 5}}, {{"abc"}, {"def"}}, options);
    ::chmod(file.c_str(), 0444);
    const auto check = [&file]()
    {
        TDbf table;
        OpenTable(table, file);
        table.Next();
        // The table must report itself read-only, derive 2 from the file size, read row 2, and
        // leave the stored count at 7.
        return table.DbfFile().ReadOnly() && table.RecordCount() == 2 && table.GetAsString(0) == "def" &&
               ReadAll(file)[4] == 7;
    };
    // For an ordinary user the 0444 mode is enough to forbid writing.
    if (::geteuid() != 0)
    {
        EXPECT_TRUE(check());
        return;
    }
    // The superuser may write any file: check as an ordinary user in a child process.
    const pid_t child = ::fork();
    // The superuser ignores file modes, so the check runs in a child that has given up those
    // rights.
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The group must be dropped before the user, since after setuid the process can no longer
        // change its group.
        const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit code 0 means both the drop of rights and the check succeeded.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(DbfFormatTest, ReadOnlyOpeningLeavesTheHeaderAsItIs)
{
    TTempDir dir;
    TDbfWriterOptions options;
    options.StoredRecordCount = 7;
    options.Version = 0x83;
    const std::string file = WriteTable(dir, "t.dbf", {{"NAME", 'C', 5}}, {{"abc"}}, options);
    const std::string before = ReadAll(file);
    TDbf table;
    // Set before opening, so the memo bit without a memo field and the wrong count of 7 are both
    // left in the file.
    table.SetReadOnly(true);
    OpenTable(table, file);
    EXPECT_EQ(table.RecordCount(), 1);
    table.Close();
    EXPECT_EQ(ReadAll(file), before);
}

TEST(DbfFormatTest, RowsAddedByAnotherWriterWhileOpenAreSeen)
{
    TTempDir dir;
    TDbfWriterOptions options;
    // Without an end-of-file byte, bytes appended later form whole records straight away.
    options.EofMarker = false;
    const std::string file = WriteTable(dir, "t.dbf", {{"N", 'N', 3}}, {{"1"}}, options);
    TDbf table;
    OpenTable(table, file);
    table.Next();
    EXPECT_TRUE(table.Eof());
    // Four bytes are one record: the blank deletion flag and "  2" right-aligned in the 3-byte
    // field.
    WriteAll(file, ReadAll(file) + "   2");
    // The count is taken again from the file's current size.
    EXPECT_EQ(table.RecordCount(), 2);
    table.Next();
    EXPECT_FALSE(table.Eof());
    EXPECT_EQ(table.GetAsInteger(0), 2);
}

// The layout checked byte by byte: a hand-written dBASE III table, and the same table from the
// project's writer.
TEST(DbfFormatTest, HandWrittenTableMatchesTheWriterAndReads)
{
    std::string bytes;
    bytes += std::string("\x03\x7D\x01\x01", 4);             // version, last update 2025-01-01
    bytes += std::string("\x02\x00\x00\x00", 4);             // two records
    bytes += std::string("\x61\x00", 2);                     // header size 97 = 32 + 2 x 32 + 1
    bytes += std::string("\x0B\x00", 2);                     // record size 11 = 1 + 6 + 4
    bytes += std::string(16, '\0');                          // reserved
    bytes += std::string("\x00\xC9\x00\x00", 4);             // index flag, language driver 0xC9, reserved
    bytes += std::string("NAME\0\0\0\0\0\0\0C\0\0\0\0", 16); // name, type, data address
    bytes += std::string("\x06\x00", 2) + std::string(14, '\0');
    bytes += std::string("CODE\0\0\0\0\0\0\0N\0\0\0\0", 16);
    bytes += std::string("\x04\x00", 2) + std::string(14, '\0');
    // The terminator ends the descriptor area; the records follow.
    bytes += "\x0D";
    bytes += " \xC4\xEE\xEC   "
             "  42";        // "Дом", 42
    // The asterisk is the deletion flag; CODE holds "  -1" right-aligned.
    bytes += "*gone    -1"; // deleted
    bytes += "\x1A";
    ASSERT_EQ(bytes.size(), 97u + 2 * 11 + 1);

    TTempDir dir;
    const std::string written =
        WriteTable(dir, "w.dbf", {{"NAME", 'C', 6}, {"CODE", 'N', 4}},
                   {{"\xC4\xEE\xEC", "42"}, {"gone", "-1"}}, {.LangId = 0xC9}, {false, true});
    EXPECT_EQ(ReadAll(written), bytes);

    const std::string file = dir.File("hand.dbf");
    WriteAll(file, bytes);
    TDbf table;
    OpenTable(table, file);
    // A version 3 header with driver 0xC9 reads as dBASE V.
    EXPECT_EQ(table.DbfVersion(), TXBaseVersion::xBaseV);
    EXPECT_EQ(table.RecordCount(), 2);
    // The bytes of NAME are in 1251, so they decode through the driver's code page.
    EXPECT_EQ(table.GetAsString(0), "Дом");
    EXPECT_EQ(table.GetAsInteger(1), 42);
    ASSERT_TRUE(table.GoToRecord(2));
    EXPECT_TRUE(table.IsDeleted());
    // A deleted row still reads its values.
    EXPECT_EQ(table.GetAsInteger(1), -1);
}

TEST(DbfFormatTest, HandWrittenDbase7TableReads)
{
    std::string bytes;
    // dBASE 7 puts 36 more bytes after the 32 fixed ones, and each descriptor is 48 bytes, with a
    // 32-byte name followed by the type letter.
    bytes += std::string("\x04\x7D\x01\x01\x01\x00\x00\x00", 8); // version 4, one record
    bytes += std::string("\xA5\x00\x09\x00", 4);                 // header 165 = 68 + 2 x 48 + 1, record 9
    bytes += std::string(16, '\0');
    bytes += std::string("\x00\x00\x00\x00", 4);
    bytes += std::string(36, '\0');                              // language driver name and reserved
    bytes += std::string("ID", 2) + std::string(30, '\0') + "+"; // 32-byte name, type
    bytes += std::string("\x04\x00", 2) + std::string(13, '\0'); // length 4, decimals 0
    bytes += std::string("AMOUNT", 6) + std::string(26, '\0') + "I";
    bytes += std::string("\x04\x00", 2) + std::string(13, '\0');
    bytes += "\x0D";
    // Each row is the flag, then two big-endian values with the top bit flipped: 80 00 00 05 is 5
    // and 7F FF FF FE is -2.
    bytes += std::string(" \x80\x00\x00\x05\x7F\xFF\xFF\xFE", 9); // 5, -2
    ASSERT_EQ(bytes.size(), 165u + 9);
    TTempDir dir;
    const std::string file = dir.File("seven.dbf");
    WriteAll(file, bytes);
    TDbf table;
    OpenTable(table, file);
    EXPECT_EQ(table.DbfVersion(), TXBaseVersion::xBaseVII);
    ASSERT_EQ(table.FieldCount(), 2);
    EXPECT_EQ(table.FieldDefs()[0].DataType, TFieldType::ftAutoInc);
    // The autoincrement field is read-only, as in the type table above.
    EXPECT_TRUE(table.FieldDefs()[0].ReadOnly);
    EXPECT_EQ(table.GetAsInteger(0), 5);
    EXPECT_EQ(table.GetAsInteger(1), -2);
}
