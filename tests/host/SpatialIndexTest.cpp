#include "host/SpatialIndex.h"

#include "HostTestSupport.h"
#include "MapFixture.h"
#include "host/LocalId.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace orbis
{
namespace
{

using test::AddFixtureObject;

/// The objects whose parts a box query visits, with the kinds seen.
std::set<std::int64_t> ObjectsIn(TSqliteDatabase& aDb, double aX1, double aY1, double aX2, double aY2)
{
    std::set<std::int64_t> result;
    SpatialIndex::Query(aDb, aX1, aY1, aX2, aY2,
                        [&](const TIndexedPart& aPart)
                        {
                            result.insert(aPart.Object);
                            return true;
                        });
    return result;
}

class SpatialIndexTest : public ::testing::Test
{
protected:
    SpatialIndexTest() : Db(TMapDatabase::Open(Dir.File("map.sqlite"), TOpenMode::omCreateIfMissing))
    {
        Point = AddFixtureObject(*Db, 0, {{false, {10, 10}}});
        Line = AddFixtureObject(*Db, 1, {{false, {20, 20, 30, 25}}});
        Polygon = AddFixtureObject(*Db, 2, {{true, {40, 40, 50, 40, 50, 50, 40, 50}}, {true, {44, 44, 46, 44, 46, 46}}});
        Broken = AddFixtureObject(*Db, 0, {{false, {NAN, 1}}});
        Db->CommitChanges();
    }

    test::TTempDir Dir;
    std::unique_ptr<TMapDatabase> Db;
    std::int64_t Point = 0, Line = 0, Polygon = 0, Broken = 0;
};

TEST_F(SpatialIndexTest, QueriesFindTheSamePartsBeforeAndAfterTheBuild)
{
    TSqliteDatabase& sql = Db->Sql();
    const struct
    {
        double X1, Y1, X2, Y2;
        std::set<std::int64_t> Objects;
    } cases[] = {
        {0, 0, 100, 100, {Point, Line, Polygon}},
        {9, 9, 11, 11, {Point}},
        {25, 0, 26, 100, {Line}},
        {45, 45, 45, 45, {Polygon}},
        {60, 60, 70, 70, {}},
    };
    EXPECT_EQ(SpatialIndex::IndexedUpTo(sql), 0);
    EXPECT_EQ(SpatialIndex::PendingParts(sql), 5);
    for (const auto& c : cases)
        EXPECT_EQ(ObjectsIn(sql, c.X1, c.Y1, c.X2, c.Y2), c.Objects) << "unindexed, box at " << c.X1;
    EXPECT_EQ(SpatialIndex::Update(sql), 4) << "the part without a finite vertex is passed over";
    EXPECT_EQ(SpatialIndex::PendingParts(sql), 0);
    for (const auto& c : cases)
        EXPECT_EQ(ObjectsIn(sql, c.X1, c.Y1, c.X2, c.Y2), c.Objects) << "indexed, box at " << c.X1;
}

TEST_F(SpatialIndexTest, IndexedPartsKeepStyleKindAndBox)
{
    TSqliteDatabase& sql = Db->Sql();
    SpatialIndex::Update(sql);
    std::vector<TIndexedPart> parts;
    SpatialIndex::Query(sql, 0, 0, 100, 100,
                        [&](const TIndexedPart& aPart)
                        {
                            parts.push_back(aPart);
                            return true;
                        });
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].Kind, TPartKind::pkPoint);
    EXPECT_EQ(parts[0].Style, Db->Styles()[0].Number);
    EXPECT_EQ(parts[1].Kind, TPartKind::pkLine);
    EXPECT_EQ(parts[2].Kind, TPartKind::pkPolygon);
    EXPECT_EQ(parts[3].Object, Polygon);
    EXPECT_EQ(parts[3].Shape, 0);
    EXPECT_DOUBLE_EQ(parts[1].X1, 20);
    EXPECT_DOUBLE_EQ(parts[1].Y2, 25);
    double x1, y1, x2, y2;
    ASSERT_TRUE(SpatialIndex::Extent(sql, {}, x1, y1, x2, y2));
    EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>({10, 10, 50, 50}));
    ASSERT_TRUE(SpatialIndex::Extent(
        sql, [&](const TIndexedPart& aPart) { return aPart.Object == Line; }, x1, y1, x2, y2));
    EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>({20, 20, 30, 25}));
}

TEST_F(SpatialIndexTest, ChangedAndDeletedObjectsLeaveNoStaleEntries)
{
    TSqliteDatabase& sql = Db->Sql();
    SpatialIndex::Update(sql);
    // The polygon holds the last rowids; deleting it lets SQLite hand them to the next parts.
    Db->DeleteObject(FormatLocalId(Polygon));
    Db->CommitChanges();
    const std::int64_t moved = AddFixtureObject(*Db, 0, {{false, {45, 45}}});
    Db->CommitChanges();
    EXPECT_EQ(ObjectsIn(sql, 41, 41, 49, 49), std::set<std::int64_t>({moved}));
    SpatialIndex::Update(sql);
    EXPECT_EQ(ObjectsIn(sql, 41, 41, 49, 49), std::set<std::int64_t>({moved}));
    EXPECT_EQ(ObjectsIn(sql, 0, 0, 100, 100), std::set<std::int64_t>({Point, Line, moved}));
}

TEST_F(SpatialIndexTest, BuildStopsBetweenChunksAndGoesOnLater)
{
    TSqliteDatabase& sql = Db->Sql();
    int asked = 0;
    EXPECT_EQ(SpatialIndex::Update(sql, [&] { return ++asked > 1; }, 2), 2);
    EXPECT_EQ(SpatialIndex::PendingParts(sql), 3);
    EXPECT_EQ(ObjectsIn(sql, 0, 0, 100, 100), std::set<std::int64_t>({Point, Line, Polygon}));
    EXPECT_EQ(SpatialIndex::Update(sql), 2);
    EXPECT_EQ(SpatialIndex::PendingParts(sql), 0);
}

} // namespace
} // namespace orbis
