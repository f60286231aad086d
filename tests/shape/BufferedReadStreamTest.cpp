/*
 * Checks a buffered file reader against a counting file, where byte i holds i mod 256. Reads are
 * checked across buffer refills, after seeks and as big- and little-endian integers. A short read
 * stops at the end of the file, a full read past it throws, and a missing file is refused when the
 * stream is built. Each test makes its own temporary directory.
 */
#include "shape/BufferedReadStream.h"

#include "TempDir.h"
#include "base/Error.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace orbis;

namespace
{

// Writes aSize bytes to bytes.bin whose values count up from 0, so any position tells which byte
// should be there.
std::string MakeCountingFile(const TTempDir& aDir, std::size_t aSize)
{
    std::vector<std::uint8_t> bytes(aSize);
    // iota on uint8_t wraps after 255, so in a 300-byte file bytes 256..299 hold 0..43 again.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    const std::string name = aDir.File("bytes.bin");
    WriteFileBytes(name, bytes);
    return name;
}

} // namespace

TEST(BufferedReadStreamTest, ReadsAcrossBufferBoundariesAndAfterSeeks)
{
    TTempDir dir;
    TBufferedReadStream stream(MakeCountingFile(dir, 300), 16);
    EXPECT_EQ(stream.Size(), 300);
    std::uint8_t bytes[40];
    // Small reads that straddle the 16-byte buffer, then one larger than the buffer.
    for (std::size_t size : {5u, 7u, 11u, 3u, 40u})
    {
        // The position is cast to uint8_t so that the expected values wrap the same way the file's
        // bytes do.
        const auto start = static_cast<std::uint8_t>(stream.Position());
        stream.ReadBuffer(bytes, size);
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(bytes[i], static_cast<std::uint8_t>(start + i)) << "read of " << size;
    }
    // 5 + 7 + 11 + 3 + 40 = 66 bytes consumed in total.
    EXPECT_EQ(stream.Position(), 66);
    stream.Seek(250);
    stream.ReadBuffer(bytes, 4);
    EXPECT_EQ(bytes[0], 250);
    stream.Seek(3);
    // Big-endian takes bytes 3,4,5,6 with byte 3 most significant. That leaves the position at 7,
    // so the little-endian read takes bytes 7..10 with byte 10 (0x0A) most significant.
    EXPECT_EQ(stream.ReadUInt32BE(), 0x03040506u);
    EXPECT_EQ(stream.ReadInt32LE(), 0x0A090807);
}

TEST(BufferedReadStreamTest, RefusesReadsPastTheEnd)
{
    TTempDir dir;
    TBufferedReadStream stream(MakeCountingFile(dir, 10), 16);
    std::uint8_t bytes[8];
    stream.Seek(6);
    // Read returns how many bytes it got (10 - 6 = 4) and moves to the end, whereas ReadBuffer
    // below throws instead of returning short.
    EXPECT_EQ(stream.Read(bytes, 8), 4u);
    EXPECT_EQ(stream.Position(), 10);
    stream.Seek(6);
    try
    {
        stream.ReadBuffer(bytes, 8);
        FAIL() << "read past the end";
    }
    catch (const EReadError& error)
    {
        EXPECT_STREQ(error.what(), "Stream read error");
    }
    // A seek beyond the end is allowed; only the read fails.
    stream.Seek(1000);
    EXPECT_EQ(stream.Position(), 1000);
    EXPECT_THROW(stream.ReadDoubleLE(), EReadError);
}

TEST(BufferedReadStreamTest, RefusesAMissingFile)
{
    TTempDir dir;
    EXPECT_THROW(TBufferedReadStream(dir.File("missing.shp")), EFileOpenError);
}
