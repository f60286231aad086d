// The map window on a PostgreSQL database: the same import as in an SQLite file gives the same tree,
// the same picture, the same identify and the same attribute table. It needs a server:
// ORBIS_TEST_PG holds its address (scripts/pg-cluster.sh starts a throw-away one; scripts/test.sh
// does so); the test works in a schema of its own, dropped at its end.
#include "host/gui/HostMainWindow.h"

#include "HostTestSupport.h"
#include "PgTestSchema.h"
#include "ServerAddressDialog.h"
#include "host/gui/AttributeTableModel.h"
#include "host/gui/MapView.h"
#include "host/storage/LocalId.h"
#include "shape/ShapefileWriter.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace orbis
{
namespace
{

constexpr int Columns = 30, Rows = 20; // 600 parcels: more than two pages of the attribute view

::testing::AssertionResult WaitForPicture(TMapView& aView)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (aView.PictureIsCurrent())
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no picture of the current view within 30 s";
}

QStringList PanelLines(const THostMainWindow& aWindow)
{
    QStringList lines;
    for (int i = 0; i < aWindow.ObjectPanel()->topLevelItemCount(); ++i)
        lines << aWindow.ObjectPanel()->topLevelItem(i)->text(0) + "=" + aWindow.ObjectPanel()->topLevelItem(i)->text(1);
    return lines;
}

class PostgresWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Schema = std::make_unique<test::TPgTestSchema>("orbis_window");
        if (Schema->Address().empty())
            GTEST_SKIP() << test::TPgTestSchema::SkipReason;
        Address = Schema->Address();
        setenv("XDG_CONFIG_HOME", Dir.File("config").c_str(), 1);
        setenv("ORBIS_REGISTRY", Dir.File("registry.reg").c_str(), 1);
    }

    void TearDown() override
    {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("ORBIS_REGISTRY");
    }

    /// A grid of square parcels, every seventh with a hole, named by their number, with an area
    /// that repeats (so sorting by it has ties).
    void WriteParcels()
    {
        TShapefileWriter writer(Dir.File("parcels.shp"), shtPolygon, {{"NAME", 'C', 20, 0}, {"AREA", 'N', 8, 0}});
        for (int i = 0; i < Columns * Rows; ++i)
        {
            const double x = (i % Columns) * 10.0, y = (i / Columns) * 10.0;
            std::vector<TShpPart> rings{{{x, y}, {x, y + 8}, {x + 8, y + 8}, {x + 8, y}, {x, y}}};
            if (i % 7 == 0)
                rings.push_back({{x + 2, y + 2}, {x + 6, y + 2}, {x + 6, y + 6}, {x + 2, y + 6}, {x + 2, y + 2}});
            writer.AddPolygon(rings);
            writer.AddRow({"parcel" + std::to_string(i), std::to_string((i * 37) % 101)});
        }
        writer.Close();
    }

    void Import(const std::string& aDb)
    {
        QProcess import;
        import.setWorkingDirectory(QString::fromStdString(Dir.Path().string()));
        import.start(ORBIS_EXE, {"import", "parcels.shp", "--db", QString::fromStdString(aDb)});
        ASSERT_TRUE(import.waitForFinished(120000));
        ASSERT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
    }

    test::TTempDir Dir;
    std::unique_ptr<test::TPgTestSchema> Schema;
    std::string Address;
};

