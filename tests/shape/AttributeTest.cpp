/*
 * Checks how the import writes a shapefile's attribute table to the host. It covers which dBase
 * fields become host fields and with which value kinds, blank and impossible values as null,
 * currency, and text decoding by the chosen encoding. It also covers naming and reusing the
 * attribute table and merging ID with ID_. Each test writes a small point shapefile with
 * TShapefileWriter, imports it through TImportRun and compares, in order, the calls its recording
 * host logged under the given prefixes.
 */
#include "shape/ShapeFile.h"

#include "ImportFixture.h"
#include "platform/CodePages.h"

#include <gtest/gtest.h>

using namespace orbis;

namespace
{

/// A shapefile of one point per row with the given table.
std::string WriteTable(const TTempDir& aDir, const std::string& aName,
                       const std::vector<TDbfWriterField>& aFields,
                       const std::vector<std::vector<std::string>>& aRows, TDbfWriterOptions anOptions = {})
{
    // One point at (1, 1) per row, so every row becomes one imported object carrying that row's
    // values; returns the .shp path.
    const std::string shp = aDir.File(aName);
    TShapefileWriter writer(shp, shtPoint, aFields, anOptions);
    for (const auto& row : aRows)
    {
        writer.AddPoint(1, 1);
        writer.AddRow(row);
    }
    return shp;
}

// Text cells hold bytes in a code page, so expected Cyrillic is converted here before it is
// written.
std::string Cp(const char* aUtf8, std::uint32_t aCodePage)
{
    return Utf8ToCodePage(aUtf8, aCodePage);
}

} // namespace

TEST(AttributeTest, CreatesAHostFieldForEveryImportableField)
{
    TTempDir dir;
    // One field of each kind, plus id and IDS, to show that only a field named id is renamed.
    const std::string shp =
        WriteTable(dir, "towns.shp",
                   {{"NAME", 'C', 40},
                    {"POP", 'N', 11},
                    {"AREA", 'N', 12, 3},
                    {"BUILT", 'D', 8},
                    {"FLAG", 'L', 1},
                    {"NOTE", 'M', 10},
                    {"OLE", 'G', 10},
                    {"id", 'N', 5},
                    {"IDS", 'N', 5}},
                   {{Cp("Москва", 1251), "12345678901", "12.500", "20010517", "T", "1", "1", "7", "8"}});
    TImportRun run;
    run.Import(shp);
    // The G field gets no host field, id becomes ID_, and the M field gets a field whose value
    // arrives as null.
    const std::vector<std::string> expectedFields = {
        "DbFields.Add(NAME,10,40,0,0)", "DbFields.Add(POP,22,0,0,0)",  "DbFields.Add(AREA,30,0,0,0)",
        "DbFields.Add(BUILT,40,0,0,0)", "DbFields.Add(FLAG,50,0,0,0)", "DbFields.Add(NOTE,12,0,0,0)",
        "DbFields.Add(ID_,22,0,0,0)",   "DbFields.Add(IDS,22,0,0,0)"};
    EXPECT_EQ(run.Host.CallsStartingWith({"DbFields.Add"}), expectedFields);
    // Each created field also gets exactly one FieldInfos.Add.
    EXPECT_EQ(run.Host.CallsStartingWith({"FieldInfos.Add"}).size(), expectedFields.size());
    // A 64-bit number is written whole; a memo field gets null.
    const std::vector<std::string> expectedValues = {
        "SemData.SetValue(towns,NAME,'Москва',0)",  "SemData.SetValue(towns,POP,i8:12345678901,0)",
        "SemData.SetValue(towns,AREA,r8:12.5,0)",   "SemData.SetValue(towns,BUILT,date:37028,0)",
        "SemData.SetValue(towns,FLAG,bool:true,0)", "SemData.SetValue(towns,NOTE,null,0)",
        "SemData.SetValue(towns,ID_,i4:7,0)",       "SemData.SetValue(towns,IDS,i4:8,0)"};
    // POP's 12345678901 is past the 32-bit limit of 2147483647 and arrives whole as i8, while the
    // five-digit id and IDS arrive as i4.
    EXPECT_EQ(run.Host.CallsStartingWith({"SemData.SetValue"}), expectedValues);
    // Nothing goes to the import log for this table.
    EXPECT_TRUE(run.Log.empty());
}

