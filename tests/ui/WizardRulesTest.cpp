/*
 * Checks the wizard's window-free rule functions by example: the encoding combo mapping, the
 * counter text, when progress refreshes, and which buttons each page enables.
 */
#include "ui/WizardRules.h"

#include <gtest/gtest.h>

namespace orbis
{
namespace
{

TEST(WizardRulesTest, ComboItemsMapToEncodingsAndNoSelectionIs1251)
{
    EXPECT_EQ(EncodingOfItemIndex(0), TEncoding::enWindows1251);
    EXPECT_EQ(EncodingOfItemIndex(1), TEncoding::enMsDos866);
    EXPECT_EQ(EncodingOfItemIndex(2), TEncoding::enUtf8);
    // An index outside 0..2, such as -1 for no selection or 7, falls back to Windows-1251.
    EXPECT_EQ(EncodingOfItemIndex(-1), TEncoding::enWindows1251);
    EXPECT_EQ(EncodingOfItemIndex(7), TEncoding::enWindows1251);
    // The inverse mapping must return each of the three combo items unchanged.
    for (int item = 0; item < 3; ++item)
        EXPECT_EQ(ItemIndexOfEncoding(EncodingOfItemIndex(item)), item);
}

TEST(WizardRulesTest, CounterText)
{
    EXPECT_EQ(CountText(500, 1200), "500 из 1200");
}

TEST(WizardRulesTest, ProgressRefreshesEvery500RecordsAndFromTheLastOn)
{
    EXPECT_FALSE(IsProgressRefreshDue(1, 499));
    EXPECT_FALSE(IsProgressRefreshDue(498, 499));
    // 499 of 499 is the last record, so it refreshes even though it is not a multiple of 500.
    EXPECT_TRUE(IsProgressRefreshDue(499, 499));
    EXPECT_TRUE(IsProgressRefreshDue(500, 1200));
    // 501 is neither a multiple of 500 nor the last of 1200, so no refresh happens.
    EXPECT_FALSE(IsProgressRefreshDue(501, 1200));
    EXPECT_TRUE(IsProgressRefreshDue(1200, 1200));
    // A total of 0 means the count is unknown, so every record is due.
    EXPECT_TRUE(IsProgressRefreshDue(1, 0)) << "unknown count: every record";
    EXPECT_TRUE(IsProgressRefreshDue(7, 0));
}

TEST(WizardRulesTest, ButtonsOfEachPage)
{
    struct TCase
    {
        int Page;
        bool Finished;
        bool Prev, Next, Done, Stop;
    };
    // Uses a three-page wizard. On the last page during the import only the stop role is active.
    // Once finished, Next turns into Done.
    const TCase cases[] = {
        {0, false, false, true, false, false},
        {1, false, true, true, true, false},
        {2, false, false, false, false, true},
        {2, true, false, false, true, false},
    };
    for (const TCase& c : cases)
    {
        const TWizardButtons b = WizardButtons(c.Page, 3, c.Finished);
        EXPECT_EQ(b.PrevEnabled, c.Prev) << c.Page << c.Finished;
        EXPECT_EQ(b.NextEnabled, c.Next) << c.Page << c.Finished;
        EXPECT_EQ(b.NextIsDone, c.Done) << c.Page << c.Finished;
        EXPECT_EQ(b.CloseIsStop, c.Stop) << c.Page << c.Finished;
    }
}

} // namespace
} // namespace orbis
