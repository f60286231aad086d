/*
 * Tests for shapefile import: each test writes a small shapefile with the test writer (or patches
 * its bytes), imports it into a recording host through TImportRun, and then checks the host's call
 * log, the geometry and NUM values of the live objects, the log lines and the file's counters.
 * TContent builds raw record content for malformed records that the writer cannot produce from
 * shapes. CommitPoints and NumValues read results back out of the host. WritePoints and
 * WriteCountedPoints write point files whose NUM column numbers the rows from 1, so that each
 * object shows which row it was given.
 */
#include "base/MessageFormat.h"
#include "shape/ShapeFile.h"

#include "ImportFixture.h"
#include "shape/Messages.h"
#include "shape/TextCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace orbis;

namespace
{

// Used as coordinates to trigger the import's not-a-number and infinity checks.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

/// Little-endian content bytes of a record, built field by field.
class TContent
{
public:
    // Appends the value low byte first. The cast to unsigned first keeps the shifts well defined
    // for negative values, so -1 becomes FF FF FF FF.
    TContent& Int32(std::int32_t aValue)
    {
        for (int i = 0; i < 4; ++i)
            FBytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(aValue) >> (8 * i)));
        return *this;
    }
    TContent& Double(double aValue)
    {
        std::uint64_t bits;
        // Copies the double's IEEE bit pattern so that its bytes can be appended low byte first,
        // like Int32.
        std::memcpy(&bits, &aValue, 8);
        for (int i = 0; i < 8; ++i)
            FBytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return *this;
    }
    // Thirty-two zero bytes for the bounding box that multipoint, polyline and polygon content
    // carries before its counts.
    TContent& Box() { return Double(0).Double(0).Double(0).Double(0); }
    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }

private:
    std::vector<std::uint8_t> FBytes;
};

/// The number of objects added before each commit, from the call log.
std::vector<int> CommitPoints(const TRecordingHost& aHost)
{
    // Each entry is the running total of added objects at one commit. Objects that are later
    // deleted still count, because only AddObject calls are counted. A 1000-point import gives
    // {500, 1000, 1000}.
    std::vector<int> result;
    int added = 0;
    for (const std::string& call : aHost.Calls())
    {
        // rfind at position 0 is a prefix test, because AddObject calls carry the layer in
        // parentheses.
        if (call.rfind("MapObjects.AddObject", 0) == 0)
            ++added;
        else if (call == "MapObjects.UpdateChanges")
            result.push_back(added);
    }
    return result;
}

/// NUM values of the live objects, in order ("null" for a null value, "-" for none written).
std::vector<std::string> NumValues(const TRecordingHost& aHost, const std::string& aTable)
{
    std::vector<std::string> result;
    for (const TRecordingHost::TObject* object : aHost.Objects())
    {
        // A null pointer means the object got no NUM value at all; VariantText turns a written
        // value into text such as "i4:1".
        const TVariant* value = TRecordingHost::FindValue(*object, aTable, "NUM");
        result.push_back(value ? TRecordingHost::VariantText(value->Raw()) : "-");
    }
    return result;
}

// Row i holds the number i+1, so record n is paired with row n, counting from 1. The writer is
// scoped to this function, so it has gone out of scope before the caller opens the file.
std::string WritePoints(const TTempDir& aDir, const std::string& aName,
                        const std::vector<TShpVertex>& aPoints)
{
    const std::string shp = aDir.File(aName);
    TShapefileWriter writer(shp, shtPoint, NumberField());
    for (std::size_t i = 0; i < aPoints.size(); ++i)
    {
        writer.AddPoint(aPoints[i].X, aPoints[i].Y);
        writer.AddRow({std::to_string(i + 1)});
    }
    return shp;
}

std::string WriteCountedPoints(const TTempDir& aDir, const std::string& aName, int aCount)
{
    std::vector<TShpVertex> points;
    // Point i is (i, -i), so every coordinate is distinct. A count of 0 writes a file with no
    // records.
    for (int i = 1; i <= aCount; ++i)
        points.push_back({static_cast<double>(i), static_cast<double>(-i)});
    return WritePoints(aDir, aName, points);
}

} // namespace

