// Shapefiles written by independent writers (GDAL's ogr2ogr, pyshp), read back by pyshp as the
// oracle of what the files hold, imported by the engine.

#include "base/MessageFormat.h"
#include "shape/ShapeFile.h"

#include "ImportFixture.h"
#include "shape/CodePageFile.h"
#include "shape/Messages.h"
#include "import/ImportSummary.h"
#include "shape/TextCompare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace orbis;

namespace
{

// Runs the command through the shell with its output discarded. It returns true only when the exit
// status is 0, so a program that is missing and a program that fails both read as false. The tests
// use this to skip themselves instead of failing.
bool CommandWorks(const std::string& aCommand)
{
    return std::system((aCommand + " >/dev/null 2>&1").c_str()) == 0;
}

bool HaveOgr2ogr()
{
    return CommandWorks("ogr2ogr --version");
}

bool HavePyshp()
{
    return CommandWorks("/usr/bin/python3 -c 'import shapefile'");
}

/// Writes aGeoJson and turns it into aName.shp with ogr2ogr and the given layer options.
std::string Ogr2ogr(const TTempDir& aDir, const std::string& aName, const std::string& aGeoJson,
                    const std::string& anOptions = "-lco ENCODING=UTF-8")
{
    // The GeoJSON source and the shapefile share aName inside aDir, and both paths are
    // single-quoted for the shell. A failed conversion is recorded with EXPECT and is not fatal,
    // so the .shp path is still returned and the later reads of it fail.
    const std::string source = aDir.File(aName + ".geojson");
    WriteFileText(source, aGeoJson);
    const std::string shp = aDir.File(aName + ".shp");
    const std::string command =
        "ogr2ogr -f 'ESRI Shapefile' " + anOptions + " '" + shp + "' '" + source + "'";
    EXPECT_TRUE(CommandWorks(command)) << command;
    return shp;
}

/// One record as pyshp reads it: its shape type and its parts in file order.
struct TOracleRecord
{
    // Type 0 is the null shape, which has no parts.
    int ShapeType = 0;
    std::vector<std::vector<TShpVertex>> Parts;
};

/// The records of a shapefile as pyshp reads them.
std::vector<TOracleRecord> ReadWithPyshp(const TTempDir& aDir, const std::string& aShp)
{
    // For null, point, multipoint and their Z and M variants (types 0, 1, 8, 11, 18, 21, 28), the
    // script treats the whole point list as one part starting at 0. Each record prints as its
    // type, then parts joined by ';', points by ',' and coordinates by a space. Python's repr
    // prints the shortest text that reads back as the same double.
    const std::string script = aDir.File("oracle.py");
    WriteFileText(
        script,
        "import shapefile, sys\n"
        "r = shapefile.Reader(sys.argv[1])\n"
        "for s in r.iterShapes():\n"
        "    starts = list(s.parts) if s.shapeType not in (0, 1, 8, 11, 18, 21, 28) else [0]\n"
        "    pts = [] if s.shapeType == 0 else s.points\n"
        "    bounds = starts + [len(pts)]\n"
        "    parts = [pts[bounds[i]:bounds[i + 1]] for i in range(len(starts))] if pts or starts else []\n"
        "    print(s.shapeType, ';'.join(','.join(repr(p[0]) + ' ' + repr(p[1]) for p in part)\n"
        "                                for part in parts) if s.shapeType != 0 else '')\n");
    const std::string output = aDir.File("oracle.txt");
    const std::string command = "/usr/bin/python3 '" + script + "' '" + aShp + "' > '" + output + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<TOracleRecord> records;
    std::ifstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        TOracleRecord record;
        std::istringstream fields(line);
        // The type comes first on the line. The rest of the line, after one separating space, is
        // the parts text.
        fields >> record.ShapeType;
        std::string rest;
        std::getline(fields, rest);
        if (!rest.empty() && rest[0] == ' ')
            rest.erase(0, 1);
        std::istringstream parts(rest);
        std::string part;
        while (std::getline(parts, part, ';'))
        {
            std::vector<TShpVertex> vertices;
            std::istringstream points(part);
            std::string point;
            while (std::getline(points, point, ','))
            {
                double x = 0, y = 0;
                // A point text that does not parse leaves x and y at 0.
                std::istringstream(point) >> x >> y;
                vertices.push_back({x, y});
            }
            record.Parts.push_back(vertices);
        }
        // A non-null record whose parts text is empty still gets one empty part. For example, an
        // empty multipoint makes the script build [[]] (one start, no points), which prints as
        // nothing, and getline then yields no parts. This line restores that one empty part.
        if (record.ShapeType != 0 && record.Parts.empty())
            record.Parts.emplace_back();
        records.push_back(record);
    }
    return records;
}

