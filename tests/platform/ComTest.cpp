/*
 * Checks the COM helpers. GUID text is written in braces and parsed without regard to the case of
 * hex digits. BSTRs built from UTF-8 keep their exact UTF-16 units and a terminating zero.
 * OleCheck raises EOleException with the error text the callee left, and that text is used up by
 * the first check. TVariant copies own their strings.
 */
#include "hostapi/Z7Services.h"
#include "platform/ComPtr.h"
#include "platform/ErrorInfo.h"
#include "platform/OleCheck.h"
#include "platform/Variant.h"
#include "platform/WideString.h"

#include <gtest/gtest.h>

using namespace orbis;

TEST(ComTest, GuidTextRoundTrips)
{
    const GUID guid{0x0123ABCD, 0x4567, 0x89EF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(GuidToString(guid), "{0123ABCD-4567-89EF-0123-456789ABCDEF}");
    GUID parsed{};
    ASSERT_TRUE(TryStringToGuid("{0123abcd-4567-89ef-0123-456789ABCDEF}", parsed));
    EXPECT_EQ(parsed, guid);
    // Rejected in turn: empty text, text without braces, a non-hex digit and a wrong separator.
    for (const char* bad : {"", "0123ABCD-4567-89EF-0123-456789ABCDEF", "{0123ABCD-4567-89EF-0123-456789ABCDEG}",
                            "{0123ABCD+4567-89EF-0123-456789ABCDEF}"})
        EXPECT_FALSE(TryStringToGuid(bad, parsed)) << bad;
}

TEST(ComTest, BStrKeepsLengthAndConvertsUtf8)
{
    // The literal's embedded NUL ends the text, so only the five letters before it reach the BSTR.
    TBStr text("Карта\0x");
    EXPECT_EQ(SysStringLen(text.Get()), 5u);
    EXPECT_EQ(text.ToUtf8(), "Карта");
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(BStrToUtf8(nullptr), "");
    // A character outside the BMP becomes a surrogate pair and comes back as the same four bytes.
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");

    // A BSTR made from UTF-8 holds exactly the decoded units, however many bytes each took.
    struct TCase
    {
        std::string_view Utf8;
        std::u16string_view Units;
    };
    const TCase cases[] = {
        {"", u""},
        {"ID_", u"ID_"},
        {{"a\0b", 3}, {u"a\0b", 3}},
        {"Карта", u"Карта"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"\xFF", u"\uFFFD"},
    };
    for (const TCase& c : cases)
    {
        const TBStr converted(c.Utf8);
        EXPECT_EQ(std::u16string_view(converted.Get(), SysStringLen(converted.Get())), c.Units) << c.Utf8;
        // Units.size() indexes one past the last unit, where the terminating zero must be.
        EXPECT_EQ(converted.Get()[c.Units.size()], u'\0') << c.Utf8;
    }
}

TEST(ComTest, OleCheckRaisesWithTheCalleesErrorText)
{
    EXPECT_EQ(OleCheck(S_FALSE), S_FALSE);
    try
    {
        // ReturnComError leaves an error object with this text and returns E_FAIL for OleCheck to
        // raise.
        OleCheck(ReturnComError(E_FAIL, "Orbis", "Стиль не найден"));
        FAIL();
    }
    catch (const EOleException& e)
    {
        EXPECT_STREQ(e.what(), "Стиль не найден");
        EXPECT_EQ(e.ErrorCode(), E_FAIL);
    }
    // The error object is taken once: the next failure without one shows the system text.
    EXPECT_THROW(
        {
            try
            {
                OleCheck(E_FAIL);
            }
            catch (const EOleException& e)
            {
                EXPECT_STREQ(e.what(), "Unspecified error");
                throw;
            }
        },
        EOleException);
}

TEST(ComTest, VariantCopiesOwnStrings)
{
    TVariant text = TVariant::FromUtf8("Слой");
    TVariant copy = text;
    text = TVariant::Null();
    EXPECT_EQ(copy.AsUtf8(), "Слой");
    EXPECT_TRUE(text.IsNull());
}
