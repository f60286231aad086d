#include "host/storage/SpatialIndex.h"

#include "HostTestSupport.h"
#include "MapFixture.h"
#include "host/storage/LocalId.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

namespace orbis
{
namespace
{

using test::AddFixtureObject;

std::int64_t ObjectOfPart(TSqliteDatabase& aDb, std::int64_t aPart)
{
    TSqliteStatement object(aDb.Handle(), "SELECT object FROM orbis_parts WHERE rowid = ?1");
    object.BindInt64(1, aPart);
    return object.Step() ? object.Int64(0) : -1;
}

/// The objects whose parts a box query visits.
std::set<std::int64_t> ObjectsIn(TSqliteDatabase& aDb, double aX1, double aY1, double aX2, double aY2)
{
    std::set<std::int64_t> result;
    SpatialIndex::Query(aDb, aX1, aY1, aX2, aY2,
                        [&](const TIndexedPart& aPart)
                        {
                            result.insert(ObjectOfPart(aDb, aPart.Id));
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
    EXPECT_EQ(ObjectOfPart(sql, parts[3].Id), Polygon);
    EXPECT_EQ(parts[3].Style, Db->Styles()[2].Number);
    EXPECT_DOUBLE_EQ(parts[1].X1, 20);
    EXPECT_DOUBLE_EQ(parts[1].Y2, 25);
    double x1, y1, x2, y2;
    ASSERT_TRUE(SpatialIndex::Extent(sql, {}, x1, y1, x2, y2));
    EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>({10, 10, 50, 50}));
    ASSERT_TRUE(SpatialIndex::Extent(
        sql, [&](const TIndexedPart& aPart) { return aPart.Style == Db->Styles()[1].Number; }, x1, y1, x2, y2));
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

TEST_F(SpatialIndexTest, FewNewPartsAreAddedInChunksThatStopOnRequest)
{
    TSqliteDatabase& sql = Db->Sql();
    SpatialIndex::Update(sql);
    std::set<std::int64_t> added;
    for (int i = 0; i < 5; ++i)
        added.insert(AddFixtureObject(*Db, 1, {{false, {200.0 + i, 200, 201.0 + i, 201}}}));
    Db->CommitChanges();
    int asked = 0;
    EXPECT_EQ(SpatialIndex::Update(sql, [&] { return ++asked > 1; }, 2), 2);
    EXPECT_EQ(SpatialIndex::PendingParts(sql), 3);
    EXPECT_EQ(ObjectsIn(sql, 150, 150, 250, 250), added);
    EXPECT_EQ(SpatialIndex::Update(sql), 3);
    EXPECT_EQ(SpatialIndex::PendingParts(sql), 0);
    EXPECT_EQ(ObjectsIn(sql, 150, 150, 250, 250), added);
}

TEST(SpatialIndexBulkTest, PackedTreeIsSoundAndFindsWhatAScanFinds)
{
    test::TTempDir dir;
    const auto db = TMapDatabase::Open(dir.File("map.sqlite"), TOpenMode::omCreateIfMissing);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-1000, 1000), size(0, 30);
    struct TBox
    {
        std::int64_t Object;
        double X1, Y1, X2, Y2;
    };
    std::vector<TBox> boxes;
    for (int i = 0; i < 6000; ++i)
    {
        const double x = coordinate(random), y = coordinate(random), w = size(random), h = size(random);
        const std::size_t style = static_cast<std::size_t>(i / 1000) % 3;
        const std::int64_t object = AddFixtureObject(*db, style, {{false, {x, y, x + w, y + h}}});
        boxes.push_back({object, x, y, x + w, y + h});
    }
    db->CommitChanges();
    TSqliteDatabase& sql = db->Sql();
    EXPECT_EQ(SpatialIndex::Update(sql), 6000);
    TSqliteStatement check(sql.Handle(), "SELECT rtreecheck('orbis_part_index')");
    ASSERT_TRUE(check.Step());
    EXPECT_EQ(check.Text(0), "ok");
    for (int q = 0; q < 40; ++q)
    {
        const double x = coordinate(random), y = coordinate(random), side = 10 + q * 20;
        std::set<std::int64_t> expected;
        for (const TBox& box : boxes)
            if (box.X2 >= x && box.X1 <= x + side && box.Y2 >= y && box.Y1 <= y + side)
                expected.insert(box.Object);
        EXPECT_EQ(ObjectsIn(sql, x, y, x + side, y + side), expected) << "query " << q;
    }
    // Styles come back from the runs: 1000 parts of each style in turn.
    std::map<std::int64_t, int> perStyle;
    SpatialIndex::Query(sql, -2000, -2000, 2000, 2000,
                        [&](const TIndexedPart& aPart)
                        {
                            ++perStyle[aPart.Style];
                            return true;
                        });
    EXPECT_EQ(perStyle, (std::map<std::int64_t, int>{
                            {db->Styles()[0].Number, 2000}, {db->Styles()[1].Number, 2000}, {db->Styles()[2].Number, 2000}}));
    // SQLite's own insertion goes on from the packed tree.
    AddFixtureObject(*db, 0, {{false, {5000, 5000}}});
    db->CommitChanges();
    EXPECT_EQ(SpatialIndex::Update(sql), 1);
    TSqliteStatement again(sql.Handle(), "SELECT rtreecheck('orbis_part_index')");
    ASSERT_TRUE(again.Step());
    EXPECT_EQ(again.Text(0), "ok");
    EXPECT_EQ(ObjectsIn(sql, 4999, 4999, 5001, 5001).size(), 1u);

    // The extent of a style, read from the tree's nodes, is the box of what a query finds of it,
    // including a part past the watermark.
    AddFixtureObject(*db, 1, {{false, {-3000, 7000}}});
    db->CommitChanges();
    for (const std::size_t style : {0u, 1u, 2u})
    {
        const std::int64_t number = db->Styles()[style].Number;
        double q[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
        SpatialIndex::Query(sql, -1e9, -1e9, 1e9, 1e9,
                            [&](const TIndexedPart& aPart)
                            {
                                if (aPart.Style == number)
                                {
                                    q[0] = std::min(q[0], aPart.X1);
                                    q[1] = std::min(q[1], aPart.Y1);
                                    q[2] = std::max(q[2], aPart.X2);
                                    q[3] = std::max(q[3], aPart.Y2);
                                }
                                return true;
                            });
        double x1, y1, x2, y2;
        ASSERT_TRUE(SpatialIndex::Extent(
            sql, [&](const TIndexedPart& aPart) { return aPart.Style == number; }, x1, y1, x2, y2));
        EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>(q, q + 4)) << "style " << style;
    }
    EXPECT_EQ(SpatialIndex::PendingParts(sql), 1);

    // Many more parts than the index holds pack the whole tree anew on the same connection.
    for (int i = 0; i < 30000; ++i)
        AddFixtureObject(*db, 2, {{false, {3000.0 + i % 100, 3000.0 + i / 100}}});
    db->CommitChanges();
    EXPECT_EQ(SpatialIndex::Update(sql), 36002);
    TSqliteStatement repacked(sql.Handle(), "SELECT rtreecheck('orbis_part_index')");
    ASSERT_TRUE(repacked.Step());
    EXPECT_EQ(repacked.Text(0), "ok");
    EXPECT_EQ(ObjectsIn(sql, 3000, 3000, 3099, 3299).size(), 30000u);
}

} // namespace
} // namespace orbis

namespace orbis
{
namespace
{

// The bulk build walks the shapes beside the parts instead of joining them; what it indexes must
// still be exactly what the join gives, whatever order the rows are in.
TEST(SpatialIndexBulkTest, StylesComeFromEachPartsOwnShapeInAnyRowOrder)
{
    test::TTempDir dir;
    const auto db = TMapDatabase::Open(dir.File("map.sqlite"), TOpenMode::omCreateIfMissing);
    for (int i = 0; i < 3000; ++i)
    {
        const double x = i % 100, y = i / 100;
        const TStyleRecord& style = db->Styles().at(static_cast<std::size_t>(i % 3));
        const std::shared_ptr<TObjectData> object = db->AddObject(style.Layer);
        // Every seventh object has a second shape of two parts, given another style below.
        for (int shape = 0; shape < (i % 7 == 0 ? 2 : 1); ++shape)
        {
            db->InsertShape(*object, -1, FormatLocalId(style.Number));
            for (int p = 0; p < shape + 1; ++p)
            {
                auto part = std::make_unique<TPartData>();
                part->Coords = shape == 0 ? std::vector<double>{x, y} : std::vector<double>{x + p, y, x + p + 0.5, y + 0.5};
                object->Shapes.back()->Parts.push_back(std::move(part));
            }
        }
    }
    // Coordinates beyond single precision become infinite boxes, which sort like any other.
    AddFixtureObject(*db, 0, {{false, {1e300, -1e300}}});
    db->CommitChanges();
    TSqliteDatabase& sql = db->Sql();
    // Early objects written again come last in rowid order; shapes without parts lie between;
    // parts whose shape is gone are not indexed.
    sql.Exec("CREATE TEMP TABLE moved AS SELECT object, shape, idx, closed, vertex_count, coords, convexity "
             "FROM orbis_parts WHERE object IN (SELECT num FROM orbis_objects ORDER BY num LIMIT 200 OFFSET 50) "
             "ORDER BY rowid;"
             "DELETE FROM orbis_parts WHERE object IN (SELECT object FROM moved);"
             "INSERT INTO orbis_parts(object, shape, idx, closed, vertex_count, coords, convexity) "
             "SELECT * FROM moved ORDER BY rowid;"
             "INSERT INTO orbis_shapes(object, idx, style) SELECT num, 9, 1 FROM orbis_objects WHERE num % 5 = 0;"
             "UPDATE orbis_shapes SET style = style + 1000 WHERE idx = 1;"
             "DELETE FROM orbis_shapes WHERE (object, idx) IN (SELECT object, idx FROM orbis_shapes "
             "WHERE object % 11 = 0 AND idx = 0);");
    std::map<std::int64_t, std::int64_t> expected; // part rowid -> its shape's style
    TSqliteStatement join(sql.Handle(), "SELECT p.rowid, s.style FROM orbis_parts p JOIN orbis_shapes s "
                                        "ON s.object = p.object AND s.idx = p.shape");
    while (join.Step())
        expected[join.Int64(0)] = join.Int64(1);
    ASSERT_GT(expected.size(), 3000u);

    EXPECT_EQ(SpatialIndex::Update(sql), static_cast<std::int64_t>(expected.size()));
    TSqliteStatement check(sql.Handle(), "SELECT rtreecheck('orbis_part_index')");
    ASSERT_TRUE(check.Step());
    EXPECT_EQ(check.Text(0), "ok");
    std::map<std::int64_t, std::int64_t> indexed;
    constexpr double Huge = std::numeric_limits<double>::max();
    SpatialIndex::Query(sql, -Huge, -Huge, Huge, Huge,
                        [&](const TIndexedPart& aPart)
                        {
                            indexed[aPart.Id] = aPart.Style;
                            return true;
                        });
    EXPECT_EQ(indexed, expected);
    EXPECT_EQ(ObjectsIn(sql, 1e299, -Huge, Huge, -1e299).size(), 1u);
}

} // namespace
} // namespace orbis