/// What the host must hold for the oracle's records: objects of the supported types only, each
/// ring without a last point that repeats its first.
std::vector<std::vector<std::vector<TShpVertex>>> ExpectedGeometry(const std::vector<TOracleRecord>& aRecords)
{
    // Only point (1), polyline (3), polygon (5) and multipoint (8) records are kept. Null records
    // and the Z and M types are dropped.
    std::vector<std::vector<std::vector<TShpVertex>>> result;
    for (const TOracleRecord& record : aRecords)
    {
        if (record.ShapeType != 1 && record.ShapeType != 3 && record.ShapeType != 5 && record.ShapeType != 8)
            continue;
        auto parts = record.Parts;
        // Only polygon rings lose a closing vertex. For example, (0,0),(10,0),(10,10),(0,10),(0,0)
        // is expected as four points. Polylines keep their points even when the ends meet.
        if (record.ShapeType == 5)
            for (auto& part : parts)
                if (!part.empty() && part.back() == part.front())
                    part.pop_back();
        result.push_back(parts);
    }
    return result;
}

// The first feature has a Cyrillic name, an integer too large for 32 bits, a real, a date and a
// field called id. Every property of the second feature is null. Two tests share this collection.
const char* const PointsGeoJson = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"Москва","pop":12345678901,"area":12.5,"built":"2001-05-17","id":7},
 "geometry":{"type":"Point","coordinates":[37.6,55.75]}},
{"type":"Feature","properties":{"name":null,"pop":null,"area":null,"built":null,"id":null},
 "geometry":{"type":"Point","coordinates":[30.3,59.9]}}]})";

} // namespace

TEST(IndependentWriterTest, ImportsAttributesWrittenByGdal)
{
    if (!HaveOgr2ogr())
        GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    TTempDir dir;
    const std::string shp = Ogr2ogr(dir, "points", PointsGeoJson);
    // GDAL marks its UTF-8 tables with a .cpg, which selects the code page. Field names come
    // in upper case, as the table reader publishes them.
    const TEncoding encoding = ApplyCodePageFile(shp, TEncoding::enWindows1251);
    // The .cpg overrides the Windows-1251 default passed in.
    EXPECT_EQ(encoding, TEncoding::enUtf8);
    const std::string summary = ShapeInfoText(shp);
    EXPECT_NE(summary.find("Количество объектов: 2\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Тип объектов: Точечные\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Количество полей в таблице: 5\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Кодировка: UTF 8 (файл points.cpg)\n"), std::string::npos) << summary;
    TImportRun run;
    run.Import(shp, encoding);
    EXPECT_TRUE(run.Log.empty());
    // POP arrives as an 8-byte integer because 12345678901 does not fit in 32 bits. The field
    // named id in the source arrives as ID_. The second row gives null for every field.
    const std::vector<std::string> expected = {
        "SemData.SetValue(points,NAME,'Москва',0)", "SemData.SetValue(points,POP,i8:12345678901,0)",
        "SemData.SetValue(points,AREA,r8:12.5,0)",  "SemData.SetValue(points,BUILT,date:37028,0)",
        "SemData.SetValue(points,ID_,i4:7,0)",      "SemData.SetValue(points,NAME,null,0)",
        "SemData.SetValue(points,POP,null,0)",      "SemData.SetValue(points,AREA,null,0)",
        "SemData.SetValue(points,BUILT,null,0)",    "SemData.SetValue(points,ID_,null,0)"};
    EXPECT_EQ(run.Host.CallsStartingWith({"SemData.SetValue"}), expected);
    // Each point object holds one part of one vertex, in feature order.
    EXPECT_EQ(run.Geometry(),
              (std::vector<std::vector<std::vector<TShpVertex>>>{{{{37.6, 55.75}}}, {{{30.3, 59.9}}}}));
}

TEST(IndependentWriterTest, ImportsCyrillicTablesInBothSingleByteCodePages)
{
    if (!HaveOgr2ogr())
        GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    struct TCase
    {
        const char* GdalEncoding;
        TEncoding Encoding;
    };
    // GDAL writes the table in each single-byte code page, and the import is given that same
    // encoding. The first name must therefore decode to the same Cyrillic text in both cases.
    for (const TCase& c : {TCase{"CP1251", TEncoding::enWindows1251}, TCase{"CP866", TEncoding::enMsDos866}})
    {
        TTempDir dir;
        const std::string shp =
            Ogr2ogr(dir, "p", PointsGeoJson, std::string("-lco ENCODING=") + c.GdalEncoding);
        TImportRun run;
        run.Import(shp, c.Encoding);
        const auto values = run.Host.CallsStartingWith({"SemData.SetValue(p,NAME"});
        // ASSERT ends the whole test at the first code page that yields no NAME values.
        ASSERT_FALSE(values.empty()) << c.GdalEncoding;
        EXPECT_EQ(values[0], "SemData.SetValue(p,NAME,'Москва',0)") << c.GdalEncoding;
    }
}

