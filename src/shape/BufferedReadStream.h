#pragma once

#include "platform/FileStream.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace orbis
{

/// A file opened for reading through a fixed read buffer, so that the record loop can take a
/// shapefile's small fields one by one without a system call each and without ever holding the
/// whole file. ReadBuffer past the end raises EReadError ("Stream read error"); a seek beyond the
/// end is allowed and only the next read fails.
class TBufferedReadStream
{
public:
    static constexpr std::size_t DefaultBufferSize = 32768;

    TBufferedReadStream(const std::string& aFileName, std::size_t aBufferSize = DefaultBufferSize);
    TBufferedReadStream(const TBufferedReadStream&) = delete;
    TBufferedReadStream& operator=(const TBufferedReadStream&) = delete;

    /// Reads up to aCount bytes; returns how many were read (less only at the end of the file).
    std::size_t Read(void* aBuffer, std::size_t aCount);
    /// Reads exactly aCount bytes or raises EReadError.
    void ReadBuffer(void* aBuffer, std::size_t aCount)
    {
        // Nearly every read is a small field inside the buffer: copy it without the general loop.
        const std::int64_t offset = FPosition - FBufferStart;
        if (offset >= 0 && static_cast<std::uint64_t>(offset) + aCount <= FBufferFill)
        {
            std::memcpy(aBuffer, FBuffer.data() + offset, aCount);
            FPosition += static_cast<std::int64_t>(aCount);
            return;
        }
        ReadBufferAcross(aBuffer, aCount);
    }

    std::int32_t ReadInt32BE();
    std::int32_t ReadInt32LE();
    std::uint32_t ReadUInt32BE();
    double ReadDoubleLE();

    /// Moves to an absolute position; a negative one is taken as 0.
    void Seek(std::int64_t aPosition);
    std::int64_t Position() const { return FPosition; }
    /// Size of the file in bytes, taken once when it was opened.
    std::int64_t Size() const { return FSize; }
    const std::string& FileName() const { return FFile.FileName(); }

private:
    void ReadBufferAcross(void* aBuffer, std::size_t aCount);

    TFileStream FFile;
    std::vector<std::uint8_t> FBuffer;
    std::int64_t FBufferStart = 0; ///< file position of FBuffer[0]
    std::size_t FBufferFill = 0;   ///< valid bytes in FBuffer
    std::int64_t FPosition = 0;
    std::int64_t FSize = 0;
};

} // namespace orbis