TEST_F(PostgresWindowTest, TheWindowShowsTheServerDatabaseAsItShowsTheSameImportInAFile)
{
    WriteParcels();
    const std::string file = Dir.File("map.sqlite");
    ASSERT_NO_FATAL_FAILURE(Import(Address));
    ASSERT_NO_FATAL_FAILURE(Import(file));

    THostMainWindow server(Address), local(file);
    for (THostMainWindow* window : {&server, &local})
    {
        window->resize(900, 600);
        window->show();
    }
    EXPECT_TRUE(server.windowTitle().contains("postgresql://")) << server.windowTitle().toStdString();

    // The tree: the layer's attribute table with its row count, and the journal's import.
    for (THostMainWindow* window : {&server, &local})
    {
        const QList<QTreeWidgetItem*> tables = window->TreeItems("table");
        ASSERT_EQ(tables.size(), 1);
        EXPECT_EQ(tables.first()->data(0, Qt::UserRole).toString(), "parcels");
        QElapsedTimer counting;
        counting.start();
        while (window->RowCountsShown() == 0 && counting.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(tables.first()->text(0).endsWith(QString::fromUtf8("(строк: 600)")))
            << tables.first()->text(0).toStdString();
        const QList<QTreeWidgetItem*> imports = window->TreeItems("import");
        ASSERT_EQ(imports.size(), 1);
        EXPECT_EQ(imports.first()->text(0).toStdString(), "1. parcels.shp: завершен, объектов: 600");
        QStringList actions;
        for (const QAction* action : window->TreeItemActions(imports.first()))
            actions << action->objectName();
        EXPECT_EQ(actions, QStringList({"ZoomToImport", "OpenTable"}));
    }

    // "Показать импорт" shows the whole grid on the server too.
    QList<QAction*> serverActions = server.TreeItemActions(server.TreeItems("import").first());
    server.MapView()->ZoomToWorld(QRectF(5000, 5000, 10, 10));
    serverActions[0]->trigger();
    const QRectF shown = server.MapView()->Viewport().WorldRect();
    EXPECT_TRUE(shown.contains(QRectF(QPointF(0, 0), QPointF(298, 198))))
        << shown.x() << " " << shown.y() << " " << shown.width() << " " << shown.height();
    EXPECT_LT(shown.width(), 1000);

    // The same view draws the same pixels from both databases.
    TMapView& serverView = *server.MapView();
    TMapView& localView = *local.MapView();
    ASSERT_EQ(serverView.size(), localView.size());
    for (TMapView* view : {&serverView, &localView})
    {
        view->SetViewport(QPointF(150, 100), 0.5);
        ASSERT_TRUE(WaitForPicture(*view));
    }
    const QImage picture = serverView.Picture();
    ASSERT_EQ(picture.size(), localView.Picture().size());
    EXPECT_TRUE(picture == localView.Picture()) << "the server's picture differs from the file's";
    // Parcel 284 (column 14, row 9) is filled; parcel 224 (column 14, row 7) has a hole that shows
    // the background, as the gap between parcels does.
    auto pixel = [&](double aX, double aY) { return picture.pixel(serverView.Viewport().ToScreen(aX, aY).toPoint()); };
    EXPECT_NE(pixel(144, 94), pixel(149, 79)) << "a parcel is drawn";
    EXPECT_EQ(pixel(141.5, 91.5), pixel(144, 94)) << "parcel 284 has no hole";
    EXPECT_EQ(pixel(144, 74), pixel(149, 79)) << "the hole of parcel 224 is left empty";
    EXPECT_EQ(pixel(141.5, 71.5), pixel(144, 94)) << "parcel 224 is filled around its hole";

    // A click selects the same parcel in both, and the panel shows its values.
    for (THostMainWindow* window : {&server, &local})
    {
        const QPointF at = window->MapView()->Viewport().ToScreen(144, 94);
        const std::optional<TIdentifyHit> hit = window->MapView()->IdentifyAtScreen(at);
        ASSERT_TRUE(hit.has_value());
        EXPECT_TRUE(PanelLines(*window).contains("NAME=parcel284")) << PanelLines(*window).join("; ").toStdString();
        const std::optional<TIdentifyHit> inTheHole =
            window->MapView()->IdentifyAtScreen(window->MapView()->Viewport().ToScreen(144, 74));
        EXPECT_FALSE(inTheHole.has_value()) << "a click in a hole finds nothing";
    }
    EXPECT_EQ(server.MapView()->IdentifyAtScreen(serverView.Viewport().ToScreen(144, 94))->Object,
              local.MapView()->IdentifyAtScreen(localView.Viewport().ToScreen(144, 94))->Object);

    // The attribute view reads pages and sorts on the server as it does in the file.
    server.OpenTable("parcels");
    local.OpenTable("parcels");
    TAttributeTableModel& serverModel = *server.TableModel();
    TAttributeTableModel& localModel = *local.TableModel();
    ASSERT_EQ(serverModel.rowCount(), 600);
    EXPECT_EQ(serverModel.data(serverModel.index(599, 1)).toString(), "parcel599");
    EXPECT_LE(serverModel.PagesRead(), 2) << "only the pages looked at are read";
    for (THostMainWindow* window : {&server, &local})
        window->TableView()->sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(serverModel.data(serverModel.index(0, 2)).toLongLong(), 100);
    for (int row = 0; row < 600; ++row)
    {
        if (row > 0)
        {
            ASSERT_LE(serverModel.data(serverModel.index(row, 2)).toLongLong(),
                      serverModel.data(serverModel.index(row - 1, 2)).toLongLong())
                << row;
        }
        for (int column = 0; column < 3; ++column)
            ASSERT_EQ(serverModel.data(serverModel.index(row, column)), localModel.data(localModel.index(row, column)))
                << row << ", " << column;
    }
    // Choosing a row of the server's table selects and zooms to its object.
    server.TableView()->selectRow(300);
    EXPECT_EQ(serverView.Highlighted(), serverModel.ObjectOfRow(300));
    EXPECT_TRUE(PanelLines(server).contains("NAME=" + serverModel.data(serverModel.index(300, 1)).toString()));

    // Another importer's commit is drawn without anything asked of the window.
    serverView.SetViewport(QPointF(150, 100), 0.5);
    ASSERT_TRUE(WaitForPicture(serverView));
    const QPoint gap = serverView.Viewport().ToScreen(149, 79).toPoint();
    const QRgb before = serverView.Picture().pixel(gap);
    {
        TShapefileWriter writer(Dir.File("wells.shp"), shtPoint, {{"NAME", 'C', 20, 0}});
        writer.AddPoint(149, 79);
        writer.AddRow({"well"});
        writer.Close();
    }
    QProcess import;
    import.start(ORBIS_EXE, {"import", QString::fromStdString(Dir.File("wells.shp")), "--db",
                             QString::fromStdString(Address)});
    ASSERT_TRUE(import.waitForFinished(60000));
    ASSERT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
    QElapsedTimer waiting;
    waiting.start();
    while (serverView.Picture().pixel(gap) == before && waiting.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_NE(serverView.Picture().pixel(gap), before) << "the new point is not drawn";
}

TEST_F(PostgresWindowTest, TheServerDatabaseOpensFromTheFileMenu)
{
    WriteParcels();
    ASSERT_NO_FATAL_FAILURE(Import(Address));
    THostMainWindow window(Dir.File("map.sqlite"));
    window.show();
    EXPECT_TRUE(window.TreeItems("table").isEmpty());
    QAction* open = window.findChild<QAction*>("OpenServerDatabase");
    ASSERT_TRUE(open);
    EXPECT_EQ(test::OpenServerAddress(*open, QString::fromStdString(Address)), QString());
    EXPECT_TRUE(window.windowTitle().contains("postgresql://")) << window.windowTitle().toStdString();
    const QList<QTreeWidgetItem*> tables = window.TreeItems("table");
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.first()->data(0, Qt::UserRole).toString(), "parcels");
    EXPECT_EQ(window.TreeItems("import").size(), 1);
}

} // namespace
} // namespace orbis
