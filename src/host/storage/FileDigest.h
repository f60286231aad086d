#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orbis
{

/// SHA-256 over bytes given in pieces (FIPS 180-4).
class TSha256
{
public:
    TSha256();
    void Add(const void* aData, std::size_t aSize);
    /// The digest as 64 lower-case hexadecimal digits; the object is spent afterwards.
    std::string HexDigest();

private:
    void Block(const std::uint8_t* aBlock);

    std::array<std::uint32_t, 8> FState;
    std::array<std::uint8_t, 64> FBuffer{};
    std::size_t FBuffered = 0;
    std::uint64_t FLength = 0;
};

/// The SHA-256 of a file's content and its size, read in large pieces. Raises EFileOpenError when
/// the file cannot be opened and EReadError when it cannot be read.
struct TFileDigest
{
    std::int64_t Size = 0;
    std::string Sha256;
};
TFileDigest DigestOfFile(const std::string& aFileName);

} // namespace orbis