TEST(ImportTest, MakesTheExactHostCallsForOnePoint)
{
    TTempDir dir;
    const std::string shp = dir.File("pt.shp");
    {
        TShapefileWriter writer(shp, shtPoint, {{"NAME", 'C', 40}});
        writer.AddPoint(1.5, 2.5);
        writer.AddRow({"abc"});
    }
    TImportRun run;
    run.Import(shp);
    const std::string& layer = run.Layer;
    const std::string& style = run.Style;
    // The id that the recording host gives the one object added here; the sequence below refers to
    // it through DeleteObject in other tests.
    const std::string object = "O00000000003";
    // The whole order is pinned: style and layer lookup, a table named after the file's base name
    // "pt", one field for the NAME column of width 40, the object with one shape and one part, the
    // vertex with convexity 0, the value written as text, and one final commit.
    const std::vector<std::string> expected = {
        "Db.GetStyle(" + style + ")",
        "Style.Layer",
        "Layer.ID",
        "Db.DbTables",
        "DbTables.MakeUniqueName(pt)",
        "Db.GetLayer(" + layer + ")",
        "Layer.SemTables",
        "SemTables.Count",
        "SemTables.Add",
        "SemTable.SetName(pt)",
        "SemTable.SetTableName(pt)",
        "SemTable.SetLinkType(0)",
        "SemTable.DbTable",
        "DbTable.Fields",
        "DbFields.Count",
        "DbFields.Add(NAME,10,40,0,0)",
        "SemTable.FieldInfos",
        "FieldInfos.Add(NAME,NAME,0,0,0)",
        "DbTable.ApplyChanges",
        "SemTable.Update",
        "Db.MapObjects",
        "MapObjects.AddObject(" + layer + ")",
        "Object.Shapes",
        "Shapes.Insert(-1," + style + ")",
        "Shape.Contour",
        "Contour.Insert(-1)",
        "Part.InsertVertex(-1,1.5,2.5,0)",
        "Object.SemData",
        "SemTable.GetName",
        "SemData.SetValue(pt,NAME,'abc',0)",
        "MapObjects.UpdateChanges",
    };
    EXPECT_EQ(run.Host.Calls(), expected);
    EXPECT_TRUE(run.Log.empty());
    ASSERT_EQ(run.Host.Objects().size(), 1u);
    EXPECT_EQ(run.Host.Objects()[0]->Id, object);
}

