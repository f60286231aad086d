/*
 * Computes SHA-256 digests and byte counts of files, either at once or on a worker thread. TSha256
 * wraps an OpenSSL EVP context: construct it, feed pieces with Add, then call HexDigest once.
 * DigestOfFile reads a file in 1 MiB (1 << 20 byte) pieces. TBackgroundDigests opens each file and
 * digests its first 64 KiB in the constructor, then a thread finishes the files in name order into
 * FResults, which Wait returns after joining.
 */
#include "host/storage/FileDigest.h"

#include "base/Error.h"
#include "platform/FileStream.h"

#include <openssl/evp.h>

#include <new>
#include <vector>

namespace orbis
{

// The context lives behind a pointer so that the header does not pull in the library's headers.
struct TSha256::TContext
{
    EVP_MD_CTX* Digest = EVP_MD_CTX_new();
    ~TContext() { EVP_MD_CTX_free(Digest); }
};

TSha256::TSha256()
    : FContext(std::make_unique<TContext>())
{
    // A null context from EVP_MD_CTX_new or a failed init is reported as std::bad_alloc, so a
    // constructed object holds a ready context.
    if (!FContext->Digest || EVP_DigestInit_ex(FContext->Digest, EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

TSha256::~TSha256() = default;

void TSha256::Add(const void* aData, std::size_t aSize)
{
    // Empty pieces are skipped, so aData may then be null without ever reaching the library.
    if (aSize != 0)
        EVP_DigestUpdate(FContext->Digest, aData, aSize);
}

std::string TSha256::HexDigest()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Finalizing ends the context, which is why the object is spent; for SHA-256 length is 32,
    // giving 64 digits.
    EVP_DigestFinal_ex(FContext->Digest, digest, &length);
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i)
    {
        // High nibble first: byte 0xA7 becomes "a7".
        text += Digits[digest[i] >> 4];
        text += Digits[digest[i] & 0xF];
    }
    return text;
}

TFileDigest DigestOfFile(const std::string& aFileName)
{
    TFileStream stream(aFileName, TFileAccess::faRead);
    TSha256 sha;
    std::vector<std::uint8_t> buffer(1 << 20);
    TFileDigest digest;
    for (;;)
    {
        const std::size_t got = stream.Read(buffer.data(), buffer.size());
        if (got == 0)
            break;
        sha.Add(buffer.data(), got);
        digest.Size += static_cast<std::int64_t>(got);
    }
    digest.Sha256 = sha.HexDigest();
    return digest;
}

struct TBackgroundDigests::TPending
{
    std::unique_ptr<TFileStream> Stream;
    TSha256 Sha;
    std::int64_t Size = 0;
    bool Failed = false;

    /// Digests the next piece; false at the end of the file or after a failure.
    bool Step(std::vector<std::uint8_t>& aBuffer)
    {
        try
        {
            const std::size_t got = Stream->Read(aBuffer.data(), aBuffer.size());
            if (got == 0)
                return false;
            Sha.Add(aBuffer.data(), got);
            Size += static_cast<std::int64_t>(got);
            return true;
        }
        catch (const EError&)
        {
            Failed = true;
            return false;
        }
    }
};

TBackgroundDigests::TBackgroundDigests(const std::vector<std::string>& aFileNames)
    : FResults(aFileNames.size())
{
    // The first block holds every header byte a reader may correct.
    std::vector<std::uint8_t> first(64 * 1024);
    for (const std::string& name : aFileNames)
    {
        auto pending = std::make_unique<TPending>();
        try
        {
            pending->Stream = std::make_unique<TFileStream>(name, TFileAccess::faRead);
        }
        catch (const EError&)
        {
            // A null entry keeps FPending's indices equal to FResults', so the worker writes each
            // digest at its file's position and this file's result stays empty.
            FPending.push_back(nullptr);
            continue;
        }
        // A read error here sets Failed, and the worker then records no digest for the file.
        pending->Step(first);
        FPending.push_back(std::move(pending));
    }
    // The thread starts only once FPending is complete, since Digest reads it without a lock.
    FThread = std::thread([this] { Digest(); });
}

TBackgroundDigests::~TBackgroundDigests()
{
    FStop.store(true, std::memory_order_relaxed);
    if (FThread.joinable())
        FThread.join();
}

void TBackgroundDigests::Digest()
{
    std::vector<std::uint8_t> buffer(1 << 20);
    for (std::size_t i = 0; i < FPending.size(); ++i)
    {
        TPending* pending = FPending[i].get();
        if (!pending)
            continue;
        while (!FStop.load(std::memory_order_relaxed) && pending->Step(buffer))
        {
        }
        // A stop leaves the remaining results empty and FReady false.
        if (FStop.load(std::memory_order_relaxed))
            return;
        if (!pending->Failed)
            FResults[i] = TFileDigest{pending->Size, pending->Sha.HexDigest()};
        FPending[i].reset();
    }
    // Release pairs with the acquire load in Ready, so a caller that sees true also sees every
    // FResults entry.
    FReady.store(true, std::memory_order_release);
}

const std::vector<std::optional<TFileDigest>>& TBackgroundDigests::Wait()
{
    if (FThread.joinable())
        FThread.join();
    return FResults;
}

} // namespace orbis
