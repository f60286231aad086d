// Styles by identifier and the conversion of global identifiers.

#include "FakeHost.h"

#include "addon/OrbisAPIHelper.h"
#include "addon/OrbisDbHelper.h"
#include "platform/OleCheck.h"

#include <gtest/gtest.h>

using namespace orbis;

namespace
{

// A braced GUID of 38 characters used as the space part of a global identifier. Appending decimal
// digits gives the full form, so Space + "17" parses to space Space and number 17.
const std::string Space = "{0123ABCD-4567-89EF-0123-456789ABCDEF}";

// Runs aBody and returns what() of the std::exception it throws, or "<no error>" when it returns
// normally. This lets tests compare exact message texts. Exceptions not derived from
// std::exception pass through.
template <class TBody> std::string MessageOf(TBody&& aBody)
{
    try
    {
        aBody();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "<no error>";
}

/// A host with an open database holding one style.
class OrbisAPIHelperTest : public ::testing::Test
{
protected:
    // The database maps "STYLE0000001" to FStyle by address, and the host's ActiveDb points at
    // FDb. Members are destroyed in reverse order, so FHost goes first and FStyle last.
    OrbisAPIHelperTest() : FStyle("Точки")
    {
        FDb.Styles["STYLE0000001"] = &FStyle;
        FHost.ActiveDb = &FDb;
    }

    fake::TStyle FStyle;
    fake::TDb FDb;
    fake::TManager FHost;
};

} // namespace

TEST(OrbisGlobalIdTest, SplitsOnlyTheGuidAndDecimalNumberForm)
{
    struct TCase
    {
        std::string Text;
        bool Parsed;
        std::int32_t Number;
    };
    // Each case gives the input text, whether TryParse succeeds, and the Number expected
    // afterwards. The cases pin the edges: 2147483647 is accepted and 2147483648 is refused as
    // beyond std::int32_t. A sign is allowed but a leading space or a lone minus is not. Text of
    // exactly 38 characters, with no number, fails.
    const TCase cases[] = {
        {Space + "17", true, 17},
        {Space + "0", true, 0},
        {Space + "2147483647", true, 2147483647},
        {Space + "-5", true, -5},
        {Space + "2147483648", false, 0},
        {Space + "1a", false, 0},
        {Space + "A", false, 0},
        {Space + " 1", false, 0},
        {Space + "-", false, 0},
        {Space, false, 0},
        {"STYLE0000001", false, 0},
        {"", false, 0},
        {"short", false, 0},
        // The space part is not checked: any 38 characters.
        {std::string(38, 'x') + "9", true, 9},
        // Lengths count characters, not bytes: 38 Cyrillic letters and a number.
        {[]
         {
             // Each "ж" is two bytes in UTF-8, so this text is 77 bytes long. Its success shows
             // that the 38-character split counts characters.
             std::string text;
             for (int i = 0; i < 38; ++i)
                 text += "ж";
             return text + "3";
         }(),
         true, 3},
    };
    for (const TCase& c : cases)
    {
        TOrbisGlobalId id;
        // Seeding non-empty values shows that a failed parse resets Number to 0 and SpaceId to
        // empty instead of keeping the old contents.
        id.SpaceId = "old";
        id.Number = 99;
        EXPECT_EQ(TOrbisGlobalId::TryParse(c.Text, id), c.Parsed) << c.Text;
        EXPECT_EQ(id.Number, c.Number) << c.Text;
        if (!c.Parsed)
        {
            EXPECT_EQ(id.SpaceId, "") << c.Text;
        }
    }
    TOrbisGlobalId id;
    // On success SpaceId holds the first 38 characters, braces included.
    ASSERT_TRUE(TOrbisGlobalId::TryParse(Space + "17", id));
    EXPECT_EQ(id.SpaceId, Space);
}

TEST_F(OrbisAPIHelperTest, ToLocalIdConvertsGlobalIdentifiersOnly)
{
    TOrbisAPIHelper helper{TComPtr<IOrbisApplication>(&FHost)};
    // Empty text and a local identifier come back unchanged without a host call, since HostCalls
    // stays 0. Only the global form is sent to the active database.
    EXPECT_EQ(helper.ToLocalId(""), "");
    EXPECT_EQ(helper.ToLocalId("STYLE0000001"), "STYLE0000001");
    EXPECT_EQ(FDb.HostCalls, 0) << "a local identifier is not sent to the host";

    // One host call receives the split parts, space Space and number 17. The local identifier
    // expected here is the fake database's answer.
    EXPECT_EQ(helper.ToLocalId(Space + "17"), "L17000000000");
    EXPECT_EQ(FDb.HostCalls, 1);
    EXPECT_EQ(FDb.LastSpaceId, Space);
    EXPECT_EQ(FDb.LastNumber, 17);

    // A malformed global form, a short word, 38 digits with no number part, and 13 letters all
    // raise EInvalidOrbisGlobalID. Its message quotes the offending text.
    for (const std::string& bad : {Space + "A", std::string("x"), std::string(38, '1'), std::string(13, 'z')})
    {
        EXPECT_THROW(helper.ToLocalId(bad), EInvalidOrbisGlobalID) << bad;
        EXPECT_EQ(MessageOf([&] { helper.ToLocalId(bad); }),
                  "Ошибочный идентификатор объекта \"" + bad + "\"");
    }

    // When the database refuses the conversion, its own message reaches the caller inside an
    // EOleException.
    FDb.FailLocalIdFromGlobal = true;
    EXPECT_EQ(MessageOf([&] { helper.ToLocalId(Space + "1"); }), "Нет такого пространства");
    EXPECT_THROW(helper.ToLocalId(Space + "1"), EOleException);
}

TEST_F(OrbisAPIHelperTest, ToLocalIdNeedsAnOpenDatabase)
{
    FHost.ActiveDb = nullptr;
    TOrbisAPIHelper helper{TComPtr<IOrbisApplication>(&FHost)};
    EXPECT_FALSE(helper.DbIsActive());
    EXPECT_FALSE(helper.GetDb());
    // Even the empty identifier raises here, so the open-database check runs before the
    // local-identifier shortcut. The static TOrbisDbHelper::ToLocalId gives the same text for a
    // null database.
    EXPECT_EQ(MessageOf([&] { helper.ToLocalId(""); }), "Ошибка доступа, закрыта база данных");
    EXPECT_EQ(MessageOf([&] { TOrbisDbHelper::ToLocalId(nullptr, Space + "1"); }),
              "Ошибка доступа, закрыта база данных");
    // Unlike ToLocalId, TryGetStyle answers empty rather than raising when no database is open.
    EXPECT_FALSE(helper.TryGetStyle("STYLE0000001")) << "no database: empty, no error";
}

TEST_F(OrbisAPIHelperTest, TryGetStyleAnswersTheStyleOrNothing)
{
    TOrbisAPIHelper helper{TComPtr<IOrbisApplication>(&FHost)};
    EXPECT_TRUE(helper.DbIsActive());
    // The style answered is the very object held by the database. Once the caller clears it,
    // RefCount returns to 0, so no extra reference is left behind.
    TComPtr<IOrbisStyle> style = helper.TryGetStyle("STYLE0000001");
    ASSERT_TRUE(style);
    EXPECT_EQ(style.Get(), static_cast<IOrbisStyle*>(&FStyle));
    EXPECT_FALSE(helper.TryGetStyle("STYLE0000009"));
    EXPECT_FALSE(helper.TryGetStyle(""));
    // A global identifier is converted first (LastNumber becomes 5), then looked up. A miss
    // answers empty, while a malformed identifier still raises.
    EXPECT_FALSE(helper.TryGetStyle(Space + "5")) << "converted, then not found";
    EXPECT_EQ(FDb.LastNumber, 5);
    EXPECT_THROW(helper.TryGetStyle("bad"), EInvalidOrbisGlobalID);
    style.Clear();
    EXPECT_EQ(FStyle.RefCount, 0);
}

TEST_F(OrbisAPIHelperTest, WithoutHostEveryOperationButDbIsActiveRaisesTheLinkError)
{
    TOrbisAPIHelper helper;
    EXPECT_FALSE(helper.DbIsActive());
    const std::string linkError = "Ошибка доступа TOrbisAPIHelper, не установлена связь с Орбис";
    EXPECT_EQ(MessageOf([&] { helper.TryGetStyle("STYLE0000001"); }), linkError);
    EXPECT_EQ(MessageOf([&] { helper.ToLocalId(""); }), linkError);
    EXPECT_EQ(MessageOf([&] { helper.GetDb(); }), linkError);

    // Linking after construction makes the helper usable. Linking an empty pointer drops the host
    // reference.
    helper.LinkWithOrbis(TComPtr<IOrbisApplication>(&FHost));
    EXPECT_TRUE(helper.TryGetStyle("STYLE0000001"));
    helper.LinkWithOrbis({});
    EXPECT_EQ(FHost.RefCount, 0);
}

TEST(GlobalIdPatternTest, RecognisesTheTextualFormsOfGlobalIdentifiers)
{
    TOrbisAPIHelper helper;
    // Braces or parentheses, either letter case, or 32 bare hex digits are accepted, each followed
    // by a number. A missing number, a non-hex digit or a trailing letter is refused.
    for (const char* text : {"{0123ABCD-4567-89EF-0123-456789ABCDEF}17",
                             "(0123abcd-4567-89ef-0123-456789abcdef)1", "0123ABCD456789EF0123456789ABCDEF42"})
        EXPECT_TRUE(helper.LooksLikeGlobalId(text)) << text;
    for (const char* text :
         {"", "{0123ABCD-4567-89EF-0123-456789ABCDEF}", "{0123ABCD-4567-89EF-0123-456789ABCDEG}1",
          "STYLE0000001", "{0123ABCD-4567-89EF-0123-456789ABCDEF}1x"})
        EXPECT_FALSE(helper.LooksLikeGlobalId(text)) << text;
}
