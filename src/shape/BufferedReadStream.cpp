/*
 * Serves reads from a file through one window buffer: FBufferStart and FBufferFill say which file
 * bytes FBuffer holds, and FPosition is the logical position, which reads and Seek move without
 * touching the file. A read inside the window is copied out. Otherwise the file is sought to
 * FPosition and the window is refilled there, or a large remainder is read straight into the
 * caller's memory. The typed readers go through the inline ReadBuffer, which falls back to
 * ReadBufferAcross and so to Read.
 */
#include "shape/BufferedReadStream.h"

#include "base/ByteOrder.h"
#include "base/Error.h"

#include <algorithm>
#include <cstring>

namespace orbis
{

TBufferedReadStream::TBufferedReadStream(const std::string& aFileName, std::size_t aBufferSize)
    : FFile(aFileName, TFileAccess::faRead), FBuffer(std::max<std::size_t>(aBufferSize, 16))
{
    FSize = FFile.Size();
}

std::size_t TBufferedReadStream::Read(void* aBuffer, std::size_t aCount)
{
    auto* target = static_cast<std::uint8_t*>(aBuffer);
    std::size_t total = 0;
    while (total < aCount)
    {
        const std::int64_t offset = FPosition - FBufferStart;
        if (offset >= 0 && offset < static_cast<std::int64_t>(FBufferFill))
        {
            const std::size_t available = FBufferFill - static_cast<std::size_t>(offset);
            const std::size_t count = std::min(available, aCount - total);
            std::memcpy(target + total, FBuffer.data() + offset, count);
            total += count;
            FPosition += static_cast<std::int64_t>(count);
            continue;
        }
        // FSize is the size seen at open. Past it no refill is tried, so a read after a Seek
        // beyond the end returns 0.
        if (FPosition >= FSize)
            break;
        // A request larger than the buffer goes straight to the file; the buffer would only be
        // copied through once.
        if (aCount - total >= FBuffer.size())
        {
            FFile.Seek(FPosition);
            const std::size_t count = FFile.Read(target + total, aCount - total);
            total += count;
            FPosition += static_cast<std::int64_t>(count);
            break;
        }
        FFile.Seek(FPosition);
        FBufferStart = FPosition;
        FBufferFill = FFile.Read(FBuffer.data(), FBuffer.size());
        // An empty refill leaves FBufferFill at 0, so the window holds nothing and the loop ends
        // with the bytes copied so far.
        if (FBufferFill == 0)
            break;
    }
    return total;
}

void TBufferedReadStream::ReadBufferAcross(void* aBuffer, std::size_t aCount)
{
    if (Read(aBuffer, aCount) != aCount)
        throw EReadError("Stream read error");
}

std::int32_t TBufferedReadStream::ReadInt32BE()
{
    // Example: the bytes FF FF FF FE give 4294967294, which this returns as -2.
    return static_cast<std::int32_t>(ReadUInt32BE());
}

std::uint32_t TBufferedReadStream::ReadUInt32BE()
{
    std::uint8_t bytes[4];
    ReadBuffer(bytes, sizeof bytes);
    return LoadUInt32BE(bytes);
}

std::int32_t TBufferedReadStream::ReadInt32LE()
{
    std::uint8_t bytes[4];
    ReadBuffer(bytes, sizeof bytes);
    return LoadInt32LE(bytes);
}

double TBufferedReadStream::ReadDoubleLE()
{
    std::uint8_t bytes[8];
    ReadBuffer(bytes, sizeof bytes);
    return LoadDoubleLE(bytes);
}

void TBufferedReadStream::Seek(std::int64_t aPosition)
{
    FPosition = aPosition < 0 ? 0 : aPosition;
}

} // namespace orbis
