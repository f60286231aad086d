#pragma once

// Loads of fixed-size numbers in a stated byte order from raw bytes: the one decoding every file
// reader uses (shapefile headers and records are partly big-endian, dBASE tables little-endian
// with a few big-endian fields). Callers check bounds first; TByteReader does it for them.

#include <bit>
#include <cstdint>
#include <cstring>

namespace orbis
{

inline std::uint32_t LoadUInt32LE(const std::uint8_t* aBytes)
{
    return std::uint32_t{aBytes[0]} | std::uint32_t{aBytes[1]} << 8 | std::uint32_t{aBytes[2]} << 16 |
           std::uint32_t{aBytes[3]} << 24;
}

inline std::uint32_t LoadUInt32BE(const std::uint8_t* aBytes)
{
    return std::uint32_t{aBytes[3]} | std::uint32_t{aBytes[2]} << 8 | std::uint32_t{aBytes[1]} << 16 |
           std::uint32_t{aBytes[0]} << 24;
}

inline std::uint64_t LoadUInt64LE(const std::uint8_t* aBytes)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        // Vertices are read by the million: one move instead of eight shifts.
        std::uint64_t bits;
        std::memcpy(&bits, aBytes, sizeof bits);
        return bits;
    }
    return std::uint64_t{LoadUInt32LE(aBytes)} | std::uint64_t{LoadUInt32LE(aBytes + 4)} << 32;
}

inline std::uint64_t LoadUInt64BE(const std::uint8_t* aBytes)
{
    return std::uint64_t{LoadUInt32BE(aBytes)} << 32 | std::uint64_t{LoadUInt32BE(aBytes + 4)};
}

inline std::int32_t LoadInt32LE(const std::uint8_t* aBytes)
{
    return static_cast<std::int32_t>(LoadUInt32LE(aBytes));
}

inline std::int32_t LoadInt32BE(const std::uint8_t* aBytes)
{
    return static_cast<std::int32_t>(LoadUInt32BE(aBytes));
}

inline double LoadDoubleLE(const std::uint8_t* aBytes)
{
    return std::bit_cast<double>(LoadUInt64LE(aBytes));
}

} // namespace orbis
