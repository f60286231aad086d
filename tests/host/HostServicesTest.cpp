/*
 * Tests that the host application object answers both the add-on's wrappers and its own automation
 * interfaces, and that the two agree. SetUp makes a new database in a temporary folder and opens
 * it. It then takes the project and database wrappers from one IUnknown. It also installs the
 * host's error service, so a wrapper failure carries the host's text, and TearDown removes that
 * service again. The tests read the default project tree, grow its territory through the
 * automation objects, provoke failures, and map global identifiers to local ones.
 */
#include "HostTestSupport.h"

#include "addon/HResultError.h"
#include "addon/Z7ErrorService.h"
#include "addon/Z7Wrappers.h"
#include "host/storage/LocalId.h"
#include "platform/CodePages.h"

#include <cmath>

using namespace orbis;
using namespace orbis::test;

namespace
{

/// The host's services reached through the add-on's own wrappers, as the wizard and the style
/// picker reach them.
class HostServicesTest : public ::testing::Test
{
protected:
    // Every wrapper and the error service come from the same object, the application seen through
    // IOrbisApplication. The error service must be installed before any failing call, or
    // EHResultError would not carry the host's text that the failure test compares.
    void SetUp() override
    {
        App = TComPtr<THostApplication>(new THostApplication());
        App->OpenDatabase(Dir.File("map.sqlite"), TOpenMode::omCreateNew);
        TComPtr<IUnknown> manager(static_cast<IOrbisApplication*>(App.Get()));
        Project.Assign(manager.Query<IZ7MapProject>());
        Database.Assign(manager.Query<IZ7GISDatabase>());
        SetHostErrorService(manager.Query<IZ7ErrorInfo>());
    }
    // Resets the service installed in SetUp so that it no longer refers to this fixture's
    // application.
    void TearDown() override { SetHostErrorService({}); }

    // Gathers each identifier of the list as raw bytes, in list order. An empty list gives an
    // empty vector.
    std::vector<std::string> Ids(const TZ7IDsList& aList)
    {
        std::vector<std::string> ids;
        for (std::int32_t i = 0; i < aList.GetCount(); ++i)
        {
            TZ7ID id;
            aList.GetItem(i, id);
            ids.push_back(id.Bytes());
        }
        return ids;
    }

    // Declared first, so it is destroyed last, after the application that holds the database file
    // inside it.
    TTempDir Dir;
    TComPtr<THostApplication> App;
    TZ7MapProject Project;
    TZ7GISDatabase Database;
};

} // namespace

// All services come from one object. IZ7AddOn is the one interface the host must not offer.
TEST_F(HostServicesTest, ManagerOffersEveryServiceOnOneObject)
{
    TComPtr<IUnknown> manager(static_cast<IOrbisApplication*>(App.Get()));
    EXPECT_TRUE(manager.Query<IZ7AddOnManager>());
    EXPECT_TRUE(manager.Query<IZ7ServerModule>());
    EXPECT_TRUE(manager.Query<IZ7MapObjects>());
    EXPECT_TRUE(manager.Query<IZ7MapView>());
    EXPECT_TRUE(manager.Query<IZ7GeometryLib>());
    EXPECT_TRUE(manager.Query<IZ7Preferences>());
    EXPECT_TRUE(manager.Query<IOrbisApplication>());
    EXPECT_FALSE(manager.Query<IZ7AddOn>());
    // The window handles set on the application come back unchanged through the add-on manager
    // interface.
    App->SetWindows(0x1234, 0x5678);
    TZ7AddOnManager windows(manager.Query<IZ7AddOnManager>());
    EXPECT_EQ(windows.GetMainWindow(), 0x1234u);
    EXPECT_EQ(windows.GetApplicationWindow(), 0x5678u);
}

