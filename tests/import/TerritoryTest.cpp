#include "import/Territory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orbis
{
namespace
{

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

TEST(TerritoryTest, FitCountsEdgesAsInsideAndNotANumberAsSatisfied)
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

TEST(TerritoryTest, GrowAreaNormalisesAndIncludesTheFile)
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

TEST(TerritoryTest, GrowAreaNeverHandsOnValuesThatAreNotNumbers)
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

} // namespace
} // namespace orbis
