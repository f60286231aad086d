#include "host/gui/HostMainWindow.h"

#include "HostTestSupport.h"
#include "MapFixture.h"
#include "host/gui/AttributeTableModel.h"
#include "host/gui/MapRenderWorker.h"
#include "host/gui/MapView.h"
#include "ServerAddressDialog.h"
#include "shape/ShapefileWriter.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>

namespace orbis
{
namespace
{

using test::AddFixtureObject;

std::vector<double> Square(double aX1, double aY1, double aX2, double aY2)
{
    return {aX1, aY1, aX2, aY1, aX2, aY2, aX1, aY2};
}

/// Runs the event loop until the view shows a picture of its current view.
::testing::AssertionResult WaitForPicture(TMapView& aView)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (aView.PictureIsCurrent())
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no picture of the current view within 20 s";
}

/// Saves a widget's picture beside the build for a person to look at.
void Screenshot(QWidget& aWidget, const char* aName)
{
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    aWidget.grab().toImage().save(QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(QLatin1String(aName)));
}

class MapWindowTest : public ::testing::Test
{
protected:
    MapWindowTest()
    {
        // The view of each database is kept in the settings under XDG_CONFIG_HOME.
        setenv("XDG_CONFIG_HOME", Dir.File("config").c_str(), 1);
        setenv("ORBIS_REGISTRY", Dir.File("registry.reg").c_str(), 1);
    }
    ~MapWindowTest() override
    {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("ORBIS_REGISTRY");
    }

    /// The objects of the renderer test: point, line, polygon with a hole; their numbers.
    void MakeObjects()
    {
        const auto db = TMapDatabase::Open(File(), TOpenMode::omCreateIfMissing);
        Point = AddFixtureObject(*db, 0, {{false, {10, 10}}});
        Line = AddFixtureObject(*db, 1, {{false, {20, 0, 20, 20}}});
        Polygon = AddFixtureObject(*db, 2, {{true, Square(30, 0, 40, 10)}, {true, Square(33, 3, 37, 7)}});
        db->CommitChanges();
    }

    std::string File() const { return Dir.File("map.sqlite"); }

    test::TTempDir Dir;
    std::int64_t Point = 0, Line = 0, Polygon = 0;
};

TEST_F(MapWindowTest, NavigationKeepsTheMapUnderTheCursorAndTheViewBetweenRuns)
{
    MakeObjects();
    TMapViewport kept;
    {
        THostMainWindow window(File());
        window.resize(900, 600);
        window.show();
        TMapView& view = *window.MapView();
        ASSERT_TRUE(WaitForPicture(view));
        // All objects are in view.
        const QRectF world = view.Viewport().WorldRect();
        EXPECT_TRUE(world.contains(QRectF(10, 0, 30, 20))) << world.left() << " " << world.top() << " " << world.width() << " " << world.height() << " " << view.width() << "x" << view.height();
        const QPointF point = view.Viewport().ToScreen(10, 10);
        EXPECT_EQ(view.Picture().pixelColor(point.toPoint()), view.ColorOfStyle(window.Host().MapDb().Styles()[0].Number));

        // The wheel zooms about the cursor.
        const double scale = view.Viewport().UnitsPerPixel;
        QWheelEvent wheel(point, view.mapToGlobal(point), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &wheel);
        EXPECT_DOUBLE_EQ(view.Viewport().UnitsPerPixel, scale / 1.25);
        EXPECT_NEAR(view.Viewport().ToWorld(point).x(), 10, 1e-9);
        EXPECT_NEAR(view.Viewport().ToWorld(point).y(), 10, 1e-9);

        // Keys pan and zoom; Home shows everything again.
        const QPointF center = view.Viewport().Center;
        QTest::keyClick(&view, Qt::Key_Right);
        EXPECT_NEAR(view.Viewport().Center.x() - center.x(), view.width() * view.Viewport().UnitsPerPixel / 4, 1e-9);
        QTest::keyClick(&view, Qt::Key_Plus);
        EXPECT_DOUBLE_EQ(view.Viewport().UnitsPerPixel, scale / 2.5);
        QTest::keyClick(&view, Qt::Key_Home);
        EXPECT_DOUBLE_EQ(view.Viewport().UnitsPerPixel, scale);

        // A drag pans by what the hand moved.
        const QPointF before = view.Viewport().Center;
        const QPoint from(300, 200), to(360, 170);
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        QTest::mouseMove(&view, QPoint(320, 190));
        QTest::mouseMove(&view, to);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
        EXPECT_NEAR(view.Viewport().Center.x(), before.x() - 60 * scale, 1e-9);
        EXPECT_NEAR(view.Viewport().Center.y(), before.y() - 30 * scale, 1e-9);

        // Shift and a drag zoom to the rectangle.
        QTest::keyClick(&view, Qt::Key_Home);
        const QPoint a = view.Viewport().ToScreen(30, 10).toPoint(), b = view.Viewport().ToScreen(40, 0).toPoint();
        QTest::mousePress(&view, Qt::LeftButton, Qt::ShiftModifier, a);
        QTest::mouseMove(&view, (a + b) / 2);
        QTest::mouseMove(&view, b);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::ShiftModifier, b);
        const QRectF zoomed = view.Viewport().WorldRect();
        EXPECT_NEAR(zoomed.center().x(), 35, 0.1);
        EXPECT_TRUE(zoomed.contains(QRectF(30.5, 0.5, 9, 9)) && zoomed.width() < 20) << zoomed.width();
        ASSERT_TRUE(WaitForPicture(view));
        Screenshot(window, "map-zoomed-in");
        EXPECT_LT(view.LastPaintMilliseconds(), 100);
        kept = view.Viewport();
    }
    THostMainWindow again(File());
    again.resize(900, 600);
    again.show();
    ASSERT_TRUE(WaitForPicture(*again.MapView()));
    EXPECT_EQ(again.MapView()->Viewport().Center, kept.Center);
    EXPECT_EQ(again.MapView()->Viewport().UnitsPerPixel, kept.UnitsPerPixel);
}

