/*
 * Builds a shapefile by hand in which a null first record stretches its content over a hole of
 * about 3.5 GB. This places the second record past 2^31 bytes. The matching index and table are
 * written too. The import must count both records, report the file's full size, log the null one
 * and import only the point. The Put helpers write 32-bit integers big-endian for header fields
 * and record headers, and little-endian for the version, types and coordinates, as the shapefile
 * layout requires.
 */
#include "base/MessageFormat.h"
#include "shape/ShapeFile.h"

#include "ImportFixture.h"
#include "shape/Messages.h"
#include "shape/TextCompare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace orbis;

namespace
{

void PutInt32BE(std::ofstream& aFile, std::uint32_t aValue)
{
    const char bytes[4] = {static_cast<char>(aValue >> 24), static_cast<char>(aValue >> 16),
                           static_cast<char>(aValue >> 8), static_cast<char>(aValue)};
    aFile.write(bytes, 4);
}

void PutInt32LE(std::ofstream& aFile, std::uint32_t aValue)
{
    const char bytes[4] = {static_cast<char>(aValue), static_cast<char>(aValue >> 8),
                           static_cast<char>(aValue >> 16), static_cast<char>(aValue >> 24)};
    aFile.write(bytes, 4);
}

void PutDouble(std::ofstream& aFile, double aValue)
{
    // The double's bit pattern is written low 32 bits first, which makes it little-endian whatever
    // the host's byte order.
    std::uint64_t bits;
    std::memcpy(&bits, &aValue, 8);
    PutInt32LE(aFile, static_cast<std::uint32_t>(bits));
    PutInt32LE(aFile, static_cast<std::uint32_t>(bits >> 32));
}

// The header is 100 bytes: seven big-endian integers (the code 9994, five zeros and the length in
// 16-bit words), the version and shape type 1, then eight doubles. The doubles are the box of the
// single point (5,6) and zero Z and M ranges.
void PutHeader(std::ofstream& aFile, std::uint32_t aLengthWords)
{
    PutInt32BE(aFile, 9994);
    for (int i = 0; i < 5; ++i)
        PutInt32BE(aFile, 0);
    PutInt32BE(aFile, aLengthWords);
    PutInt32LE(aFile, 1000);
    PutInt32LE(aFile, 1);
    for (double value : {5.0, 6.0, 5.0, 6.0, 0.0, 0.0, 0.0, 0.0})
        PutDouble(aFile, value);
}

} // namespace

// Offsets and lengths in 64 bits: a main file of 3.5 GB (sparse here) whose second record lies
// beyond 2^31 bytes is counted and imported. A null record whose content spans the gap keeps the
// file valid.
TEST(LargeFileTest, ImportsRecordsBeyondTwoGigabytes)
{
    TTempDir dir;
    const std::string shp = dir.File("big.shp");
    const std::uint64_t secondRecord = 3584ull << 20; // 3.5 GB
    // The first record's content runs from byte 108 (100 header plus 8 record header) up to the
    // second record, measured in words.
    const auto gapWords = static_cast<std::uint32_t>((secondRecord - 108) / 2);
    {
        std::ofstream main(shp, std::ios::binary);
        // The file ends 28 bytes after the second record: an 8-byte record header plus 20 bytes of
        // point content.
        PutHeader(main, static_cast<std::uint32_t>((secondRecord + 28) / 2));
        PutInt32BE(main, 1);
        PutInt32BE(main, gapWords);
        // Shape type 0 is null, so the rest of its stated content is never written. seekp leaves
        // it as a hole in a sparse file.
        PutInt32LE(main, 0);
        main.seekp(static_cast<std::streamoff>(secondRecord));
        PutInt32BE(main, 2);
        // 10 words is 20 bytes: the type and two doubles.
        PutInt32BE(main, 10);
        PutInt32LE(main, 1);
        PutDouble(main, 5);
        PutDouble(main, 6);
        ASSERT_TRUE(main.good()) << "the file system cannot hold a sparse file of 3.5 GB";
        std::ofstream index(dir.File("big.shx"), std::ios::binary);
        PutHeader(index, (100 + 16) / 2);
        // Offset 50 words is byte 100, where the first record starts. The second offset,
        // secondRecord / 2, still fits in an unsigned 32-bit word.
        PutInt32BE(index, 50);
        PutInt32BE(index, gapWords);
        PutInt32BE(index, static_cast<std::uint32_t>(secondRecord / 2));
        PutInt32BE(index, 10);
        TDbfWriter table(dir.File("big.dbf"), NumberField());
        table.AddRow({"1"});
        table.AddRow({"2"});
        table.Close();
    }
    TImportRun run;
    const auto file = run.Import(shp);
    EXPECT_EQ(file->FeatureCount(), 2);
    EXPECT_EQ(file->Stream().Size(), static_cast<std::int64_t>(secondRecord + 28));
    EXPECT_EQ(run.Log, std::vector<std::string>{
                           FormatMessage(SUnknownShapeType, {"1", std::to_string(gapWords - 2), "0"})});
    // Only the point is imported. It takes the second table row, hence NUM i4:2.
    EXPECT_EQ(file->ImportedCount(), 1);
    ASSERT_EQ(run.Host.Objects().size(), 1u);
    EXPECT_EQ(run.Geometry(), (std::vector<std::vector<std::vector<TShpVertex>>>{{{{5, 6}}}}));
    const TVariant* value = TRecordingHost::FindValue(*run.Host.Objects()[0], "big", "NUM");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(TRecordingHost::VariantText(value->Raw()), "i4:2");
}