// A field without value, and a date that does not exist, reach the host as null rather than
// as 0, false, an empty text or 30 December 1899.
TEST(AttributeTest, WritesBlankValuesAndImpossibleDatesAsNull)
{
    TTempDir dir;
    // The first row is all blanks; the second has 30 February, which does not exist, and ? in the
    // logical field.
    const std::string shp = WriteTable(
        dir, "blank.shp",
        {{"NAME", 'C', 10}, {"POP", 'N', 10}, {"AREA", 'N', 8, 2}, {"BUILT", 'D', 8}, {"FLAG", 'L', 1}},
        {{"", "", "", "", ""}, {"x", "1", "1.5", "20010230", "?"}});
    TImportRun run;
    run.Import(shp);
    // Every blank becomes null and so does the impossible date, while ? reads as false rather than
    // null.
    const std::vector<std::string> expected = {
        "SemData.SetValue(blank,NAME,null,0)",  "SemData.SetValue(blank,POP,null,0)",
        "SemData.SetValue(blank,AREA,null,0)",  "SemData.SetValue(blank,BUILT,null,0)",
        "SemData.SetValue(blank,FLAG,null,0)",  "SemData.SetValue(blank,NAME,'x',0)",
        "SemData.SetValue(blank,POP,i8:1,0)",   "SemData.SetValue(blank,AREA,r8:1.5,0)",
        "SemData.SetValue(blank,BUILT,null,0)", "SemData.SetValue(blank,FLAG,bool:false,0)"};
    EXPECT_EQ(run.Host.CallsStartingWith({"SemData.SetValue"}), expected);
}

// FoxPro currency: the eight-byte integer is the amount times 10000.
TEST(AttributeTest, WritesFoxProCurrencyWithItsValue)
{
    TTempDir dir;
    TDbfWriterOptions options;
    options.Version = 0x30;
    const std::string shp =
        WriteTable(dir, "money.shp", {{"AMOUNT", 'Y', 8, 4}}, {{TDbfWriter::Int64LE(123456)}}, options);
    TImportRun run;
    run.Import(shp);
    EXPECT_EQ(run.Host.CallsStartingWith({"DbFields.Add"}),
              std::vector<std::string>{"DbFields.Add(AMOUNT,30,0,0,0)"});
    // The stored 123456 arrives unchanged as cy:123456, which by the rule above is 12.3456, in a
    // field created with the same type code as the decimal AREA field earlier.
    EXPECT_EQ(run.Host.CallsStartingWith({"SemData.SetValue"}),
              std::vector<std::string>{"SemData.SetValue(money,AMOUNT,cy:123456,0)"});
}

TEST(AttributeTest, DecodesTextByTheChosenEncoding)
{
    struct TCase
    {
        const char* Name;
        TEncoding Encoding;
        std::string Bytes;
        std::uint8_t LangId;
        const char* Expected;
    };
    // Each case writes the bytes into a one-column table with LangId in its header, then imports
    // with the given encoding.
    const TCase cases[] = {
        {"1251", TEncoding::enWindows1251, Cp("Карта", 1251), 0, "Карта"},
        {"866", TEncoding::enMsDos866, Cp("Карта", 866), 0, "Карта"},
        {"utf-8", TEncoding::enUtf8, "Карта", 0, "Карта"},
        // The user's choice wins over the code page the table declares (866 here).
        {"utf-8 in a table marked 866", TEncoding::enUtf8, "Карта", 0x65, "Карта"},
        {"invalid utf-8", TEncoding::enUtf8, "a\xFF", 0, "a\xEF\xBF\xBD"},
    };
    for (const TCase& c : cases)
    {
        TTempDir dir;
        TDbfWriterOptions options;
        options.LangId = c.LangId;
        const std::string shp = WriteTable(dir, "t.shp", {{"NAME", 'C', 20}}, {{c.Bytes}}, options);
        TImportRun run;
        // The encoding passed here is the one used, whatever LangId the table declares.
        run.Import(shp, c.Encoding);
        EXPECT_EQ(run.Host.CallsStartingWith({"SemData.SetValue"}),
                  std::vector<std::string>{std::string("SemData.SetValue(t,NAME,'") + c.Expected + "',0)"})
            << c.Name;
    }
}

TEST(AttributeTest, NamesTheAttributeTableAfterTheFile)
{
    TTempDir dir;
    const std::string shp = WriteTable(dir, "roads.shp", {{"NUM", 'N', 5}}, {{"1"}});
    TImportRun run;
    run.Import(shp);
    // Exactly one attribute table, named after the file without its extension and linked to the
    // imported layer, with one Update and one ApplyChanges.
    ASSERT_EQ(run.Host.SemTables().size(), 1u);
    const TRecordingHost::TSemTable& table = run.Host.SemTables()[0];
    EXPECT_EQ(table.Name, "roads");
    EXPECT_EQ(table.TableName, "roads");
    EXPECT_EQ(table.LinkType, 0);
    EXPECT_EQ(table.LayerId, run.Layer);
    EXPECT_EQ(table.UpdateCount, 1);
    ASSERT_NE(run.Host.FindDbTable("roads"), nullptr);
    EXPECT_EQ(run.Host.FindDbTable("roads")->ApplyCount, 1);
}

