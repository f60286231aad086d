// The PostGIS layer of an imported table follows later edits of its objects through the host
// object model: a changed object's geometry is drawn again at the commit, a deleted one's row goes.
// It needs a server (ORBIS_TEST_PG, see PgTestSchema.h).
#include "HostObjectModel.h"
#include "HostTestSupport.h"
#include "PgTestSchema.h"
#include "host/storage/LocalId.h"
#include "host/storage/postgres/PgGeometry.h"
#include "hostapi/OrbisApi.h"

#include <memory>

using namespace orbis;
using namespace orbis::test;

namespace
{

class PostgisLayerEditTest : public ::testing::Test, protected THostObjectModel
{
protected:
    void SetUp() override
    {
        Schema = std::make_unique<TPgTestSchema>("orbis_geometry");
        if (Schema->Address().empty())
            GTEST_SKIP() << TPgTestSchema::SkipReason;
        OpenModel(Schema->Address());
    }

    void TearDown() override
    {
        Objects.Clear();
        Db.Clear();
        if (App)
            App->CloseDatabase();
    }

    struct TLine
    {
        TComPtr<IOrbisMapObject> Object;
        TComPtr<IOrbisContourPart> Part;
        std::int64_t Number = 0;
    };

    /// An object of one open part with a row N in "roads".
    TLine MakeLine(std::initializer_list<double> aCoords, int aN)
    {
        TLine line;
        OleCheck(Objects->AddObject(B(LayerId()).Get(), line.Object.Out()));
        TComPtr<IOrbisShapes> shapes;
        OleCheck(line.Object->get_Shapes(shapes.Out()));
        TComPtr<IOrbisShape> shape;
        OleCheck(shapes->Insert(-1, B(StyleId("Линии")).Get(), shape.Out()));
        TComPtr<IOrbisContour> contour;
        OleCheck(shape->get_Contour(contour.Out()));
        OleCheck(contour->Insert(-1, line.Part.Out()));
        const std::vector<double> coords(aCoords);
        for (std::size_t i = 0; i + 1 < coords.size(); i += 2)
            OleCheck(line.Part->InsertVertex(-1, coords[i], coords[i + 1], 0.0));
        TComPtr<IOrbisSemData> data;
        OleCheck(line.Object->get_SemData(data.Out()));
        OleCheck(data->SetValue(B("roads").Get(), B("N").Get(), TVariant::FromInt32(aN).Pass(), 0));
        TBStr id;
        OleCheck(line.Object->get_ID(id.Out()));
        line.Number = *OwnNumberOfLocalId(id.ToUtf8());
        return line;
    }

    /// One text of the server, read through the host's own connection.
    std::string Text(const std::string& aSql)
    {
        TSqlStatement& statement = App->MapDb().Connection().Prepare(aSql);
        const std::string result =
            !statement.Step() ? "(no row)" : statement.IsNull(0) ? "(null)" : statement.Text(0);
        statement.Reset();
        return result;
    }
    std::string GeometryOf(std::int64_t aNumber)
    {
        return Text("SELECT ST_AsText(orbis_geometry) FROM roads WHERE orbis_object = " + std::to_string(aNumber));
    }

    std::unique_ptr<TPgTestSchema> Schema;
};

TEST_F(PostgisLayerEditTest, TheLayerFollowsObjectsChangedDeletedOrAddedAfterTheImport)
{
    MakeTable("roads", {{"N", oftInteger, 0}});
    TLine first = MakeLine({0, 0, 10, 0, 10, 10}, 1);
    TLine second = MakeLine({20, 0, 30, 0}, 2);
    OleCheck(Objects->UpdateChanges());
    ASSERT_TRUE(PgPublishGeometry(App->MapDb().Connection(), "roads", 0));
    ASSERT_EQ(GeometryOf(first.Number), "MULTILINESTRING((0 0,10 0,10 10))");
    ASSERT_EQ(Text("SELECT type FROM geometry_columns WHERE f_table_name = 'roads'"), "MULTILINESTRING");

    // A vertex more: the row's geometry is drawn again, the other row keeps its own.
    OleCheck(first.Part->InsertVertex(-1, 0, 10, 0.0));
    OleCheck(Objects->UpdateChanges());
    EXPECT_EQ(GeometryOf(first.Number), "MULTILINESTRING((0 0,10 0,10 10,0 10))");
    EXPECT_EQ(GeometryOf(second.Number), "MULTILINESTRING((20 0,30 0))");

    // Closed, the line is an area: the column typed for lines takes it, loosened to any geometry.
    OleCheck(first.Part->SetClosed(VARIANT_TRUE));
    OleCheck(Objects->UpdateChanges());
    EXPECT_EQ(GeometryOf(first.Number), "MULTIPOLYGON(((0 0,0 10,10 10,10 0,0 0)))");
    EXPECT_EQ(Text("SELECT type FROM geometry_columns WHERE f_table_name = 'roads'"), "GEOMETRY");

    // An object added later by another macro gets its geometry with its commit.
    TLine third = MakeLine({40, 0, 50, 5}, 3);
    OleCheck(Objects->UpdateChanges());
    EXPECT_EQ(GeometryOf(third.Number), "MULTILINESTRING((40 0,50 5))");

    // A deleted object's row goes with its geometry; the values of the others stay.
    OleCheck(Objects->DeleteObject(B(FormatLocalId(second.Number)).Get()));
    OleCheck(Objects->UpdateChanges());
    EXPECT_EQ(GeometryOf(second.Number), "(no row)");
    EXPECT_EQ(Text("SELECT string_agg(\"N\"::text || ':' || (orbis_geometry IS NOT NULL)::text, ',' ORDER BY \"N\") "
                   "FROM roads"),
              "1:true,3:true");
}

} // namespace
