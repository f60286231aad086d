#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orbis
{

/// SHA-256 over bytes given in pieces (FIPS 180-4). The system's cryptography library computes it:
/// it uses the processor's SHA instructions where they exist, about ten times faster than plain
/// code, which matters because every import digests its files before it starts.
class TSha256
{
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;
    void Add(const void* aData, std::size_t aSize);
    /// The digest as 64 lower-case hexadecimal digits; the object is spent afterwards.
    std::string HexDigest();

private:
    struct TContext;
    std::unique_ptr<TContext> FContext;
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