TEST_F(HostServicesTest, DescribesTheDefaultProjectTree)
{
    TZ7ProjectInfo project;
    Project.GetProjectInfo(project);
    TZ7IDsList maps;
    Project.GetMaps(maps);
    const auto mapIds = Ids(maps);
    ASSERT_EQ(mapIds.size(), 1u);
    // Identifiers are 12 characters long, the same length as the local identifiers checked in
    // GlobalIdentifiersMapToStableLocalOnes.
    EXPECT_EQ(mapIds[0].size(), 12u);

    TZ7MapInfo map;
    Database.GetMapInfo(mapIds[0], map);
    // Names cross to the add-on as code page 1251 bytes, so the expected UTF-8 text is converted
    // before the comparison.
    EXPECT_EQ(map.Name.Bytes(), Utf8ToCodePage("Карта", 1251));
    TZ7IDsList layers;
    Database.GetMapLayers(mapIds[0], layers);
    const auto layerIds = Ids(layers);
    ASSERT_EQ(layerIds.size(), 1u);
    TZ7LayerInfo layer;
    Database.GetLayerInfo(layerIds[0], layer);
    EXPECT_EQ(AnsiToUtf8(layer.Name.Bytes()), "Слой");
    TZ7IDsList styles;
    Database.GetLayerStyles(layerIds[0], styles);
    std::vector<std::string> names;
    // Style names are read from the host's own map database, in the order the add-on's list gives
    // them.
    for (const std::string& id : Ids(styles))
        names.push_back(App->MapDb().StyleById(id).Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Точки", "Линии", "Полигоны"}));

    // A new project's territory is empty: its bounds are not numbers until an import grows it.
    TZ7AreaInfo area;
    Database.GetAreaInfo(project.AreaID.Bytes(), area);
    EXPECT_TRUE(std::isnan(area.XMin) && std::isnan(area.YMax));
}

TEST_F(HostServicesTest, TerritoryGrownThroughTheAutomationObjectsIsNormalised)
{
    TComPtr<IOrbisAreas> areas;
    TComPtr<IOrbisDb> db;
    OleCheck(App->get_ActiveDb(db.Out()));
    OleCheck(db->get_Areas(areas.Out()));
    std::int32_t count = 0;
    OleCheck(areas->get_Count(&count));
    ASSERT_EQ(count, 1);
    TComPtr<IOrbisArea> area;
    OleCheck(areas->Item(0, area.Out()));
    // The corners are set out of order on purpose: X1 is greater than X2, and Y1 is greater than
    // Y2.
    OleCheck(area->SetX1(100));
    OleCheck(area->SetY1(50));
    OleCheck(area->SetX2(-10));
    OleCheck(area->SetY2(-20));
    // A NaN coordinate is refused with a message naming the value, and X2 keeps its earlier -10,
    // as the read at the end shows.
    EXPECT_EQ(FailureText(area->SetX2(std::nan(""))), "Недопустимое значение координаты: nan");
    OleCheck(area->Update());

    TZ7ProjectInfo project;
    Project.GetProjectInfo(project);
    TZ7AreaInfo info;
    Database.GetAreaInfo(project.AreaID.Bytes(), info);
    // The add-on's area info is ordered. X1=100 and X2=-10 give XMin -10 and XMax 100, and Y1=50
    // and Y2=-20 give YMin -20 and YMax 50.
    EXPECT_EQ(info.XMin, -10);
    EXPECT_EQ(info.YMin, -20);
    EXPECT_EQ(info.XMax, 100);
    EXPECT_EQ(info.YMax, 50);

    // The active project view's map reaches the same territory.
    TComPtr<IOrbisProjectView> view;
    OleCheck(App->get_ActiveProjectView(view.Out()));
    TComPtr<IOrbisMapView> mapView;
    OleCheck(view->get_ActiveMap(mapView.Out()));
    TComPtr<IOrbisMap> map;
    OleCheck(mapView->get_Map(map.Out()));
    TComPtr<IOrbisArea> mapArea;
    OleCheck(map->get_Area(mapArea.Out()));
    double x2 = 0;
    OleCheck(mapArea->GetX2(&x2));
    // The map's area reads back X2 as it was set (-10), not the normalised maximum of 100.
    EXPECT_EQ(x2, -10);
}

TEST_F(HostServicesTest, FailuresReachTheAddOnWithTheHostsText)
{
    TZ7MapInfo map;
    try
    {
        // The identifier here is 18 characters long, and the message shows only its first 15.
        Database.GetMapInfo("123456789012345678", map);
        FAIL();
    }
    catch (const EHResultError& e)
    {
        // The wrapper cut the identifier to 15 characters before it reached the host.
        EXPECT_STREQ(e.what(), "Карта \"123456789012345\" не найдена. [Орбис]");
    }
    TZ7IDsList maps;
    Project.GetMaps(maps);
    TZ7ID id;
    // A list of one map has only index 0, so index 1 throws. The host's text is then available
    // through HostErrorText.
    EXPECT_THROW(maps.GetItem(1, id), EHResultError);
    EXPECT_EQ(HostErrorText(), "Индекс 1 вне списка из 1 идентификаторов. [Орбис]");

    // Without a database the services fail instead of answering nonsense.
    App->CloseDatabase();
    TZ7ProjectInfo project;
    try
    {
        Project.GetProjectInfo(project);
        FAIL();
    }
    catch (const EHResultError& e)
    {
        EXPECT_STREQ(e.what(), "Нет открытой базы данных. [Орбис]");
    }
    TComPtr<IOrbisDb> none;
    // The automation interface reports "no database" as success with a null pointer, unlike the
    // wrapper, which throws.
    EXPECT_EQ(App->get_ActiveDb(none.Out()), S_OK);
    EXPECT_FALSE(none);
}

TEST_F(HostServicesTest, AddOnReportsAreKeptForTheHost)
{
    // Each report is handed out once. It is formatted as the text, then ". [", the source, and
    // "]". A second TakeError gives nullopt.
    EXPECT_EQ(App->TakeError(), std::nullopt);
    ReportErrorToHost("Импорт Shape-файлов", "Что-то сломалось");
    EXPECT_EQ(App->TakeError(), "Что-то сломалось. [Импорт Shape-файлов]");
    EXPECT_EQ(App->TakeError(), std::nullopt);
}

TEST_F(HostServicesTest, GlobalIdentifiersMapToStableLocalOnes)
{
    TComPtr<IOrbisDb> db;
    OleCheck(App->get_ActiveDb(db.Out()));
    auto local = [&](const std::string& aSpace, std::int32_t aNumber)
    {
        TBStr id;
        OleCheck(db->LocalIdFromGlobal(B(aSpace).Get(), aNumber, id.Out()));
        return id.ToUtf8();
    };
    // In the database's own space, a number becomes the local identifier that FormatLocalId makes
    // from it.
    const std::string own = App->MapDb().SpaceId();
    const std::string style = FormatLocalId(App->MapDb().Styles().front().Number);
    EXPECT_EQ(local(own, static_cast<std::int32_t>(App->MapDb().Styles().front().Number)), style);
    const std::string foreign = "{0123ABCD-4567-89EF-0123-456789ABCDEF}";
    // The first foreign space gets prefix 0001, followed by 17 in hex (00000011). Hex digit case
    // does not matter: the lowercase spelling gets the same result.
    EXPECT_EQ(local(foreign, 17), "000100000011");
    EXPECT_EQ(local("{0123abcd-4567-89ef-0123-456789abcdef}", 17), "000100000011");
    // A second space gets prefix 0002. The number -1 appears as its 32-bit pattern, FFFFFFFF.
    EXPECT_EQ(local("{11111111-4567-89EF-0123-456789ABCDEF}", -1), "0002FFFFFFFF");
    EXPECT_EQ(FailureText(db->LocalIdFromGlobal(B("{nonsense}").Get(), 1, TBStr().Out())),
              "Неверный идентификатор пространства \"{nonsense}\"");
}
