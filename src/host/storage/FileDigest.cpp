#include "host/storage/FileDigest.h"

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
    if (!FContext->Digest || EVP_DigestInit_ex(FContext->Digest, EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

TSha256::~TSha256() = default;

void TSha256::Add(const void* aData, std::size_t aSize)
{
    if (aSize != 0)
        EVP_DigestUpdate(FContext->Digest, aData, aSize);
}

std::string TSha256::HexDigest()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(FContext->Digest, digest, &length);
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i)
    {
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

} // namespace orbis