TEST(ImportTest, BuildsOnePartPerPointSetLineAndRing)
{
    TTempDir dir;
    const std::string shp = dir.File("mixed.shp");
    const std::vector<TShpVertex> three = {{1, 1}, {2, 2}, {3, 3}};
    const std::vector<TShpPart> lines = {{{0, 0}, {1, 0}, {1, 1}}, {{5, 5}, {6, 6}}};
    const std::vector<TShpPart> withHole = {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
                                            {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}};
    const std::vector<TShpPart> openRing = {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}};
    const std::vector<TShpPart> onePoint = {{{7, 7}}};
    {
        // The file's header type is polygon, but records of other types are still imported, each
        // with its own kind of part.
        TShapefileWriter writer(shp, shtPolygon, NumberField());
        writer.AddMultiPoint(three);
        // An empty multipoint still yields an object with one empty part.
        writer.AddMultiPoint({});
        writer.AddPolyLine(lines);
        writer.AddPolygon(withHole);
        writer.AddPolygon(openRing);
        // A one-point polygon is also left with one empty part: its only point repeats the first,
        // so it is dropped.
        writer.AddPolygon(onePoint);
        writer.AddPoint(8, 9);
        for (int i = 1; i <= 7; ++i)
            writer.AddRow({std::to_string(i)});
    }
    TImportRun run;
    const auto file = run.Import(shp);
    EXPECT_TRUE(run.Log.empty());
    EXPECT_EQ(file->ImportedCount(), 7);
    using TParts = std::vector<std::vector<TShpVertex>>;
    const std::vector<TParts> expected = {
        {three},
        {{}},
        {lines[0], lines[1]},
        // The repeated last point of each ring is left to the host's closing.
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}},
        // A ring stored without the repeated point keeps all its points.
        {openRing[0]},
        {{}},
        {{{8, 9}}},
    };
    EXPECT_EQ(run.Geometry(), expected);
    // Only the parts that come from polygon records are marked closed.
    const std::vector<bool> closed = {false, false, false, true, true, true, false};
    const auto objects = run.Host.Objects();
    ASSERT_EQ(objects.size(), closed.size());
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        ASSERT_EQ(objects[i]->Shapes.size(), 1u) << i;
        EXPECT_EQ(objects[i]->Shapes[0].StyleId, run.Style);
        for (const auto& part : objects[i]->Shapes[0].Parts)
        {
            EXPECT_EQ(part.Closed, closed[i]) << i;
            for (const auto& vertex : part.Vertices)
                EXPECT_EQ(vertex.Convexity, 0.0);
        }
    }
    EXPECT_EQ(NumValues(run.Host, "mixed"),
              (std::vector<std::string>{"i4:1", "i4:2", "i4:3", "i4:4", "i4:5", "i4:6", "i4:7"}));
}

TEST(ImportTest, MapsEveryCoordinateThroughTheSpace)
{
    TTempDir dir;
    const std::string shp = WritePoints(dir, "p.shp", {{1, 2}});
    TCoordSpace space;
    InitCoordSpace(space);
    // (1, 2) translated by (10, 20) must arrive as (11, 22).
    AddTranslation(space, 10, 20);
    TImportRun run;
    TShapeFile file(shp, TEncoding::enWindows1251);
    run.Run(file, space);
    EXPECT_EQ(run.Geometry(), (std::vector<std::vector<std::vector<TShpVertex>>>{{{{11, 22}}}}));
}

TEST(ImportTest, LogsAndRemovesRecordsWithBadCoordinates)
{
    struct TCase
    {
        const char* Name;
        TShpVertex Point;
        double Scale;
        std::string Message;
    };
    // Each case makes record 1 fail. Infinity is checked before NaN, even in a point where both
    // appear. -2e20 is rejected already in the source coordinates. 1e19 passes that check, but
    // scaled by 100 it becomes 1e21 and is rejected as a transformed coordinate.
    const TCase cases[] = {
        {"nan", {NaN, 5}, 1, FormatMessage(SNanValue, {SCheckSourceCoord})},
        {"inf is tested first", {Inf, NaN}, 1, FormatMessage(SInfNumber, {SCheckSourceCoord})},
        {"huge",
         {0, -2e20},
         1,
         FormatMessage(SCoordTooLarge, {TShapeFile::PointToText({0, -2e20}), SCheckSourceCoord})},
        {"huge after scaling",
         {1e19, 1e19},
         100,
         FormatMessage(SCoordTooLarge, {TShapeFile::PointToText({1e21, 1e21}), SCheckTransformedCoord})},
    };
    for (const TCase& c : cases)
    {
        TTempDir dir;
        const std::string shp = WritePoints(dir, "p.shp", {c.Point, {1, 1}});
        TCoordSpace space;
        InitCoordSpace(space);
        // A scale of 1 leaves the first three cases' coordinates as they are.
        AddScaling(space, c.Scale, c.Scale);
        TImportRun run;
        TShapeFile file(shp, TEncoding::enWindows1251);
        run.Run(file, space);
        EXPECT_EQ(run.Log, std::vector<std::string>{FormatMessage(SObjectReadError, {"1", c.Message})})
            << c.Name;
        // A failed record still counts as processed, but not as imported.
        EXPECT_EQ(file.ProcessedCount(), 2) << c.Name;
        EXPECT_EQ(file.ImportedCount(), 1) << c.Name;
        // The failed object is deleted and a commit follows at once (0 is a multiple of 500);
        // the next record still gets its own row.
        const std::vector<std::string> expectedCalls = {
            "MapObjects.AddObject(" + run.Layer + ")", "MapObjects.DeleteObject(O00000000003)",
            "MapObjects.UpdateChanges", "MapObjects.AddObject(" + run.Layer + ")",
            "MapObjects.UpdateChanges"};
        EXPECT_EQ(run.Host.CallsStartingWith({"MapObjects."}), expectedCalls) << c.Name;
        EXPECT_EQ(NumValues(run.Host, "p"), std::vector<std::string>{"i4:2"}) << c.Name;
    }
}

