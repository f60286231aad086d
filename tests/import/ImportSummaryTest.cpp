/*
 * Checks the text that describes a shapefile before import: the names of shape types, the bound
 * lines and the whole summary from ShapeInfoText. Most tests build their input with WriteTwoPoints
 * and then add or damage a .cpg or .dbf beside it. Numbers are formatted with a process-wide
 * decimal separator, so tests that expect a particular one set it first and reset it afterwards,
 * either directly or through TSeparator. Input that cannot be read must raise an EError whose text
 * names the file at fault.
 */
#include "import/ImportSummary.h"

#include "ImportFixture.h"
#include "base/NumberFormat.h"
#include "dbf/DbfWriter.h"

#include <gtest/gtest.h>

using namespace orbis;

namespace
{

// Writes the points (1.5, 2) and (10, 20.25) with the field values 1 and 2, and returns the path
// of the .shp.
std::string WriteTwoPoints(const TTempDir& aDir, const std::string& aName)
{
    const std::string shp = aDir.File(aName);
    TShapefileWriter writer(shp, shtPoint, NumberField());
    writer.AddPoint(1.5, 2);
    writer.AddRow({"1"});
    writer.AddPoint(10, 20.25);
    writer.AddRow({"2"});
    return shp;
}

/// Runs a test body with a fixed decimal separator and restores the environment's afterwards.
struct TSeparator
{
    explicit TSeparator(char aSeparator) { SetDecimalSeparator(aSeparator); }
    ~TSeparator() { ResetDecimalSeparator(); }
};

} // namespace

TEST(ImportSummaryTest, ShapeTypeNames)
{
    const struct
    {
        std::int32_t Type;
        const char* Text;
    } types[] = {{1, "Точечные"}, {3, "Линейные"}, {5, "Площадные"}, {8, "Многоточечные"}};
    // Only the point, line, polygon and multipoint codes have names.
    for (const auto& t : types)
        EXPECT_EQ(ShapeTypeName(t.Type).value_or("?"), t.Text);
    // Any other code, negative ones included, gives an empty optional rather than a placeholder
    // text.
    for (std::int32_t other : {0, 11, 13, 31, -1})
        EXPECT_FALSE(ShapeTypeName(other).has_value()) << other;
}

TEST(ImportSummaryTest, BoundsUseTheGeneralFormAndTheUsersSeparator)
{
    SetDecimalSeparator(',');
    // The general form drops trailing zeros and switches to an exponent for large values, so 1e20
    // gives 1E020. The separator set just before replaces the point.
    EXPECT_EQ(BoundText("XMin", -1.5), "XMin\t-1,5");
    EXPECT_EQ(BoundText("YMax", 1e20), "YMax\t1E020");
    SetDecimalSeparator('.');
    EXPECT_EQ(BoundText("XMax", 4), "XMax\t4");
    // EXPECT failures do not leave the test, so this reset still runs when a check above fails.
    ResetDecimalSeparator();
}

TEST(ImportSummaryTest, ShowsTheWizardsSummaryAndTheCodePage)
{
    TSeparator separator(',');
    TTempDir dir;
    const std::string shp = WriteTwoPoints(dir, "p.shp");
    WriteFileText(dir.File("p.cpg"), "UTF-8\n");
    // The size of 156 bytes is the 100-byte header plus two point records, each with an 8-byte
    // header and 20 bytes of content. The expected bounds lie one unit outside the points: 1.5
    // gives XMin 0,5 and 20.25 gives YMax 21,25.
    const std::string expected = "Файл: " + shp +
                                 "\n"
                                 "Размер файла: 156 байт\n"
                                 "Количество объектов: 2\n"
                                 "Тип объектов: Точечные\n"
                                 "Количество полей в таблице: 1\n"
                                 "Границы:\n"
                                 "XMin\t0,5\n"
                                 "YMin\t1\n"
                                 "XMax\t11\n"
                                 "YMax\t21,25\n"
                                 "Кодировка: UTF 8 (файл p.cpg)\n"
                                 "Рекомендуемая кодировка: UTF 8 — файл p.cpg называет кодировку \"UTF-8\"\n";
    EXPECT_EQ(ShapeInfoText(shp), expected);
}

