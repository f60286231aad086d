/*
 * Checks conversion between UTF-8 and code pages. Every byte from 0 to 255 of four single-byte
 * pages must survive a round trip through UTF-8, and sample bytes must decode to known text. Page
 * 65001 is read as UTF-8, with invalid bytes replaced by U+FFFD, and a two-byte character of page
 * 936 must convert both ways.
 */
#include "platform/CodePages.h"

#include <gtest/gtest.h>

using namespace orbis;

TEST(CodePagesTest, SingleByteCodePagesRoundTripEveryByte)
{
    for (std::uint32_t codePage : {1251u, 866u, 1252u, 437u})
    {
        std::string allBytes;
        for (int byte = 0; byte < 256; ++byte)
            allBytes += static_cast<char>(byte);
        // The whole 256-byte string is converted at once, so a byte that decoded to nothing, or to
        // a shared character, would break the equality.
        EXPECT_EQ(Utf8ToCodePage(CodePageToUtf8(allBytes, codePage), codePage), allBytes) << codePage;
    }
}

TEST(CodePagesTest, DecodesCyrillicAndKeepsUndefinedBytesAsC1Controls)
{
    struct TCase { std::uint32_t CodePage; std::string Bytes; std::string Utf8; };
    const TCase cases[] = {
        {1251, "\xCC\xEE\xF1\xEA\xE2\xE0", "Москва"},
        {866, "\x8C\xAE\xE1\xAA\xA2\xA0", "Москва"},
        {1251, "\x98", "\xC2\x98"},
        {65001, "\xD0\x9C", "М"},
        {65001, "\xFF", "\xEF\xBF\xBD"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CodePageToUtf8(c.Bytes, c.CodePage), c.Utf8) << c.CodePage;
}

TEST(CodePagesTest, MultiByteCodePageGoesThroughIconv)
{
    EXPECT_EQ(CodePageToUtf8("\xD6\xD0", 936), "中");
    EXPECT_EQ(Utf8ToCodePage("中", 936), "\xD6\xD0");
}
