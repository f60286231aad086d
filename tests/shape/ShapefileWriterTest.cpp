/*
 * Checks the shapefile writer three ways. One test reads its output back byte by byte against the
 * header, record and index layout. Another checks that overrides write exactly the deliberately
 * wrong header values asked for. The third runs pyshp, when it is installed, as an independent
 * reader of a two-ring polygon file followed by a null record.
 */
#include "shape/ShapefileWriter.h"

#include "TempDir.h"
#include "base/ByteReader.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orbis;

TEST(ShapefileWriterTest, WritesHeadersRecordsAndIndexByteByByte)
{
    TTempDir dir;
    const std::string shp = dir.File("two.shp");
    {
        TShapefileWriter writer(shp, shtPoint);
        writer.AddPoint(1.5, -2.0);
        writer.AddNull();
        writer.Close();
    }
    const std::vector<std::uint8_t> main = ReadFileBytes(shp);
    // 100 header bytes, plus 8 + 20 for the point record, plus 8 + 4 for the null record, makes
    // 140 bytes.
    ASSERT_EQ(main.size(), 100u + 28u + 12u);
    TByteReader reader(main);
    EXPECT_EQ(reader.ReadInt32BE(), 9994);
    reader.Seek(24);
    // 140 bytes is 70 words.
    EXPECT_EQ(reader.ReadInt32BE(), 70); // words
    EXPECT_EQ(reader.ReadInt32LE(), 1000);
    EXPECT_EQ(reader.ReadInt32LE(), 1);
    EXPECT_EQ(reader.ReadDoubleLE(), 1.5);
    EXPECT_EQ(reader.ReadDoubleLE(), -2.0);
    // The bounds come from the only point, so min and max are both (1.5, -2).
    EXPECT_EQ(reader.ReadDoubleLE(), 1.5);
    EXPECT_EQ(reader.ReadDoubleLE(), -2.0);
    reader.Seek(100);
    EXPECT_EQ(reader.ReadInt32BE(), 1);
    EXPECT_EQ(reader.ReadInt32BE(), 10);
    EXPECT_EQ(reader.ReadInt32LE(), 1);
    EXPECT_EQ(reader.ReadDoubleLE(), 1.5);
    EXPECT_EQ(reader.ReadDoubleLE(), -2.0);
    // The null record is number 2, with a content length of 2 words (its 4-byte type 0).
    EXPECT_EQ(reader.ReadInt32BE(), 2);
    EXPECT_EQ(reader.ReadInt32BE(), 2);
    EXPECT_EQ(reader.ReadInt32LE(), 0);

    const std::vector<std::uint8_t> index = ReadFileBytes(dir.File("two.shx"));
    // 100 header bytes plus two 8-byte entries makes 116 bytes, or 58 words.
    ASSERT_EQ(index.size(), 116u);
    TByteReader indexReader(index);
    indexReader.Seek(24);
    EXPECT_EQ(indexReader.ReadInt32BE(), 58);
    indexReader.Seek(100);
    EXPECT_EQ(indexReader.ReadInt32BE(), 50);
    EXPECT_EQ(indexReader.ReadInt32BE(), 10);
    // The second record starts at word 64, which is byte 128 = 100 + 28.
    EXPECT_EQ(indexReader.ReadInt32BE(), 64);
    EXPECT_EQ(indexReader.ReadInt32BE(), 2);
}

TEST(ShapefileWriterTest, WritesWhatAFixtureAsksForEvenWhenWrong)
{
    TTempDir dir;
    const std::string shp = dir.File("odd.shp");
    {
        TShapefileWriter writer(shp, shtPoint);
        writer.Overrides().FileCode = 1234;
        // This length is far beyond the real file size.
        writer.Overrides().FileLengthWords = 0x40000000u;
        writer.Overrides().Bounds = TDRect{10, 20, 5, 8};
        writer.Overrides().IndexWithoutEntries = true;
        writer.SetNextRecordNumber(40);
        writer.AddPoint(0, 0);
    }
    const std::vector<std::uint8_t> main = ReadFileBytes(shp);
    TByteReader reader(main);
    EXPECT_EQ(reader.ReadInt32BE(), 1234);
    reader.Seek(24);
    EXPECT_EQ(static_cast<std::uint32_t>(reader.ReadInt32BE()), 0x40000000u);
    reader.Seek(36);
    EXPECT_EQ(reader.ReadDoubleLE(), 10.0);
    reader.Seek(100);
    EXPECT_EQ(reader.ReadInt32BE(), 40);
    // Without entries the index holds only its 100-byte header.
    EXPECT_EQ(ReadFileBytes(dir.File("odd.shx")).size(), 100u);
}

// pyshp, an independent reader, must read back what the writer wrote.
TEST(ShapefileWriterTest, AnIndependentReaderReadsTheWritersFiles)
{
    if (std::system("/usr/bin/python3 -c 'import shapefile' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-pyshp is not installed";
    TTempDir dir;
    const std::string shp = dir.File("rings.shp");
    {
        TShapefileWriter writer(shp, shtPolygon);
        // The outer ring runs clockwise and the hole runs counterclockwise, as the shapefile
        // convention for polygons requires.
        const std::vector<TShpPart> rings = {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
                                             {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}};
        writer.AddPolygon(rings);
        writer.AddNull();
    }
    // pyshp needs a table; a minimal one with no fields is enough.
    WriteFileBytes(dir.File("rings.dbf"),
                   {0x03, 0x7A, 0x01, 0x01, 0x02, 0x00, 0x00, 0x00, 0x21, 0x00, 0x01, 0x00,
                    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                    0,    0,    0,    0,    0,    0,    0,    0,    0x0D, 0x20, 0x20, 0x1A});
    const std::string script = dir.File("check.py");
    // The second ring starts at point 5, so point 6 is its second vertex (4,2). The script accepts
    // the point as a list or a tuple. The bbox covers only the polygon, since the null record adds
    // nothing.
    WriteFileText(script, "import shapefile, sys\n"
                          "r = shapefile.Reader(sys.argv[1])\n"
                          "s = r.shape(0)\n"
                          "assert r.shapeType == 5 and len(r) == 2, (r.shapeType, len(r))\n"
                          "assert list(s.parts) == [0, 5], s.parts\n"
                          "assert s.points[6] == [4, 2] or tuple(s.points[6]) == (4, 2), s.points\n"
                          "assert r.shape(1).shapeType == 0\n"
                          "assert list(r.bbox) == [0, 0, 10, 10], r.bbox\n");
    const std::string command = "/usr/bin/python3 " + script + " " + shp;
    EXPECT_EQ(std::system(command.c_str()), 0);
}