TEST(IndependentWriterTest, ImportsGdalGeometryAsTheFileHoldsIt)
{
    if (!HaveOgr2ogr() || !HavePyshp())
        GTEST_SKIP() << "ogr2ogr (gdal-bin) or python3-pyshp is not installed";
    struct TCase
    {
        const char* Name;
        const char* Geometries; // GeoJSON geometry objects, one feature each
    };
    // Lines cover a two-part multiline and a single line. Polygons cover a polygon with a hole and
    // a multipolygon of two triangles. Multipoints are one feature of three points.
    const TCase cases[] = {
        {"lines", R"({"type":"MultiLineString","coordinates":[[[0,0],[1,0],[1,1]],[[5,5],[6,6]]]},
                     {"type":"LineString","coordinates":[[0.5,0.25],[-3,7.125]]})"},
        {"polygons", R"({"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,10],[0,0]],
                                                         [[2,2],[2,4],[4,4],[4,2],[2,2]]]},
                        {"type":"MultiPolygon","coordinates":[[[[20,20],[21,20],[21,21],[20,20]]],
                                                              [[[30,30],[31,30],[31,31],[30,30]]]]})"},
        {"multipoints", R"({"type":"MultiPoint","coordinates":[[1,2],[3,4],[5,6]]})"},
    };
    for (const TCase& c : cases)
    {
        TTempDir dir;
        std::string features;
        // Split the top-level geometry objects into one feature each.
        std::string text = c.Geometries;
        // This counts brace depth. A '{' at depth 0 marks the start of a top-level object, and the
        // matching '}' at depth 0 closes it, so the commas between objects are never copied. For
        // example, "lines" yields two features. This works only because the geometries hold no
        // braces inside strings.
        int depth = 0;
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '{' && depth++ == 0)
                start = i;
            else if (text[i] == '}' && --depth == 0)
                features += std::string(features.empty() ? "" : ",") +
                            R"({"type":"Feature","properties":{"n":1},"geometry":)" +
                            text.substr(start, i - start + 1) + "}";
        }
        const std::string shp =
            Ogr2ogr(dir, c.Name, R"({"type":"FeatureCollection","features":[)" + features + "]}");
        // pyshp's reading of the file is the expectation that the engine's import is compared
        // against.
        const auto oracle = ReadWithPyshp(dir, shp);
        ASSERT_FALSE(oracle.empty()) << c.Name;
        TImportRun run;
        // No encoding is passed here; only geometry is compared.
        run.Import(shp);
        EXPECT_TRUE(run.Log.empty()) << c.Name;
        EXPECT_EQ(run.Geometry(), ExpectedGeometry(oracle)) << c.Name;
        // Every part is closed for polygons and open for the other types. Only the first shape of
        // each object is checked.
        for (const TRecordingHost::TObject* object : run.Host.Objects())
            for (const auto& part : object->Shapes[0].Parts)
                EXPECT_EQ(part.Closed, std::string(c.Name) == "polygons") << c.Name;
    }
}

TEST(IndependentWriterTest, SkipsNullAndZRecordsWrittenByPyshp)
{
    if (!HavePyshp())
        GTEST_SKIP() << "python3-pyshp is not installed";
    // pyshp writes two files: a point file whose middle record is null, and a PolygonZ file of one
    // ring.
    TTempDir dir;
    const std::string script = dir.File("write.py");
    WriteFileText(script, "import shapefile, sys\n"
                          "w = shapefile.Writer(sys.argv[1] + '/pts', shapeType=shapefile.POINT)\n"
                          "w.field('N', 'N', 5)\n"
                          "w.point(1, 2); w.record(1)\n"
                          "w.null(); w.record(2)\n"
                          "w.point(3, 4); w.record(3)\n"
                          "w.close()\n"
                          "w = shapefile.Writer(sys.argv[1] + '/polyz', shapeType=shapefile.POLYGONZ)\n"
                          "w.field('N', 'N', 5)\n"
                          "w.polyz([[[0, 0, 1], [0, 1, 1], [1, 1, 1], [0, 0, 1]]]); w.record(1)\n"
                          "w.close()\n");
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + dir.Path().string() + "'").c_str()), 0);

    TImportRun points;
    const auto pointFile = points.Import(dir.File("pts.shp"));
    // The null record 2 is logged with the unknown-type message, and the two points are still
    // imported. The processed count of 2 leaves the null record out.
    EXPECT_EQ(points.Log, std::vector<std::string>{FormatMessage(SUnknownShapeType, {"2", "0", "0"})});
    EXPECT_EQ(points.Geometry(), ExpectedGeometry(ReadWithPyshp(dir, dir.File("pts.shp"))));
    EXPECT_EQ(pointFile->ProcessedCount(), 2);

    TImportRun polygons;
    // Type 15 is not supported at all. The whole file yields one message and no objects.
    const auto polygonFile = polygons.Import(dir.File("polyz.shp"));
    ASSERT_EQ(polygons.Log.size(), 1u);
    EXPECT_NE(polygons.Log[0].find("не опознан тип(15)"), std::string::npos) << polygons.Log[0];
    EXPECT_TRUE(polygons.Host.AllObjects().empty());
}