TEST(ImportSummaryTest, SaysWhatTheCodePageFileSelects)
{
    TTempDir dir;
    const std::string shp = WriteTwoPoints(dir, "p.shp");
    auto codePageLine = [&]
    {
        const std::string text = ShapeInfoText(shp);
        // The leading newline limits the match to the line that starts with the word, and the +1
        // steps past it. The substring keeps the line's own newline.
        const std::size_t start = text.find("\nКодировка:") + 1;
        return text.substr(start, text.find('\n', start) + 1 - start);
    };
    // With no code page file, the summary names Windows 1251 and no file.
    EXPECT_EQ(codePageLine(), "Кодировка: Windows 1251\n");
    WriteFileText(dir.File("P.CPG"), "866");
    // The upper-case name is expected to be found for p.shp.
    EXPECT_EQ(codePageLine(), "Кодировка: MS DOS 866 (файл P.CPG)\n");
    WriteFileText(dir.File("P.CPG"), "ISO-8859-1\r\n");
    // An unrecognised name keeps Windows 1251 and quotes the file's text without its line end.
    EXPECT_EQ(codePageLine(), "Кодировка: Windows 1251 (файл P.CPG: \"ISO-8859-1\" не распознан)\n");
}

TEST(ImportSummaryTest, ShowsUnknownCountsAndTypesAsSuch)
{
    TTempDir dir;
    const std::string shp = dir.File("z.shp");
    {
        TShapefileWriter writer(shp, shtPointZ, NumberField());
        // An index with no entries leaves the object count unknown. The block ends the writer
        // before the file is read.
        writer.Overrides().IndexWithoutEntries = true;
        writer.AddPointZ(1, 2, 3);
        writer.AddRow({"1"});
    }
    const std::string text = ShapeInfoText(shp);
    EXPECT_NE(text.find("Количество объектов: Не определено\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Тип объектов: Точечные (PointZ)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Тип PointZ содержит Z или M: такие записи пропускаются"), std::string::npos) << text;
}

TEST(ImportSummaryTest, RefusesFilesItCannotOpenWithAClearMessage)
{
    TTempDir dir;
    const std::string shp = WriteTwoPoints(dir, "p.shp");
    // A table with a record size of 0, which the table reader gives up on silently.
    {
        TDbfWriterOptions options;
        // A record size of 0 must still end in an error that names the table.
        options.RecordSize = 0;
        TDbfWriter table(dir.File("p.dbf"), NumberField(), options);
        table.Close();
    }
    try
    {
        ShapeInfoText(shp);
        FAIL();
    }
    catch (const EError& error)
    {
        EXPECT_NE(std::string(error.what()).find("p.dbf"), std::string::npos) << error.what();
    }
    // A table the reader refuses is named, since its refusal text does not say which file.
    WriteFileText(dir.File("p.dbf"), std::string("\x07") + std::string(40, '\0'));
    try
    {
        ShapeInfoText(shp);
        FAIL();
    }
    catch (const EError& error)
    {
        // rfind from position 0 can only match at the start, so this checks that the message
        // begins with the named table.
        EXPECT_EQ(std::string(error.what())
                      .rfind("Таблица атрибутов \"" + dir.File("p.dbf") + "\": Invalid DBF file.", 0),
                  0u)
            << error.what();
    }
    // A main file cut short in its header names the file.
    WriteFileText(dir.File("cut.shp"), std::string("\0\0\x27\x0A", 4) + std::string(30, '\0'));
    // A .shx of 100 zero bytes is written beside it, and the error must name cut.shp rather than
    // the index.
    WriteFileText(dir.File("cut.shx"), std::string(100, '\0'));
    try
    {
        ShapeInfoText(dir.File("cut.shp"));
        FAIL();
    }
    catch (const EError& error)
    {
        EXPECT_NE(std::string(error.what()).find("cut.shp"), std::string::npos) << error.what();
    }
}