TEST(AttributeTest, NumbersTheTableNameWhenTheHostCannotMakeOne)
{
    TTempDir dir;
    const std::string shp = WriteTable(dir, "roads.shp", {{"NUM", 'N', 5}}, {{"1"}});
    TImportRun run;
    // With MakeUniqueName failing, the import probes Exists with 1, 2 and so on appended to the
    // bare name. Because roads and roads1 are taken, roads2 is the first free name.
    run.Host.FailOn("DbTables.MakeUniqueName", "Не поддерживается", 0);
    run.Host.AddDbTable("roads");
    run.Host.AddDbTable("roads1");
    run.Import(shp);
    EXPECT_EQ(run.Host.CallsStartingWith({"DbTables.Exists"}),
              (std::vector<std::string>{"DbTables.Exists(roads)", "DbTables.Exists(roads1)",
                                        "DbTables.Exists(roads2)"}));
    EXPECT_EQ(run.Host.SemTables().back().TableName, "roads2");

    // A long base name is cut to its first 32 characters before numbering.
    const std::string longName = "Дороги_и_улицы_города_Новосибирска_2024"; // 39 characters
    const std::string longShp = WriteTable(dir, longName + ".shp", {{"NUM", 'N', 5}}, {{"1"}});
    TImportRun longRun;
    longRun.Host.FailOn("DbTables.MakeUniqueName", "Не поддерживается", 0);
    longRun.Import(longShp);
    // The name is cut by characters, not bytes, to the first 32 Cyrillic characters, and gets no
    // number because that name is free.
    EXPECT_EQ(longRun.Host.SemTables().back().TableName, "Дороги_и_улицы_города_Новосибирс");
}

TEST(AttributeTest, ReusesTheLayersTableAndItsFields)
{
    TTempDir dir;
    const std::string shp = WriteTable(dir, "roads.shp", {{"NAME", 'C', 10}, {"POP", 'N', 5}}, {{"x", "3"}});
    TImportRun run;
    // The layer already has a table Дороги over roads with a field called name, and the identity
    // MakeUniqueName keeps any name unchanged.
    run.Host.AddSemTable(run.Layer, "Дороги", "roads", {{"name", 12, 0}});
    run.Host.SetMakeUniqueName([](const std::string& aName) { return aName; });
    run.Import(shp);
    // The existing table is reused instead of adding another.
    EXPECT_TRUE(run.Host.CallsStartingWith({"SemTables.Add"}).empty());
    // An existing field is used whatever its type and size; only POP is new.
    EXPECT_EQ(run.Host.CallsStartingWith({"DbFields.Add"}),
              std::vector<std::string>{"DbFields.Add(POP,22,0,0,0)"});
    // Values go to the existing table under its own name, Дороги, and NAME matches the field name
    // regardless of case.
    EXPECT_EQ(run.Host.CallsStartingWith({"SemData.SetValue"}),
              (std::vector<std::string>{"SemData.SetValue(Дороги,NAME,'x',0)",
                                        "SemData.SetValue(Дороги,POP,i4:3,0)"}));
}

TEST(AttributeTest, MapsIdAndIdUnderscoreToOneField)
{
    TTempDir dir;
    // Both columns map to the one field ID_, which is created once.
    const std::string shp = WriteTable(dir, "ids.shp", {{"ID", 'N', 5}, {"ID_", 'N', 5}}, {{"1", "2"}});
    TImportRun run;
    run.Import(shp);
    EXPECT_EQ(run.Host.CallsStartingWith({"DbFields.Add"}),
              std::vector<std::string>{"DbFields.Add(ID_,22,0,0,0)"});
    ASSERT_EQ(run.Host.Objects().size(), 1u);
    // The object holds 2, the value from the ID_ column, not the 1 from ID.
    const TVariant* value = TRecordingHost::FindValue(*run.Host.Objects()[0], "ids", "ID_");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(TRecordingHost::VariantText(value->Raw()), "i4:2");
}

TEST(AttributeTest, WritesNothingWhenNoFieldIsImportable)
{
    TTempDir dir;
    const std::string shp = WriteTable(dir, "ole.shp", {{"PIC", 'G', 10}, {"DOC", 'G', 10}}, {{"1", "2"}});
    TImportRun run;
    // G fields are not importable, yet the row's point is still imported.
    const auto file = run.Import(shp);
    EXPECT_EQ(file->ImportedCount(), 1);
    EXPECT_TRUE(
        run.Host.CallsStartingWith({"DbFields.Add", "FieldInfos.", "SemData.", "Object.SemData"}).empty());
    // Applying the table and updating the attribute table still happen, two calls in all, even
    // with no fields.
    EXPECT_EQ(run.Host.CallsStartingWith({"DbTable.ApplyChanges", "SemTable.Update"}).size(), 2u);
}
