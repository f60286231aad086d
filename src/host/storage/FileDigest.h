#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

class TFileStream;

/// The digests of a few files, read on a thread of their own while the caller goes on: an import
/// reads its files meanwhile instead of waiting for them to be read twice. Each file is opened and
/// its first block digested before the constructor returns, so that a reader correcting a header
/// in place afterwards (the dBASE reader rewrites its record count) cannot change what is digested.
class TBackgroundDigests
{
public:
    explicit TBackgroundDigests(const std::vector<std::string>& aFileNames);
    ~TBackgroundDigests();
    TBackgroundDigests(const TBackgroundDigests&) = delete;
    TBackgroundDigests& operator=(const TBackgroundDigests&) = delete;

    /// Whether every digest is done, without waiting.
    bool Ready() const { return FReady.load(std::memory_order_acquire); }
    /// Waits for the digests, in the order of the names; a file that could not be opened or read
    /// has none.
    const std::vector<std::optional<TFileDigest>>& Wait();

private:
    struct TPending;
    void Digest();

    std::vector<std::unique_ptr<TPending>> FPending; ///< null where the file could not be opened
    std::vector<std::optional<TFileDigest>> FResults;
    std::atomic<bool> FReady{false};
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

} // namespace orbis