// A ring's last point is dropped only when it repeats the first, so a last point that differs
// (here one that is not a number) is checked like any other.
TEST(ImportTest, ChecksARingsLastPointWhenItIsNoRepeat)
{
    TTempDir dir;
    const std::string shp = dir.File("ring.shp");
    {
        TShapefileWriter writer(shp, shtPolygon, NumberField());
        // The last point (NaN, 0) differs from the first point (0, 0), so it is kept and checked.
        const std::vector<TShpPart> ring = {{{0, 0}, {0, 1}, {1, 1}, {NaN, 0}}};
        writer.AddPolygon(ring);
        writer.AddRow({"1"});
    }
    TImportRun run;
    run.Import(shp);
    EXPECT_EQ(run.Log, std::vector<std::string>{FormatMessage(
                           SObjectReadError, {"1", FormatMessage(SNanValue, {SCheckSourceCoord})})});
    // The failed record's object is deleted, so no live object remains.
    EXPECT_TRUE(run.Host.Objects().empty());
}

TEST(ImportTest, SkipsRecordsOfOtherTypesWithTheirRows)
{
    TTempDir dir;
    const std::string shp = dir.File("odd.shp");
    {
        TShapefileWriter writer(shp, shtPoint, NumberField());
        for (int i = 1; i <= 8; ++i)
        {
            // Records of a type other than the file's are skipped. The log gives each one's record
            // number, a length and its type: 16 and 11 for this PointZ, and 0 and 0 for the null
            // record.
            if (i == 3)
                writer.AddPointZ(3, 3, 30); // content of 18 words
            else if (i == 7)
                writer.AddNull();
            else
                writer.AddPoint(i, i);
            writer.AddRow({std::to_string(i)});
        }
    }
    TImportRun run;
    int notifications = 0;
    TShapeFile file(shp, TEncoding::enWindows1251);
    run.Run(file,
            [&](void* aSender)
            {
                // The notify callback gets a null sender, once for each imported record.
                EXPECT_EQ(aSender, nullptr);
                ++notifications;
            });
    const std::vector<std::string> expectedLog = {FormatMessage(SUnknownShapeType, {"3", "16", "11"}),
                                                  FormatMessage(SUnknownShapeType, {"7", "0", "0"})};
    EXPECT_EQ(run.Log, expectedLog);
    // Pins the exact wording of the message for the null record.
    EXPECT_EQ(run.Log[1], "Объект №7 длиной 0байт - не опознан тип(0)");
    // Skipped records are counted neither as processed nor as imported, and they get no
    // notification.
    EXPECT_EQ(file.ProcessedCount(), 6);
    EXPECT_EQ(file.ImportedCount(), 6);
    EXPECT_EQ(notifications, 6);
    // Rows 3 and 7 go unused, and the remaining records keep their own rows.
    EXPECT_EQ(NumValues(run.Host, "odd"),
              (std::vector<std::string>{"i4:1", "i4:2", "i4:4", "i4:5", "i4:6", "i4:8"}));
}