TEST_F(MapWindowTest, ClicksIdentifyAndTheTreeZoomsToAStyle)
{
    MakeObjects();
    THostMainWindow window(File());
    window.resize(900, 600);
    window.show();
    TMapView& view = *window.MapView();
    ASSERT_TRUE(WaitForPicture(view));
    const struct
    {
        double X, Y;
        std::int64_t Object;
    } clicks[] = {{31, 1, Polygon}, {35, 5, 0}, {10, 10, Point}, {20, 12, Line}, {25, 15, 0}};
    for (const auto& c : clicks)
    {
        QTest::mouseClick(&view, Qt::LeftButton, {}, view.Viewport().ToScreen(c.X, c.Y).toPoint());
        EXPECT_EQ(view.Highlighted(), c.Object) << c.X << "," << c.Y;
        QTreeWidget* panel = window.ObjectPanel();
        if (c.Object)
        {
            ASSERT_GE(panel->topLevelItemCount(), 3);
            EXPECT_EQ(panel->topLevelItem(0)->text(1), QString::fromStdString(FormatLocalId(c.Object)));
        }
        else
            EXPECT_EQ(panel->topLevelItemCount(), 0);
    }
    // The highlight is drawn: the polygon's outline gets the highlight colour.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.Viewport().ToScreen(31, 1).toPoint());
    ASSERT_TRUE(WaitForPicture(view));
    const QPoint edge = view.Viewport().ToScreen(30, 5).toPoint();
    int highlighted = 0;
    for (int dx = -2; dx <= 2; ++dx)
        highlighted += view.Picture().pixelColor(edge + QPoint(dx, 0)) == QColor(0, 200, 255);
    EXPECT_GE(highlighted, 1) << "the outline at x = 30 in the highlight colour";
    Screenshot(window, "map-identify");

    // The tree's context menu zooms to the line's style.
    QTreeWidgetItem* lineStyle = nullptr;
    for (QTreeWidgetItem* item : window.TreeItems("style"))
        if (item->data(0, Qt::UserRole).toLongLong() == window.Host().MapDb().Styles()[1].Number)
            lineStyle = item;
    ASSERT_NE(lineStyle, nullptr);
    const QList<QAction*> actions = window.TreeItemActions(lineStyle);
    ASSERT_EQ(actions.size(), 1);
    actions.first()->trigger();
    const QRectF world = view.Viewport().WorldRect();
    EXPECT_NEAR(world.center().x(), 20, 1e-9);
    EXPECT_TRUE(world.contains(QRectF(19, 0, 2, 20)) && world.width() < 30) << world.width();
}

