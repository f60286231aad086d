/*
 * Checks DbfToJson, which renders a table file's header facts, field definitions and live rows as
 * one JSON text. Each test builds a table with WriteTable, calls DbfToJson with no code page or an
 * explicit one, and compares the whole text or searches it for fragments. Other tests require the
 * file to stay byte for byte unchanged, and every failure to raise an EError naming the file.
 */
#include "dbf/DbfReport.h"
#include "base/Error.h"
#include "platform/CodePages.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace orbis;
using namespace orbis::test;

TEST(DbfReportTest, ShowsTheTableAsTheImportReadsIt)
{
    TTempDir dir;
    // Row two is marked deleted and must not appear. Row three has blank fields and the impossible
    // date 20010230, so every value in it is expected as null.
    const std::string file = WriteTable(
        dir, "roads.dbf",
        {{"NAME", 'C', 12}, {"POP", 'N', 12}, {"AREA", 'N', 8, 2}, {"BUILT", 'D', 8}, {"FLAG", 'L', 1}},
        {{Utf8ToCodePage("Тверская", 1251), "5000000000", "1.25", "20010517", "T"},
         {"gone", "1", "1", "20010101", "F"},
         {"", "", "", "20010230", ""}},
        {}, {false, true, false});
    // With no code page given and a zero language byte, the expected use code page is 1251 with no
    // translation, and the 1251 NAME bytes come back as UTF-8. POP, twelve digits with no
    // decimals, is reported as ftLargeint, and numeric fields show size 0.
    EXPECT_EQ(DbfToJson(file, std::nullopt),
              R"({"dialect":"xBaseIII","level":3,"langId":0,"fileCodePage":0,"useCodePage":1251,)"
              R"("translation":"tmNoneNeeded","recordCount":3,"fields":[)"
              R"({"name":"NAME","native":"C","kind":"ftString","kindOrdinal":1,"size":12,"precision":0},)"
              R"({"name":"POP","native":"N","kind":"ftLargeint","kindOrdinal":25,"size":0,"precision":0},)"
              R"({"name":"AREA","native":"N","kind":"ftFloat","kindOrdinal":6,"size":0,"precision":2},)"
              R"({"name":"BUILT","native":"D","kind":"ftDate","kindOrdinal":9,"size":0,"precision":0},)"
              R"({"name":"FLAG","native":"L","kind":"ftBoolean","kindOrdinal":5,"size":0,"precision":0}],)"
              R"("rows":[{"NAME":"Тверская","POP":5000000000,"AREA":1.25,"BUILT":"2001-05-17","FLAG":true},)"
              R"({"NAME":null,"POP":null,"AREA":null,"BUILT":null,"FLAG":null}]})");
}

TEST(DbfReportTest, CodePageOptionActsAsTheImportsChoice)
{
    TTempDir dir;
    TDbfWriterOptions options;
    options.LangId = 0x57;
    const std::string file =
        WriteTable(dir, "t.dbf", {{"NAME", 'C', 12}}, {{Utf8ToCodePage("Ёлка", 866)}}, options);
    // Language byte 87 maps to file code page 1252, but the 866 choice overrides it with a simple
    // translation, so the text decodes as 866.
    const std::string asOem = DbfToJson(file, 866u);
    EXPECT_NE(asOem.find(R"("langId":87,"fileCodePage":1252,"useCodePage":866,"translation":"tmSimple")"),
              std::string::npos)
        << asOem;
    EXPECT_NE(asOem.find(R"("NAME":"Ёлка")"), std::string::npos) << asOem;

    // The second table stores raw UTF-8 bytes under the same language byte; choosing CpUtf8 is
    // expected to return the same text.
    const std::string utf8File = WriteTable(dir, "u.dbf", {{"NAME", 'C', 12}}, {{"Иван"}}, options);
    EXPECT_NE(DbfToJson(utf8File, CpUtf8).find(R"("NAME":"Иван")"), std::string::npos);
}

TEST(DbfReportTest, FoxProKindsAppearInTheirJsonForms)
{
    TTempDir dir;
    TDbfWriterOptions options;
    options.Version = 0x30;
    // PRICE holds 123450 as a 64-bit integer and is shown as 12.345, four implied decimals. WHEN
    // holds two 32-bit integers: a day number and 37230500 milliseconds, which is 10:20:30.500.
    // NOTE's block number 1 is expected as null.
    const std::string file =
        WriteTable(dir, "t.dbf", {{"PRICE", 'Y', 8, 4}, {"WHEN", 'T', 8}, {"NOTE", 'M', 4}},
                   {{TDbfWriter::Int64LE(123450),
                     TDbfWriter::Int32LE(2451545) + TDbfWriter::Int32LE(37230500), "\x01\0\0\0"}},
                   options);
    const std::string json = DbfToJson(file, std::nullopt);
    EXPECT_NE(json.find(R"("rows":[{"PRICE":12.345,"WHEN":"2000-01-01T10:20:30.500","NOTE":null}])"),
              std::string::npos)
        << json;
}

TEST(DbfReportTest, NeverChangesTheFile)
{
    TTempDir dir;
    TDbfWriterOptions options;
    // The header claims 40 records while only one row is written. The report must count the one
    // real record without rewriting the header.
    options.StoredRecordCount = 40;
    options.Version = 0x83;
    const std::string file = WriteTable(dir, "t.dbf", {{"NAME", 'C', 4}}, {{"a"}}, options);
    const std::string before = ReadAll(file);
    EXPECT_NE(DbfToJson(file, std::nullopt).find(R"("recordCount":1)"), std::string::npos);
    EXPECT_EQ(ReadAll(file), before);
}

TEST(DbfReportTest, ErrorsNameTheFile)
{
    TTempDir dir;
    const std::string file = dir.File("bad.dbf");
    // Forty bytes of 0x07 give no usable header, the second table has a record size of zero, and
    // the third path names no file.
    WriteAll(file, std::string(40, '\x07'));
    TDbfWriterOptions zeroRecordSize;
    zeroRecordSize.RecordSize = 0;
    const std::string empty = WriteTable(dir, "empty.dbf", {{"NAME", 'C', 4}}, {}, zeroRecordSize);
    for (const std::string& name : {file, empty, dir.File("missing.dbf")})
    {
        try
        {
            DbfToJson(name, std::nullopt);
            // Reached only if DbfToJson did not throw, which counts as a failure for that path.
            ADD_FAILURE() << name;
        }
        catch (const EError& error)
        {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
}