TEST(ImportTest, CommitsEveryFiveHundredObjectsAndAtTheEnd)
{
    TTempDir dir;
    TImportRun run;
    run.Import(WriteCountedPoints(dir, "many.shp", 1000));
    // One commit follows each 500th object, and one more comes at the end, even right after a
    // commit.
    EXPECT_EQ(CommitPoints(run.Host), (std::vector<int>{500, 1000, 1000}));
    // 500 and 1000 are no multiples of 5000: the object collection is not fetched again.
    EXPECT_EQ(run.Host.MapObjectsFetchCount(), 1);
}

TEST(ImportTest, FetchesTheObjectCollectionAnewEveryFiveThousandObjects)
{
    TTempDir dir;
    TImportRun run;
    run.Host.SetLightweight(true);
    const auto file = run.Import(WriteCountedPoints(dir, "many.shp", 5001));
    EXPECT_EQ(file->ImportedCount(), 5001);
    // Commits at 500, 1000, … 5000 make 10; the final commit makes 11.
    EXPECT_EQ(run.Host.CommitCount(), 11);
    // The collection is fetched again once, after the 5000th object.
    EXPECT_EQ(run.Host.MapObjectsFetchCount(), 2);
}

TEST(ImportTest, StopsBeforeTheNextRecordWhenEscapeIsSet)
{
    TTempDir dir;
    TImportRun run;
    TShapeFile file(WriteCountedPoints(dir, "p.shp", 20), TEncoding::enWindows1251);
    run.Run(file,
            [&](void*)
            {
                // The callback runs after each record, so setting Escape after the tenth stops the
                // import before record 11 is read.
                if (file.ProcessedCount() == 10)
                    file.SetEscape(true);
            });
    EXPECT_EQ(file.ProcessedCount(), 10);
    EXPECT_EQ(file.ImportedCount(), 10);
    EXPECT_TRUE(file.Escape());
    EXPECT_EQ(run.Host.Objects().size(), 10u);
    // The stop still ends with the single final commit of the 10 objects.
    EXPECT_EQ(CommitPoints(run.Host), std::vector<int>{10});
}

TEST(ImportTest, ImportsNothingFromAFileWithoutRecords)
{
    TTempDir dir;
    TImportRun run;
    const auto file = run.Import(WriteCountedPoints(dir, "none.shp", 0));
    EXPECT_TRUE(run.Log.empty());
    EXPECT_TRUE(run.Host.AllObjects().empty());
    // Even with no records, the final commit is made.
    EXPECT_EQ(run.Host.CommitCount(), 1);
}

// A main file that ends before the length its header states: the loop stops at the real end
// with one line, and the last batch is still committed.
TEST(ImportTest, StopsAtTheRealEndOfATruncatedFile)
{
    TTempDir dir;
    const std::string shp = WriteCountedPoints(dir, "cut.shp", 5);
    const std::vector<std::uint8_t> full = ReadFileBytes(shp);
    const std::vector<std::uint8_t> fullIndex = ReadFileBytes(dir.File("cut.shx"));
    struct TCase
    {
        const char* Name;
        std::size_t Size;
        std::vector<std::string> Log;
    };
    // A 100-byte file header, then three point records of 28 bytes each: an 8-byte record header
    // plus 20 content bytes.
    const std::size_t afterThird = 100 + 3 * 28;
    const TCase cases[] = {
        {"at a record boundary",
         afterThird,
         {FormatMessage(SFileTruncated, {std::to_string(afterThird), std::to_string(full.size())})}},
        {"inside a record header",
         afterThird + 5,
         {FormatMessage(SFileTruncated, {std::to_string(afterThird + 5), std::to_string(full.size())})}},
        {"inside a record's points",
         afterThird + 20,
         {FormatMessage(SFileTruncated, {std::to_string(afterThird + 20), std::to_string(full.size())})}},
    };
    for (const TCase& c : cases)
    {
        WriteFileBytes(shp,
                       std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<long>(c.Size)));
        // The index keeps the entries whose record header is still there; the last one must
        // point into the file for it to open at all.
        const std::size_t entries = (c.Size - 100) / 28 + ((c.Size - 100) % 28 >= 4 ? 1 : 0);
        WriteFileBytes(dir.File("cut.shx"),
                       std::vector<std::uint8_t>(fullIndex.begin(),
                                                 fullIndex.begin() + static_cast<long>(100 + 8 * entries)));
        TImportRun run;
        const auto file = run.Import(shp);
        EXPECT_EQ(run.Log, c.Log) << c.Name;
        EXPECT_EQ(file->ImportedCount(), 3) << c.Name;
        EXPECT_EQ(run.Host.Objects().size(), 3u) << c.Name;
        EXPECT_EQ(CommitPoints(run.Host).size(), 1u) << c.Name;
        // The one commit covers every object added, including any that were added and removed.
        EXPECT_EQ(CommitPoints(run.Host).back(), static_cast<int>(run.Host.AllObjects().size())) << c.Name;
    }
}

