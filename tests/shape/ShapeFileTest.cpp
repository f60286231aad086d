/*
 * Checks what TShapeFile reads when it opens a main file together with its index and table. This
 * covers header fields and bounds, the code page chosen for each encoding, refusal of wrong or
 * truncated files and of missing companions, and the record count taken from the last record
 * number. It also covers companions found regardless of name case, and the text and range checks
 * for coordinates. Most files come from TShapefileWriter, whose overrides can write headers that
 * are deliberately wrong.
 */
#include "base/MessageFormat.h"
#include "shape/ShapeFile.h"

#include "ImportFixture.h"
#include "base/NumberFormat.h"
#include "dbf/DbfErrors.h"
#include "shape/CompanionFiles.h"
#include "shape/Messages.h"
#include "shape/TextCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace orbis;

namespace
{

/// A point shapefile with aCount records numbered from 1 and a NUM table.
std::string WritePoints(const TTempDir& aDir, const std::string& aName, int aCount)
{
    // Point i lies at (i, -i), and its row holds i.
    const std::string shp = aDir.File(aName);
    TShapefileWriter writer(shp, shtPoint, NumberField());
    for (int i = 1; i <= aCount; ++i)
    {
        writer.AddPoint(i, -i);
        writer.AddRow({std::to_string(i)});
    }
    return shp;
}

} // namespace

TEST(ShapeFileTest, ReadsTheSummaryOfAFile)
{
    TTempDir dir;
    const std::string shp = dir.File("roads.shp");
    {
        TShapefileWriter writer(shp, shtPolyLine, {{"NAME", 'C', 40}, {"POP", 'N', 10}, {"OLE", 'G', 10}});
        // Min and max are swapped on both axes: x runs from 10 down to 5 and y from 20 down to 8.
        // The reader orders them and grows them by 1, giving 4..11 and 7..21.
        writer.Overrides().Bounds = TDRect{10, 20, 5, 8};
        for (int i = 0; i < 3; ++i)
        {
            const std::vector<TShpPart> parts = {{{0, 0}, {1, 1}}};
            writer.AddPolyLine(parts);
            writer.AddRow({"a", "1"});
        }
    }
    TShapeFile file(shp, TEncoding::enMsDos866);
    EXPECT_EQ(file.FileCode(), 9994);
    EXPECT_EQ(file.ShapeType(), 3);
    EXPECT_EQ(file.Version(), 1000);
    EXPECT_EQ(file.FeatureCount(), 3);
    EXPECT_EQ(file.FieldCount(), 3);
    // The header's length is in 16-bit words. Once the header is read, the stream sits at byte
    // 100.
    EXPECT_EQ(file.FileLength() * 2, file.Stream().Size());
    EXPECT_EQ(file.Stream().Position(), 100);
    EXPECT_EQ(file.FileName(), shp);
    // Ordered and grown by 1 on every side.
    EXPECT_EQ(file.Bounds().XMin, 4.0);
    EXPECT_EQ(file.Bounds().YMin, 7.0);
    EXPECT_EQ(file.Bounds().XMax, 11.0);
    EXPECT_EQ(file.Bounds().YMax, 21.0);
    EXPECT_EQ(file.CodePage(), 866u);
}

TEST(ShapeFileTest, MapsEveryEncodingToItsCodePage)
{
    TTempDir dir;
    TShapeFile file(WritePoints(dir, "p.shp", 1), TEncoding::enUtf8);
    EXPECT_EQ(file.CodePage(), 65001u);
    struct TCase
    {
        TEncoding Encoding;
        std::uint32_t CodePage;
    };
    const TCase cases[] = {{TEncoding::enMsDos866, 866},
                           {TEncoding::enUtf8, 65001},
                           {TEncoding::enWindows1251, 1251},
                           {static_cast<TEncoding>(7), 1251}};
    for (const TCase& c : cases)
    {
        file.SetEncoding(c.Encoding);
        EXPECT_EQ(file.Encoding(), c.Encoding);
        EXPECT_EQ(file.CodePage(), c.CodePage);
    }
}

TEST(ShapeFileTest, RefusesAFileWithoutTheShapefileCode)
{
    TTempDir dir;
    // Refusing both names shows that the check rests on the file's content, not its extension.
    for (const char* name : {"text.shp", "text.txt"})
    {
        const std::string file = dir.File(name);
        WriteFileText(file, std::string(120, 'A'));
        // The index is present, so the error comes from the main file's code.
        WriteFileText(ChangeFileExt(file, ".shx"), std::string(100, '\0'));
        try
        {
            TShapeFile shape(file, TEncoding::enWindows1251);
            FAIL() << name;
        }
        catch (const EShapeFileError& error)
        {
            EXPECT_STREQ(error.what(), SUnknownFileCode);
        }
    }
}

TEST(ShapeFileTest, CannotOpenWithoutItsIndexOrItsTable)
{
    TTempDir dir;
    const std::string shp = WritePoints(dir, "p.shp", 2);
    std::filesystem::rename(dir.File("p.dbf"), dir.File("p.bak"));
    // A missing table raises EPagedFile; a missing index raises EFileOpenError.
    EXPECT_THROW(TShapeFile(shp, TEncoding::enWindows1251), EPagedFile);
    std::filesystem::rename(dir.File("p.bak"), dir.File("p.dbf"));
    std::filesystem::remove(dir.File("p.shx"));
    EXPECT_THROW(TShapeFile(shp, TEncoding::enWindows1251), EFileOpenError);
}