TEST_F(MapWindowTest, CommitsOfAnotherWriterAppearWithoutARedrawRequest)
{
    MakeObjects();
    THostMainWindow window(File());
    window.resize(900, 600);
    window.show();
    TMapView& view = *window.MapView();
    ASSERT_TRUE(WaitForPicture(view));
    const QPoint spot = view.Viewport().ToScreen(25, 15).toPoint();
    EXPECT_EQ(view.Picture().pixelColor(spot), QColor(Qt::white));
    // An import writing through its own connection, as the wizard's does, commits a point.
    {
        const auto writer = TMapDatabase::Open(File(), TOpenMode::omExisting);
        AddFixtureObject(*writer, 0, {{false, {25, 15}}});
        writer->CommitChanges();
    }
    const QColor pointColor = view.ColorOfStyle(window.Host().MapDb().Styles()[0].Number);
    QElapsedTimer timer;
    timer.start();
    while (view.Picture().pixelColor(spot) != pointColor && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(view.Picture().pixelColor(spot), pointColor) << "drawn again after the commit";
}

TEST_F(MapWindowTest, AttributeTablesAreListedOpenedAndLeadToTheirObjects)
{
    const std::string shp = Dir.File("towns.shp");
    {
        TShapefileWriter writer(shp, shtPoint, {{"NAME", 'C', 20, 0}, {"POP", 'N', 8, 0}});
        for (int i = 0; i < 300; ++i)
        {
            writer.AddPoint(i, i % 17);
            writer.AddRow({"town" + std::to_string(i), std::to_string((i * 37) % 300)});
        }
        writer.Close();
    }
    QProcess import;
    import.start(ORBIS_EXE, {"import", QString::fromStdString(shp), "--db", QString::fromStdString(File())});
    ASSERT_TRUE(import.waitForFinished(60000));
    ASSERT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();

    THostMainWindow window(File());
    window.resize(1000, 700);
    window.show();
    TMapView& view = *window.MapView();
    ASSERT_TRUE(WaitForPicture(view));
    const QList<QTreeWidgetItem*> tables = window.TreeItems("table");
    ASSERT_EQ(tables.size(), 1);
    QElapsedTimer counting;
    counting.start();
    while (window.RowCountsShown() == 0 && counting.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(tables.first()->text(0).endsWith(QString::fromUtf8("(строк: 300)"))) << tables.first()->text(0).toStdString();

    window.OpenTable(tables.first()->data(0, Qt::UserRole).toString().toStdString());
    TAttributeTableModel* model = window.TableModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->rowCount(), 300);
    window.TableView()->sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(model->data(model->index(0, 2)).toLongLong(), 299);
    window.TableView()->selectRow(0);
    const std::int64_t object = model->ObjectOfRow(0);
    EXPECT_EQ(view.Highlighted(), object);
    EXPECT_TRUE(view.Viewport().WorldRect().width() < 100) << "zoomed to the object";
    // The object panel shows its values.
    QStringList panel;
    for (int i = 0; i < window.ObjectPanel()->topLevelItemCount(); ++i)
        panel << window.ObjectPanel()->topLevelItem(i)->text(0) + "=" + window.ObjectPanel()->topLevelItem(i)->text(1);
    EXPECT_TRUE(panel.contains("POP=299")) << panel.join("; ").toStdString();
    ASSERT_TRUE(WaitForPicture(view));
    Screenshot(window, "map-attribute-table");

    // The journal's import is listed too; its menu shows all its objects and opens its table.
    const QList<QTreeWidgetItem*> imports = window.TreeItems("import");
    ASSERT_EQ(imports.size(), 1);
    EXPECT_EQ(imports.first()->text(0).toStdString(), "1. towns.shp: завершен, объектов: 300");
    const QList<QAction*> actions = window.TreeItemActions(imports.first());
    QStringList names;
    for (const QAction* action : actions)
        names << action->objectName();
    ASSERT_EQ(names, QStringList({"ZoomToImport", "OpenTable"}));
    view.ZoomToWorld(QRectF(5000, 5000, 10, 10));
    actions[0]->trigger();
    const QRectF shown = view.Viewport().WorldRect();
    EXPECT_TRUE(shown.contains(QRectF(QPointF(0, 0), QPointF(299, 16))))
        << shown.x() << " " << shown.y() << " " << shown.width() << " " << shown.height();
    EXPECT_LT(shown.width(), 1000) << "zoomed to the import, not left far out";
}

} // namespace
} // namespace orbis

namespace orbis
{
namespace
{

TEST_F(MapWindowTest, AServerAddressThatCannotBeOpenedIsToldAndTheFileStaysOpen)
{
    MakeObjects();
    THostMainWindow window(File());
    window.show();
    QAction* open = window.findChild<QAction*>("OpenServerDatabase");
    ASSERT_TRUE(open);
    const QString caption = window.windowTitle();
    const int topItems = window.findChild<QTreeWidget*>("ProjectTree")->topLevelItemCount();
    const struct
    {
        const char* Address;
        const char* Message;
    } cases[] = {
        // The password never reaches a connection, nor the message.
        {"postgresql://mapper:s3cret@db.example/orbis", "Пароль в адресе базы данных не допускается"},
        {"orbis.sqlite", "Адрес базы данных на сервере начинается с postgresql://"},
    };
    for (const auto& c : cases)
    {
        const QString message = test::OpenServerAddress(*open, QString::fromUtf8(c.Address));
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.Message))) << message.toStdString();
        EXPECT_FALSE(message.contains("s3cret")) << message.toStdString();
        EXPECT_EQ(window.windowTitle(), caption) << c.Address;
        EXPECT_EQ(window.findChild<QTreeWidget*>("ProjectTree")->topLevelItemCount(), topItems) << c.Address;
    }
}

} // namespace
} // namespace orbis