// A record whose length runs past the end of a file that is as long as its header says: nothing
// after it can be found, so the loop stops there with one line.
TEST(ImportTest, StopsAtARecordRunningPastTheEndOfTheFile)
{
    TTempDir dir;
    const std::string shp = WriteCountedPoints(dir, "long.shp", 5);
    std::vector<std::uint8_t> bytes = ReadFileBytes(shp);
    const std::size_t fourth = 100 + 3 * 28;
    // The content length is a big-endian 32-bit word count at offset 4 of the record header, so
    // byte 6 is its second-lowest byte. 778 words run far past the 240-byte file.
    bytes[fourth + 6] = 0x03; // content length 10 words becomes 0x030A
    WriteFileBytes(shp, bytes);
    TImportRun run;
    const auto file = run.Import(shp);
    EXPECT_EQ(run.Log,
              std::vector<std::string>{FormatMessage(SRecordPastEnd, {std::to_string(fourth), "240"})});
    EXPECT_EQ(file->ProcessedCount(), 3);
    EXPECT_EQ(run.Host.CommitCount(), 1);
}

TEST(ImportTest, FailsRecordsWhoseCountsDoNotFitTheirLength)
{
    struct TCase
    {
        const char* Name;
        std::int32_t ShapeType;
        TContent Content; // after the shape type
        std::string Message;
    };
    // Takes the content by value and appends aCount points (i, i).
    const auto points = [](TContent aContent, int aCount)
    {
        for (int i = 0; i < aCount; ++i)
            aContent.Double(i).Double(i);
        return aContent;
    };
    // The message numbers are traced from the content length. A point with only X is 4 + 8 = 12
    // bytes where 20 are needed. A multipoint is 4 + 32 + 4, plus 16 per stored point: 56 and 40.
    // The polylines are 4 + 32 + 4 + 4 + 4 + 2 × 16 = 80, and their messages give the part count,
    // the point count and the length. Part start messages give the part index, its start and the
    // point count: the starts 0, 5, 2 fail at index 2.
    const TCase cases[] = {
        {"point without its Y", 1, TContent().Double(1), FormatMessage(SRecordTooShort, {"12", "20"})},
        {"multipoint of a billion points", 8, points(TContent().Box().Int32(1000000000), 1),
         FormatMessage(SBadPointCount, {"1000000000", "56"})},
        {"multipoint of -1 points", 8, TContent().Box().Int32(-1),
         FormatMessage(SBadPointCount, {"-1", "40"})},
        {"polyline of 2^30 parts", 3, points(TContent().Box().Int32(1 << 30).Int32(2).Int32(0), 2),
         FormatMessage(SBadPartCount, {"1073741824", "2", "80"})},
        {"polyline with more points than stored", 3, points(TContent().Box().Int32(1).Int32(3).Int32(0), 2),
         FormatMessage(SBadPartCount, {"1", "3", "80"})},
        {"part starts going back", 3,
         points(TContent().Box().Int32(3).Int32(6).Int32(0).Int32(5).Int32(2), 6),
         FormatMessage(SBadPartStart, {"2", "2", "6"})},
        {"part start past the points", 5, points(TContent().Box().Int32(2).Int32(6).Int32(0).Int32(7), 6),
         FormatMessage(SBadPartStart, {"1", "7", "6"})},
        {"negative part start", 5, points(TContent().Box().Int32(1).Int32(2).Int32(-1), 2),
         FormatMessage(SBadPartStart, {"0", "-1", "2"})},
    };
    for (const TCase& c : cases)
    {
        TTempDir dir;
        const std::string shp = dir.File("bad.shp");
        {
            // The header takes the bad record's type, and a valid point record follows it with two
            // rows.
            TShapefileWriter writer(shp, c.ShapeType, NumberField());
            writer.AddRecord(c.ShapeType, c.Content.Bytes());
            writer.AddPoint(5, 5);
            writer.AddRow({"1"});
            writer.AddRow({"2"});
        }
        TImportRun run;
        run.Import(shp);
        EXPECT_EQ(run.Log, std::vector<std::string>{FormatMessage(SObjectReadError, {"1", c.Message})})
            << c.Name;
        // Nothing of the bad record reached the host, and the next record is read where it is.
        EXPECT_TRUE(run.Host.CallsStartingWith({"Shapes.", "Part."}).size() == 2) << c.Name;
        EXPECT_EQ(run.Geometry(), (std::vector<std::vector<std::vector<TShpVertex>>>{{{{5, 5}}}})) << c.Name;
        EXPECT_EQ(NumValues(run.Host, "bad"), std::vector<std::string>{"i4:2"}) << c.Name;
    }
}

