// Records with Z or M imported as their 2D types on request, the record count of a damaged index
// taken from the main file, and the summary's notes about both.
#include "ImportFixture.h"
#include "TempDir.h"
#include "dbf/DbfWriter.h"
#include "shape/ShapeFile.h"
#include "shape/ShapeNotes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orbis
{
namespace
{

// Copies the characters one for one into bytes, so a std::string built by the TDbfWriter helpers
// can be passed to AddRecord as raw record content.
std::vector<std::uint8_t> Bytes(const std::string& aText)
{
    return {aText.begin(), aText.end()};
}

/// The content of a PolyLineM record after its type: the 2D layout, then the M range and values.
std::vector<std::uint8_t> PolyLineMContent(const std::vector<TShpVertex>& aPoints)
{
    // For three points the content is 32 bytes of bounds, 8 of part and point counts, 4 of part
    // start, 48 of points, 16 of M range and 24 of M values, 132 bytes in all; the skip line
    // expected for type 23 reports 66, half of that.
    std::string content;
    // Fixed bounds that enclose both Line and Ring rather than bounds computed from the points.
    for (const double bound : {0.0, 0.0, 10.0, 10.0})
        content += TDbfWriter::DoubleLE(bound);
    // One part holds every point; the part's start index 0 follows.
    content += TDbfWriter::Int32LE(1) + TDbfWriter::Int32LE(static_cast<std::int32_t>(aPoints.size()));
    content += TDbfWriter::Int32LE(0);
    for (const TShpVertex& point : aPoints)
        content += TDbfWriter::DoubleLE(point.X) + TDbfWriter::DoubleLE(point.Y);
    // M range 0 to 100, then one M per point: 0, 50 and 100 for the three points of Line.
    content += TDbfWriter::DoubleLE(0.0) + TDbfWriter::DoubleLE(100.0);
    for (std::size_t i = 0; i < aPoints.size(); ++i)
        content += TDbfWriter::DoubleLE(static_cast<double>(i) * 50.0);
    return Bytes(content);
}

const std::vector<TShpVertex> Line = {{1, 2}, {3, 4}, {5, 6}};
// Ring repeats its first vertex at the end; the expected polygon geometry in
// ImportsXAndYOnlyWhenAsked lists it without that closing vertex.
const std::vector<TShpVertex> Ring = {{0, 0}, {0, 10}, {10, 10}, {0, 0}};

/// One file of each kind the option changes, two records each.
std::string WriteZmFile(const TTempDir& aDir, std::int32_t aType)
{
    // The type is part of the file name so one directory can hold a file per type, as the loop in
    // ImportsXAndYOnlyWhenAsked needs.
    const std::string shp = aDir.File("t" + std::to_string(aType) + ".shp");
    TShapefileWriter writer(shp, aType, NumberField());
    for (int i = 1; i <= 2; ++i)
    {
        const std::vector<double> z = {7.0, 8.0, 9.0, 10.0};
        const TShpPart line[] = {{Line}};
        const TShpPart ring[] = {{Ring}};
        switch (aType)
        {
        case 11:
            // Points change per record: X is i and Y is 2i, so record 2 is (2, 4); the other kinds
            // repeat the same geometry in both records.
            writer.AddPointZ(i, 2.0 * i, 100.0, 5.0);
            break;
        case 15:
            writer.AddPartsZ(15, ring, z);
            break;
        case 23:
            writer.AddRecord(23, PolyLineMContent(Line));
            break;
        case 18:
            writer.AddMultiPointZ(Line, z);
            break;
        default:
            // Any other type, in practice 31, gets a record of 44 zero bytes tagged MultiPatch;
            // its skip line reports 22.
            writer.AddRecord(31, Bytes(std::string(44, '\0')));
            break;
        }
        // Row i carries the value i in the NUM field so the attribute link can be checked per
        // record.
        writer.AddRow({std::to_string(i)});
    }
    writer.Close();
    return shp;
}

TEST(ZmImportTest, ImportsXAndYOnlyWhenAsked)
{
    const TTempDir dir;
    const struct
    {
        std::int32_t Type;
        std::vector<std::vector<TShpVertex>> Parts; // of each object
        std::string SkipLine;                       // of record 1 without the option
    } cases[] = {
        {11, {{{1, 2}}}, "Объект №1 длиной 16байт - не опознан тип(11)"},
        {15, {{{0, 0}, {0, 10}, {10, 10}}}, "Объект №1 длиной 102байт - не опознан тип(15)"},
        {23, {{{1, 2}, {3, 4}, {5, 6}}}, "Объект №1 длиной 66байт - не опознан тип(23)"},
        {18, {{{1, 2}, {3, 4}, {5, 6}}}, "Объект №1 длиной 82байт - не опознан тип(18)"},
    };
    for (const auto& c : cases)
    {
        const std::string shp = WriteZmFile(dir, c.Type);
        {
            // Default import: each record is skipped and logged, one line per record, and no
            // object is made.
            TImportRun run;
            run.Import(shp);
            EXPECT_TRUE(run.Host.Objects().empty()) << c.Type;
            ASSERT_EQ(run.Log.size(), 2u) << c.Type;
            EXPECT_EQ(run.Log[0], c.SkipLine) << c.Type;
        }
        TImportRun run;
        TShapeFile file(shp, TEncoding::enWindows1251);
        // The option is set on the TShapeFile before Run; the same file then imports with an empty
        // log.
        file.SetImportZM(true);
        run.Run(file);
        EXPECT_TRUE(run.Log.empty()) << c.Type << ": " << (run.Log.empty() ? "" : run.Log[0]);
        const auto geometry = run.Geometry();
        ASSERT_EQ(geometry.size(), 2u) << c.Type;
        // Only the point case differs between records; for every other type record 2 equals record
        // 1.
        const std::vector<std::vector<TShpVertex>> secondPoint = {{{2, 4}}};
        EXPECT_EQ(geometry[1], c.Type == 11 ? secondPoint : c.Parts) << c.Type;
        EXPECT_EQ(geometry[0], c.Parts) << c.Type;
        // The second object's NUM value shows attributes stay linked when geometry comes from Z or
        // M records; the table is named after the file's base name.
        EXPECT_EQ(TRecordingHost::VariantText(TRecordingHost::FindValue(*run.Host.Objects()[1],
                                                                         "t" + std::to_string(c.Type), "NUM")
                                                  ->Raw()),
                  "i4:2");
    }
}

TEST(ZmImportTest, MultiPatchStaysUnsupported)
{
    const TTempDir dir;
    const std::string shp = WriteZmFile(dir, 31);
    TImportRun run;
    TShapeFile file(shp, TEncoding::enWindows1251);
    // Even with the option, MultiPatch is not flattened: both records are skipped and logged as
    // unknown type 31.
    file.SetImportZM(true);
    run.Run(file);
    EXPECT_TRUE(run.Host.Objects().empty());
    EXPECT_EQ(run.Log, (std::vector<std::string>{"Объект №1 длиной 22байт - не опознан тип(31)",
                                                 "Объект №2 длиной 22байт - не опознан тип(31)"}));
}

TEST(ZmImportTest, ShapeTypeHelpers)
{
    const struct
    {
        std::int32_t Type, Plain;
        bool ZOrM;
        const char* Name;
    } cases[] = {
        {1, 1, false, "Point"},     {11, 1, true, "PointZ"},         {21, 1, true, "PointM"},
        {13, 3, true, "PolyLineZ"}, {25, 5, true, "PolygonM"},       {28, 8, true, "MultiPointM"},
        {31, 0, true, "MultiPatch"}, {0, 0, false, "Null"},          {12, 0, false, "12"},
    };
    for (const auto& c : cases)
    {
        // Z types are the plain type plus 10 and M types plus 20; MultiPatch has no plain type yet
        // counts as Z or M, and an unknown type such as 12 maps to 0 and is named by its number.
        EXPECT_EQ(PlainShapeType(c.Type), c.Plain) << c.Type;
        EXPECT_EQ(HasZOrM(c.Type), c.ZOrM) << c.Type;
        EXPECT_EQ(ShapeTypeFormatName(c.Type), c.Name) << c.Type;
    }
}

// An .shx entry is 8 bytes, offset then content length, each a big-endian 32-bit count of 16-bit
// words; seeking 8 bytes back from the end lands on the last entry's offset.
void WriteLastIndexOffset(const std::string& aShx, std::uint32_t anOffsetWords)
{
    std::fstream index(aShx, std::ios::in | std::ios::out | std::ios::binary);
    index.seekp(-8, std::ios::end);
    // Most significant byte first, as the index format stores it.
    const char bytes[4] = {static_cast<char>(anOffsetWords >> 24), static_cast<char>(anOffsetWords >> 16),
                           static_cast<char>(anOffsetWords >> 8), static_cast<char>(anOffsetWords)};
    index.write(bytes, 4);
}

TEST(DamagedIndexTest, CountsRecordsFromTheMainFileWhenTheLastEntryLeadsNowhere)
{
    // A point record is 8 bytes of header plus 20 of content, 28 bytes or 14 words, so the fourth
    // record starts at word 50 + 3 * 14 = 92 and the file ends at word 106. The damaged offsets
    // land 8 bytes into that record, 20 bytes into the header, 8 bytes before the end where no
    // record fits, or beyond the file.
    const struct
    {
        const char* Name;
        std::uint32_t LastOffsetWords;
        bool Damaged;
    } cases[] = {
        {"sound", 50 + 3 * 14, false}, // 100 bytes of header, then 28-byte point records
        {"past the end", 100000, true},
        {"inside a record", 50 + 3 * 14 + 4, true},
        {"into the header", 10, true},
        {"just before the end", 50 + 4 * 14 - 4, true},
    };
    for (const auto& c : cases)
    {
        const TTempDir dir;
        const std::string shp = dir.File("p.shp");
        TShapefileWriter writer(shp, 1, NumberField());
        for (int i = 1; i <= 4; ++i)
        {
            writer.AddPoint(i, i);
            writer.AddRow({std::to_string(i)});
        }
        writer.Close();
        WriteLastIndexOffset(dir.File("p.shx"), c.LastOffsetWords);

        TImportRun run;
        const auto file = run.Import(shp);
        // Whatever the last offset, the count stays 4 and all four records import with no log
        // lines; only the damaged flag and the note tell the cases apart.
        EXPECT_EQ(file->IndexDamaged(), c.Damaged) << c.Name;
        EXPECT_EQ(file->FeatureCount(), 4) << c.Name;
        EXPECT_EQ(run.Host.Objects().size(), 4u) << c.Name;
        EXPECT_TRUE(run.Log.empty()) << c.Name;
        // The second argument is the Z and M option, as ShapeFileNotesTest shows.
        const std::vector<std::string> notes = ShapeFileNotes(*file, false);
        const bool noted = std::find(notes.begin(), notes.end(),
                                     "Индекс .shx поврежден: число записей (4) получено по записям основного "
                                     "файла") != notes.end();
        EXPECT_EQ(noted, c.Damaged) << c.Name;
    }
}

TEST(DamagedIndexTest, AMissingIndexIsStillRefused)
{
    const TTempDir dir;
    const std::string shp = dir.File("p.shp");
    TShapefileWriter writer(shp, 1, NumberField());
    writer.AddPoint(1, 1);
    writer.AddRow({"1"});
    writer.Close();
    // Unlike a damaged index, a missing one makes the constructor throw EError.
    std::filesystem::remove(dir.File("p.shx"));
    EXPECT_THROW(TShapeFile(shp, TEncoding::enWindows1251), EError);
}

TEST(ShapeFileNotesTest, SaysWhatTheImportWillDo)
{
    const TTempDir dir;
    const std::string shp = dir.File("z.shp");
    // ID and ID_ are set to collide in one attribute field, as the second common note expects.
    TShapefileWriter writer(shp, 11, {{"ID", 'N', 9, 0}, {"ID_", 'C', 10, 0}, {"NAME", 'C', 10, 0}});
    writer.AddPointZ(1, 2, 3);
    writer.AddRow({"1", "a", "x"});
    writer.AddRow({"2", "b", "y"}); // a row without a record
    writer.Close();
    // The projection file supplies the coordinate-system name and linear unit reported in the
    // first common note.
    std::ofstream(dir.File("z.prj"))
        << R"(PROJCS["WGS_1984_UTM_Zone_33N",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",)"
           R"(SPHEROID["WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",)"
           R"(0.0174532925199433]],PROJECTION["Transverse_Mercator"],UNIT["Meter",1.0]])";

    const TShapeFile file(shp, TEncoding::enWindows1251);
    const std::vector<std::string> common = {
        "Система координат: WGS_1984_UTM_Zone_33N, единицы: Meter",
        "Внимание: поля таблицы ID и ID_ записываются в одно поле \"ID_\", остается значение второго",
        "Внимание: в таблице атрибутов больше строк (2), чем записей в файле (1): лишние строки не импортируются",
    };
    // The note about the Z type comes first and is the only one that depends on the option; the
    // other notes follow in the same order either way.
    std::vector<std::string> skipped = {"Тип PointZ содержит Z или M: такие записи пропускаются (включите "
                                        "импорт Z и M, чтобы взять X и Y)"};
    skipped.insert(skipped.end(), common.begin(), common.end());
    EXPECT_EQ(ShapeFileNotes(file, false), skipped);
    std::vector<std::string> taken = {"Тип PointZ содержит Z или M: импортируются X и Y, Z и M отбрасываются"};
    taken.insert(taken.end(), common.begin(), common.end());
    EXPECT_EQ(ShapeFileNotes(file, true), taken);
}

} // namespace
} // namespace orbis
