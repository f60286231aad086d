#include "ui/WizardRules.h"

#include "base/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orbis
{
namespace
{

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

TEST(WizardRulesTest, ComboItemsMapToEncodingsAndNoSelectionIs1251)
{
    EXPECT_EQ(EncodingOfItemIndex(0), TEncoding::enWindows1251);
    EXPECT_EQ(EncodingOfItemIndex(1), TEncoding::enMsDos866);
    EXPECT_EQ(EncodingOfItemIndex(2), TEncoding::enUtf8);
    EXPECT_EQ(EncodingOfItemIndex(-1), TEncoding::enWindows1251);
    EXPECT_EQ(EncodingOfItemIndex(7), TEncoding::enWindows1251);
    for (int item = 0; item < 3; ++item)
        EXPECT_EQ(ItemIndexOfEncoding(EncodingOfItemIndex(item)), item);
}

TEST(WizardRulesTest, SummaryTexts)
{
    EXPECT_EQ(FileSizeText(5000000000LL), "5000000000 байт");
    EXPECT_EQ(FeatureCountText(0), "Не определено");
    EXPECT_EQ(FeatureCountText(25), "25");
    const struct
    {
        std::int32_t Type;
        const char* Text;
    } types[] = {{1, "Точечные"}, {3, "Линейные"}, {5, "Площадные"}, {8, "Многоточечные"}};
    for (const auto& t : types)
        EXPECT_EQ(ShapeTypeText(t.Type).value_or("?"), t.Text);
    for (std::int32_t other : {0, 11, 13, 31, -1})
        EXPECT_FALSE(ShapeTypeText(other).has_value()) << other;
    EXPECT_EQ(CountText(500, 1200), "500 из 1200");
}

TEST(WizardRulesTest, BoundsUseTheGeneralFormAndTheUsersSeparator)
{
    SetDecimalSeparator(',');
    EXPECT_EQ(BoundText("XMin", -1.5), "XMin\t-1,5");
    EXPECT_EQ(BoundText("YMax", 1e20), "YMax\t1E020");
    SetDecimalSeparator('.');
    EXPECT_EQ(BoundText("XMax", 4), "XMax\t4");
    ResetDecimalSeparator();
}

TEST(WizardRulesTest, ProgressRefreshesEvery500RecordsAndFromTheLastOn)
{
    EXPECT_FALSE(IsProgressRefreshDue(1, 499));
    EXPECT_FALSE(IsProgressRefreshDue(498, 499));
    EXPECT_TRUE(IsProgressRefreshDue(499, 499));
    EXPECT_TRUE(IsProgressRefreshDue(500, 1200));
    EXPECT_FALSE(IsProgressRefreshDue(501, 1200));
    EXPECT_TRUE(IsProgressRefreshDue(1200, 1200));
    EXPECT_TRUE(IsProgressRefreshDue(1, 0)) << "unknown count: every record";
    EXPECT_TRUE(IsProgressRefreshDue(7, 0));
}

TEST(WizardRulesTest, FitCountsEdgesAsInsideAndNotANumberAsSatisfied)
{
    const TDRect territory{0, 0, 100, 50};
    struct TCase
    {
        const char* Name;
        TDRect File;
        bool Fits;
    };
    const TCase cases[] = {
        {"inside", {1, 1, 99, 49}, true},
        {"on the edges", {0, 0, 100, 50}, true},
        {"left of it", {-0.5, 1, 10, 10}, false},
        {"above it", {1, 1, 10, 50.5}, false},
        {"larger on all sides", {-1, -1, 101, 51}, false},
        {"not a number", {NaN, NaN, NaN, NaN}, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BoundsFitTerritory(c.File, territory), c.Fits) << c.Name;
    EXPECT_TRUE(BoundsFitTerritory({1, 1, 2, 2}, {NaN, NaN, NaN, NaN})) << "unset territory";
}

TEST(WizardRulesTest, GrowAreaNormalisesAndIncludesTheFile)
{
    // A reversed area is normalised before it grows.
    TGrownArea grown = GrowArea(100, 50, 0, 0, {-10, 5, 20, 60});
    EXPECT_EQ(grown.X1, -10.0);
    EXPECT_EQ(grown.Y1, 0.0);
    EXPECT_EQ(grown.X2, 100.0);
    EXPECT_EQ(grown.Y2, 60.0);
    // Inside: nothing changes but the order.
    grown = GrowArea(0, 0, 100, 50, {1, 1, 2, 2});
    EXPECT_EQ(grown.X1, 0.0);
    EXPECT_EQ(grown.Y2, 50.0);
}

TEST(WizardRulesTest, GrowAreaNeverHandsOnValuesThatAreNotNumbers)
{
    // An unset area takes the file's bounds.
    TGrownArea grown = GrowArea(NaN, NaN, NaN, NaN, {1, 2, 3, 4});
    EXPECT_EQ(grown.X1, 1.0);
    EXPECT_EQ(grown.Y1, 2.0);
    EXPECT_EQ(grown.X2, 3.0);
    EXPECT_EQ(grown.Y2, 4.0);
    // Damaged header bounds leave the area as it was.
    grown = GrowArea(0, 0, 10, 10, {NaN, -Inf, Inf, NaN});
    EXPECT_EQ(grown.X1, 0.0);
    EXPECT_EQ(grown.Y1, 0.0);
    EXPECT_EQ(grown.X2, 10.0);
    EXPECT_EQ(grown.Y2, 10.0);
    // Neither side a number: that value is not written at all.
    grown = GrowArea(NaN, 0, 10, 10, {NaN, 1, 2, 3});
    EXPECT_FALSE(grown.X1.has_value());
    EXPECT_EQ(grown.Y1, 0.0);
}

TEST(WizardRulesTest, ButtonsOfEachPage)
{
    struct TCase
    {
        int Page;
        bool Finished;
        bool Prev, Next, Done, Stop;
    };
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