TEST(ImportTest, StopsAtARecordWithANegativeLength)
{
    TTempDir dir;
    const std::string shp = dir.File("neg.shp");
    {
        TShapefileWriter writer(shp, shtPoint, NumberField());
        writer.AddPoint(1, 1);
        const TContent content = TContent().Int32(1).Double(2).Double(2);
        // A record numbered 2 with a content length of -5 words, followed by valid content.
        writer.AddRawRecord(2, -5, content.Bytes());
        writer.AddPoint(3, 3);
        for (int i = 1; i <= 3; ++i)
            writer.AddRow({std::to_string(i)});
    }
    TImportRun run;
    const auto file = run.Import(shp);
    // A negative length ends the loop, so record 3 is never read and the one object from record 1
    // is imported.
    EXPECT_EQ(run.Log, std::vector<std::string>{FormatMessage(SBadRecordLength, {"2", "-5"})});
    EXPECT_EQ(file->ImportedCount(), 1);
    EXPECT_EQ(run.Host.CommitCount(), 1);
}

// Record n takes row n: a deleted row belongs to a deleted feature, which is not imported; the
// records after it keep their own rows.
TEST(ImportTest, LeavesOutRecordsWhoseRowIsDeleted)
{
    TTempDir dir;
    const std::string shp = dir.File("del.shp");
    {
        TShapefileWriter writer(shp, shtPoint, NumberField());
        for (int i = 1; i <= 4; ++i)
        {
            writer.AddPoint(i, i);
            // The second argument marks row 2 as deleted.
            writer.AddRow({std::to_string(i)}, i == 2);
        }
    }
    TImportRun run;
    int notifications = 0;
    TShapeFile file(shp, TEncoding::enWindows1251);
    run.Run(file, [&](void*) { ++notifications; });
    // The message gives the record number and the row number, here both 2.
    EXPECT_EQ(run.Log, std::vector<std::string>{FormatMessage(SDeletedRow, {"2", "2"})});
    EXPECT_EQ(file.ProcessedCount(), 3);
    EXPECT_EQ(file.ImportedCount(), 3);
    EXPECT_EQ(notifications, 3);
    // The record on the deleted row never adds an object, so nothing needs deleting.
    EXPECT_EQ(run.Host.AddedObjectCount(), 3);
    EXPECT_EQ(NumValues(run.Host, "del"), (std::vector<std::string>{"i4:1", "i4:3", "i4:4"}));
}

