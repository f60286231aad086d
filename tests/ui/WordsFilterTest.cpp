/*
 * Specifies TWordsFilter by example. Filter text splits on whitespace into upper-cased words. A
 * text matches when every word, in any order and case, begins a word of the text, where
 * punctuation also starts a new word.
 */
#include "ui/WordsFilter.h"

#include <gtest/gtest.h>

namespace orbis
{
namespace
{

TEST(WordsFilterTest, MatchesEveryWordAtAWordStartInAnyCase)
{
    struct TCase
    {
        const char* Filter;
        const char* Text;
        bool Matches;
    };
    const TCase cases[] = {
        {"", "anything", true},
        {"  \t ", "anything", true},
        {"дор", "Автомобильные дороги", true},
        {"ДОР", "автомобильные Дороги", true},
        {"дор", "Подорожник", false},
        {"дор", "Подорожник дорожный", true}, // a later occurrence at a word start counts
        {"дор авто", "Автомобильные дороги", true},
        {"авто дор", "Автомобильные дороги", true},
        {"дор река", "Автомобильные дороги", false},
        {"b", "a-b", true},   // a punctuation mark ends a word
        {"12", "A12", false}, // a letter before the digits: inside a word
        {"12", "Участок 12", true},
        {"дор\tавто", "Автомобильные дороги", true},
        {"roads", "", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TWordsFilter(QString::fromUtf8(c.Filter)).Check(QString::fromUtf8(c.Text)), c.Matches)
            << c.Filter << " / " << c.Text;
}

TEST(WordsFilterTest, KeepsTheTrimmedTextAndUpperCasedWords)
{
    // The control character surrounded by spaces is kept in Filter() but does not count as a word,
    // so only two words remain.
    TWordsFilter filter(QString::fromUtf8("  дор \x01 авто\t"));
    EXPECT_EQ(filter.Filter(), QString::fromUtf8("дор \x01 авто"));
    EXPECT_EQ(filter.WordCount(), 2);
    EXPECT_EQ(filter.Words(), QStringList({QString::fromUtf8("ДОР"), QString::fromUtf8("АВТО")}));

    // Setting an empty filter clears the words, and a filter with no words accepts any text.
    filter.SetFilter(QString());
    EXPECT_EQ(filter.WordCount(), 0);
    EXPECT_TRUE(filter.Check(QStringLiteral("x")));
}

TEST(WordsFilterTest, IsEqualsComparesWordSetsIgnoringCaseAndOrder)
{
    const TWordsFilter filter(QString::fromUtf8("дор авто"));
    // Equal word sets match despite the different case, order and double spaces. A subset, a
    // superset or a different word does not.
    EXPECT_TRUE(filter.IsEquals(QString::fromUtf8("АВТО  Дор")));
    EXPECT_FALSE(filter.IsEquals(QString::fromUtf8("дор")));
    EXPECT_FALSE(filter.IsEquals(QString::fromUtf8("дор авто река")));
    EXPECT_FALSE(filter.IsEquals(QString::fromUtf8("дор река")));
}

} // namespace
} // namespace orbis
