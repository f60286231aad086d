/*
 * A bounds-checked cursor over a byte span for the file readers. Every read goes through Take or
 * Require, which check the remaining length before FPos moves, so FPos stays between 0 and the
 * buffer size. The reader only views the data, so the buffer must outlive both the reader and the
 * spans ReadBytes returns.
 */
#pragma once

#include "base/ByteOrder.h"
#include "base/Error.h"

#include <cstdint>
#include <span>
#include <string>

namespace orbis
{

/// Reads fixed-size fields with explicit byte order from a buffer; throws EReadError instead of
/// reading past its end.
class TByteReader
{
public:
    explicit TByteReader(std::span<const std::uint8_t> aData) : FData(aData) {}

    std::uint8_t ReadUInt8() { return *Take(1); }
    std::uint16_t ReadUInt16LE()
    {
        const std::uint8_t* bytes = Take(2);
        // The bytes are promoted to int before shifting, so bytes {0x34, 0x12} give 0x1234.
        return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    }
    std::uint32_t ReadUInt32LE() { return LoadUInt32LE(Take(4)); }
    std::int32_t ReadInt32LE() { return LoadInt32LE(Take(4)); }
    std::int32_t ReadInt32BE() { return LoadInt32BE(Take(4)); }
    // The unsigned bits are converted to signed, so eight 0xFF bytes read as -1.
    std::int64_t ReadInt64LE() { return static_cast<std::int64_t>(LoadUInt64LE(Take(8))); }
    double ReadDoubleLE() { return LoadDoubleLE(Take(8)); }

    std::span<const std::uint8_t> ReadBytes(std::size_t aSize)
    {
        Require(aSize);
        // A view into the buffer, not a copy.
        auto result = FData.subspan(FPos, aSize);
        FPos += aSize;
        return result;
    }

    void Skip(std::size_t aSize)
    {
        Require(aSize);
        FPos += aSize;
    }

    void Seek(std::size_t aPos)
    {
        // An offset equal to the size is allowed and leaves Remaining() at 0.
        if (aPos > FData.size())
            throw EReadError("seek to offset " + std::to_string(aPos) + " past the end of data (" +
                             std::to_string(FData.size()) + " bytes)");
        FPos = aPos;
    }

    std::size_t Position() const { return FPos; }
    std::size_t Size() const { return FData.size(); }
    std::size_t Remaining() const { return FData.size() - FPos; }

private:
    void Require(std::size_t aSize) const
    {
        // Compared against the remaining length rather than FPos + aSize, which cannot wrap. With
        // 10 bytes at offset 8, a 4-byte read finds 2 left and throws with FPos still 8.
        if (aSize > FData.size() - FPos)
            throw EReadError("unexpected end of data at offset " + std::to_string(FPos) + ": need " +
                             std::to_string(aSize) + " bytes, " + std::to_string(FData.size() - FPos) +
                             " left");
    }

    const std::uint8_t* Take(std::size_t aSize)
    {
        Require(aSize);
        // The pointer is taken before FPos advances, so it addresses the field just checked.
        const std::uint8_t* bytes = FData.data() + FPos;
        FPos += aSize;
        return bytes;
    }

    std::span<const std::uint8_t> FData;
    std::size_t FPos = 0;
};

} // namespace orbis