// Objects after the table's last row get no values instead of the last row's again.
TEST(ImportTest, WritesNoValuesPastTheTablesLastRow)
{
    TTempDir dir;
    const std::string shp = dir.File("short.shp");
    {
        TShapefileWriter writer(shp, shtPoint, NumberField());
        for (int i = 1; i <= 4; ++i)
            writer.AddPoint(i, i);
        writer.AddRow({"1"});
        writer.AddRow({"2"});
    }
    TImportRun run;
    const auto file = run.Import(shp);
    // Logged once, with the table's row count, however many records lack a row.
    EXPECT_EQ(run.Log, std::vector<std::string>{FormatMessage(STableTooShort, {"2"})});
    EXPECT_EQ(file->ImportedCount(), 4);
    EXPECT_EQ(NumValues(run.Host, "short"), (std::vector<std::string>{"i4:1", "i4:2", "-", "-"}));
}

TEST(ImportTest, EndsOnErrorsOutsideASingleRecord)
{
    struct TCase
    {
        const char* Name;
        const char* FailingCall;
        int Occurrence;
        std::string Message;
        // The live objects in the host after the error ends the import.
        int Objects; // left in the host
    };
    // Record 1 has a NaN coordinate, so it fails and its object is deleted before record 2 is
    // added. Failing the second AddObject therefore hits record 2 and leaves no object; failing
    // the deletion leaves record 1's object live. The commit follows that deletion, so none is
    // live when it fails.
    const TCase cases[] = {
        {"unknown style", "Db.GetStyle", 1, "Стиль не найден", 0},
        {"table preparation", "DbTable.ApplyChanges", 1, "Нет доступа", 0},
        {"object creation", "MapObjects.AddObject", 2, "Нет места", 0},
        {"deletion after a failure", "MapObjects.DeleteObject", 1, "Нельзя удалить", 1},
        {"commit", "MapObjects.UpdateChanges", 1, FormatMessage(SUpdateError, {"Диск полон"}), 0},
    };
    for (const TCase& c : cases)
    {
        TTempDir dir;
        const std::string shp = WritePoints(dir, "p.shp", {{NaN, 0}, {1, 1}});
        TImportRun run;
        // The host fails the given call on its nth occurrence. For a commit it is given the raw
        // text, because the import wraps that text in SUpdateError.
        run.Host.FailOn(c.FailingCall, std::string(c.Name) == "commit" ? "Диск полон" : c.Message,
                        c.Occurrence);
        TShapeFile file(shp, TEncoding::enWindows1251);
        try
        {
            run.Run(file);
            FAIL() << c.Name;
        }
        catch (const EError& error)
        {
            EXPECT_EQ(error.what(), c.Message) << c.Name;
        }
        EXPECT_EQ(static_cast<int>(run.Host.Objects().size()), c.Objects) << c.Name;
    }
}

// A host refusal while building the shape or writing values fails only that record.
TEST(ImportTest, FailsOnlyTheRecordAHostCallRefuses)
{
    TTempDir dir;
    const std::string shp = WritePoints(dir, "p.shp", {{1, 1}, {2, 2}, {3, 3}});
    TImportRun run;
    // The first vertex insert fails record 1, so record 1 never reaches SetValue. Record 2 makes
    // the first SetValue call, and the second one fails record 3.
    run.Host.FailOn("Part.InsertVertex", "Вершина отклонена", 1);
    run.Host.FailOn("SemData.SetValue", "Значение отклонено", 2);
    const auto file = run.Import(shp);
    const std::vector<std::string> expected = {FormatMessage(SObjectReadError, {"1", "Вершина отклонена"}),
                                               FormatMessage(SObjectReadError, {"3", "Значение отклонено"})};
    EXPECT_EQ(run.Log, expected);
    EXPECT_EQ(file->ImportedCount(), 1);
    // Only record 2 remains, because each failed record's object is removed.
    EXPECT_EQ(NumValues(run.Host, "p"), std::vector<std::string>{"i4:2"});
}