TEST(ShapeFileTest, RefusesFilesTooShortForTheirHeaders)
{
    TTempDir dir;
    const std::string shp = WritePoints(dir, "p.shp", 2);
    const std::vector<std::uint8_t> full = ReadFileBytes(shp);
    // A main file shorter than its header's bounds.
    WriteFileBytes(shp, std::vector<std::uint8_t>(full.begin(), full.begin() + 60));
    EXPECT_THROW(TShapeFile(shp, TEncoding::enWindows1251), EReadError);
    // An index shorter than one entry.
    WriteFileBytes(shp, full);
    WriteFileBytes(dir.File("p.shx"), {0, 0});
    EXPECT_THROW(TShapeFile(shp, TEncoding::enWindows1251), EReadError);
}

TEST(ShapeFileTest, TakesTheRecordCountFromTheLastRecordsNumber)
{
    TTempDir dir;
    EXPECT_EQ(TShapeFile(WritePoints(dir, "a.shp", 25), TEncoding::enWindows1251).FeatureCount(), 25);

    const std::string shp = dir.File("b.shp");
    {
        TShapefileWriter writer(shp, shtPoint, NumberField());
        writer.AddPoint(1, 1);
        // Record numbers jump from 1 to 40. The count follows the last number and gives 40,
        // although only two records exist.
        writer.SetNextRecordNumber(40);
        writer.AddPoint(2, 2);
    }
    EXPECT_EQ(TShapeFile(shp, TEncoding::enWindows1251).FeatureCount(), 40);
}

// An index that holds only its header has no entries: 0 records, not the main file's code read
// from the offset that the header's M maximum happens to give.
TEST(ShapeFileTest, CountsNoRecordsForAnIndexWithoutEntries)
{
    TTempDir dir;
    const std::string shp = dir.File("empty.shp");
    {
        TShapefileWriter writer(shp, shtPoint, NumberField());
        writer.Overrides().IndexWithoutEntries = true;
        writer.AddPoint(1, 1);
        writer.AddRow({"1"});
    }
    EXPECT_EQ(TShapeFile(shp, TEncoding::enWindows1251).FeatureCount(), 0);
}

TEST(ShapeFileTest, FindsItsCompanionsWhateverTheCaseOfTheirNames)
{
    TTempDir dir;
    WritePoints(dir, "roads.shp", 3);
    // The main file and the index are renamed in different cases, while the table stays in lower
    // case.
    std::filesystem::rename(dir.File("roads.shp"), dir.File("ROADS.SHP"));
    std::filesystem::rename(dir.File("roads.shx"), dir.File("Roads.Shx"));
    TImportRun run;
    const auto file = run.Import(dir.File("ROADS.SHP"));
    EXPECT_EQ(file->FeatureCount(), 3);
    EXPECT_EQ(file->ImportedCount(), 3);
    // The attribute table is named after the file as given.
    ASSERT_EQ(run.Host.SemTables().size(), 1u);
    EXPECT_EQ(run.Host.SemTables()[0].Name, "ROADS");
}

TEST(ShapeFileTest, WritesCoordinatesWithEighteenDecimals)
{
    // The separator is a global setting. The reset at the end restores the default for later
    // tests.
    SetDecimalSeparator(',');
    EXPECT_EQ(TShapeFile::PointToText({1.5, -2.0}), "x: 1,500000000000000000, y: -2,000000000000000000");
    SetDecimalSeparator('.');
    // 18 significant digits show the double nearest to 0.1 as it is.
    EXPECT_EQ(TShapeFile::PointToText({0.1, 123456789.25}),
              "x: 0.100000000000000006, y: 123456789.250000000000000000");
    // Beyond 18 integer digits the fixed form gives way to scientific notation.
    const std::string large = TShapeFile::PointToText({1e21, -3.5e25});
    // Neither value prints as a run of 21 zeros; both switch to exponent form.
    EXPECT_EQ(large.find("000000000000000000000"), std::string::npos) << large;
    EXPECT_NE(large.find('E'), std::string::npos) << large;
    ResetDecimalSeparator();
}

TEST(ShapeFileTest, RefusesInfiniteNotANumberAndHugeCoordinates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct TCase
    {
        const char* Name;
        TDPoint Point;
        const char* Format; // null: accepted
    };
    // Exactly 1e20 is accepted and the next double above it is refused. The "inf before nan" case
    // shows that infinity is reported even when the other coordinate is NaN.
    const TCase cases[] = {
        {"ordinary", {512345.25, -73.5}, nullptr},
        {"exactly 1e20", {1e20, -1e20}, nullptr},
        {"just above 1e20", {std::nextafter(1e20, 1e21), 0}, SCoordTooLarge},
        {"nan", {nan, 5}, SNanValue},
        {"negative nan", {5, -nan}, SNanValue},
        {"inf before nan", {nan, inf}, SInfNumber},
        {"-inf", {-inf, 0}, SInfNumber},
        {"huge y", {0, -1e21}, SCoordTooLarge},
    };
    for (const TCase& c : cases)
    {
        try
        {
            TShapeFile::CheckCoord(c.Point, "Контекст");
            EXPECT_EQ(c.Format, nullptr) << c.Name;
        }
        catch (const EError& error)
        {
            ASSERT_NE(c.Format, nullptr) << c.Name << ": " << error.what();
            // Only the too-large message includes the point's text.
            const std::string expected =
                c.Format == SCoordTooLarge
                    ? FormatMessage(c.Format, {TShapeFile::PointToText(c.Point), "Контекст"})
                    : FormatMessage(c.Format, {"Контекст"});
            EXPECT_EQ(error.what(), expected) << c.Name;
        }
    }
}
