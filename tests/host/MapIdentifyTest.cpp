#include "host/storage/MapIdentify.h"

#include "HostTestSupport.h"
#include "MapFixture.h"

#include <gtest/gtest.h>

namespace orbis
{
namespace
{

using test::AddFixtureObject;

std::vector<double> Square(double aX1, double aY1, double aX2, double aY2)
{
    return {aX1, aY1, aX2, aY1, aX2, aY2, aX1, aY2};
}

TEST(MapIdentifyTest, ClicksSelectWhatTheMapShowsThere)
{
    test::TTempDir dir;
    const auto db = TMapDatabase::Open(dir.File("map.sqlite"), TOpenMode::omCreateIfMissing);
    const std::int64_t point = AddFixtureObject(*db, 0, {{false, {10, 10}}});
    const std::int64_t line = AddFixtureObject(*db, 1, {{false, {20, 0, 20, 20}}});
    const std::int64_t holed =
        AddFixtureObject(*db, 2, {{true, Square(30, 0, 40, 10)}, {true, Square(33, 3, 37, 7)}});
    const std::int64_t neighbour = AddFixtureObject(*db, 2, {{true, Square(40, 0, 50, 10)}});
    const std::int64_t over = AddFixtureObject(*db, 2, {{true, Square(45, 5, 55, 15)}});
    const std::int64_t big = AddFixtureObject(*db, 2, {{true, Square(0, 20, 60, 40)}});
    const std::int64_t inBig = AddFixtureObject(*db, 0, {{false, {5, 30}}});
    db->CommitChanges();

    const struct
    {
        double X, Y;
        std::int64_t Expected; ///< 0: nothing
        const char* What;
    } cases[] = {
        {10.5, 10, point, "near a point"},
        {12, 10, 0, "beyond the tolerance of the point"},
        {20.8, 5, line, "near a line"},
        {22, 5, 0, "beyond the tolerance of the line"},
        {31, 1, holed, "inside a polygon"},
        {35, 5, 0, "inside its hole"},
        {39.9, 5, holed, "left of the shared edge"},
        {40, 5, neighbour, "on the shared edge: the polygon to its right"},
        {40.1, 2, neighbour, "right of the shared edge"},
        {47, 7, over, "where two polygons overlap: the one drawn last"},
        {5.5, 30, inBig, "a point over a polygon"},
        {10, 30, big, "the polygon around the point"},
        {70, 70, 0, "empty map"},
    };
    TSqliteDatabase& sql = db->Sql();
    for (const bool indexed : {false, true})
    {
        if (indexed)
            SpatialIndex::Update(sql);
        for (const auto& c : cases)
        {
            const auto hit = IdentifyAt(sql, c.X, c.Y, 1);
            EXPECT_EQ(hit ? hit->Object : 0, c.Expected) << c.What << (indexed ? " (indexed)" : "");
        }
    }
    const auto styled = IdentifyAt(sql, 5.5, 30, 1, {db->Styles()[2].Number});
    ASSERT_TRUE(styled);
    EXPECT_EQ(styled->Object, big) << "the point's style is not searched";
    EXPECT_EQ(styled->Kind, TPartKind::pkPolygon);
}

} // namespace
} // namespace orbis
