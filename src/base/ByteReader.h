#pragma once

#include "base/Error.h"

#include <bit>
#include <cstdint>
#include <cstring>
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

    std::uint8_t ReadUInt8() { return static_cast<std::uint8_t>(Read(1, false)); }
    std::uint16_t ReadUInt16LE() { return static_cast<std::uint16_t>(Read(2, false)); }
    std::uint32_t ReadUInt32LE() { return static_cast<std::uint32_t>(Read(4, false)); }
    std::int32_t ReadInt32LE() { return static_cast<std::int32_t>(Read(4, false)); }
    std::int32_t ReadInt32BE() { return static_cast<std::int32_t>(Read(4, true)); }
    std::int64_t ReadInt64LE() { return static_cast<std::int64_t>(Read(8, false)); }
    double ReadDoubleLE() { return std::bit_cast<double>(Read(8, false)); }

    std::span<const std::uint8_t> ReadBytes(std::size_t aSize)
    {
        Require(aSize);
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
        if (aSize > FData.size() - FPos)
            throw EReadError("unexpected end of data at offset " + std::to_string(FPos) + ": need " +
                             std::to_string(aSize) + " bytes, " + std::to_string(FData.size() - FPos) +
                             " left");
    }

    std::uint64_t Read(std::size_t aSize, bool aBigEndian)
    {
        Require(aSize);
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < aSize; ++i)
            value |= std::uint64_t{FData[FPos + i]} << (8 * (aBigEndian ? aSize - 1 - i : i));
        FPos += aSize;
        return value;
    }

    std::span<const std::uint8_t> FData;
    std::size_t FPos = 0;
};

} // namespace orbis
