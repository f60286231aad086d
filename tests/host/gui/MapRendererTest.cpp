#include "host/gui/MapRenderer.h"

#include "HostTestSupport.h"
#include "MapFixture.h"
#include "host/storage/SpatialIndex.h"

#include <QImage>
#include <QProcess>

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

/// The colour a polygon's fill gives over white.
QColor FillOverWhite(const QColor& aColor)
{
    auto blend = [](int aChannel) { return aChannel + (255 - aChannel) * (255 - 70) / 255; };
    return QColor(blend(aColor.red()), blend(aColor.green()), blend(aColor.blue()));
}

::testing::AssertionResult Near(const QColor& anActual, const QColor& anExpected)
{
    const int difference = std::max({std::abs(anActual.red() - anExpected.red()),
                                      std::abs(anActual.green() - anExpected.green()),
                                      std::abs(anActual.blue() - anExpected.blue())});
    if (difference <= 6)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << anActual.name().toStdString() << " instead of "
                                         << anExpected.name().toStdString();
}

/// A point, a line, a polygon with a hole and a polygon far smaller than a pixel, one style each
/// (the tiny one shares the polygon's).
class MapRendererTest : public ::testing::Test
{
protected:
    MapRendererTest() : Db(TMapDatabase::Open(Dir.File("map.sqlite"), TOpenMode::omCreateIfMissing))
    {
        AddFixtureObject(*Db, 0, {{false, {10, 10}}});
        AddFixtureObject(*Db, 1, {{false, {20, 0, 20, 20}}});
        AddFixtureObject(*Db, 2, {{true, Square(30, 0, 40, 10)}, {true, Square(33, 3, 37, 7)}});
        AddFixtureObject(*Db, 2, {{true, Square(5, 14.99, 5.01, 15)}});
        Db->CommitChanges();
        Colors = StyleColorsOf(Db->Sql());
    }

    QColor Color(std::size_t aStyle) const { return Colors.at(Db->Styles()[aStyle].Number); }

    QImage Render(const TMapViewport& aViewport)
    {
        TRenderRequest request;
        request.Viewport = aViewport;
        request.StyleColors = Colors;
        return RenderMap(Db->Sql(), request);
    }

    test::TTempDir Dir;
    std::unique_ptr<TMapDatabase> Db;
    std::map<std::int64_t, QColor> Colors;
};

TEST_F(MapRendererTest, ObjectsLandOnTheirPixelsAtTwoZooms)
{
    const QColor white(Qt::white);
    const TMapViewport whole{{20, 10}, 0.2, {200, 100}};   // (0, 0)-(40, 20)
    const TMapViewport closer{{35, 5}, 0.05, {200, 100}};  // (30, 2.5)-(40, 7.5)
    const struct
    {
        const TMapViewport* Viewport;
        int X, Y;
        QColor Expected;
        const char* What;
    } cases[] = {
        {&whole, 50, 50, Color(0), "the point (10, 10)"},
        {&whole, 52, 50, Color(0), "the point's disc"},
        {&whole, 56, 50, white, "beside the point"},
        {&whole, 99, 25, Color(1), "the line x = 20"},
        {&whole, 105, 25, white, "beside the line"},
        {&whole, 155, 95, FillOverWhite(Color(2)), "inside the polygon (31, 1)"},
        {&whole, 175, 75, white, "inside its hole (35, 5)"},
        {&whole, 25, 25, Color(2), "the sub-pixel polygon as one pixel"},
        {&whole, 27, 25, white, "and nothing around it"},
        {&closer, 100, 50, white, "the hole's middle, zoomed in"},
        {&closer, 50, 50, FillOverWhite(Color(2)), "between the outer ring and the hole (32.5, 5)"},
        {&closer, 150, 50, FillOverWhite(Color(2)), "right of the hole (37.5, 5)"},
    };
    for (const bool indexed : {false, true})
    {
        if (indexed)
            SpatialIndex::Update(Db->Sql());
        const QImage wholeImage = Render(whole), closerImage = Render(closer);
        ASSERT_EQ(wholeImage.size(), QSize(200, 100));
        for (const auto& c : cases)
        {
            const QImage& image = c.Viewport == &whole ? wholeImage : closerImage;
            EXPECT_TRUE(Near(image.pixelColor(c.X, c.Y), c.Expected))
                << c.What << " at " << c.X << "," << c.Y << (indexed ? " (indexed)" : "");
        }
    }
}

TEST_F(MapRendererTest, StyleFilterHighlightAndCancel)
{
    const TMapViewport whole{{20, 10}, 0.2, {200, 100}};
    TRenderRequest request;
    request.Viewport = whole;
    request.StyleColors = Colors;
    request.Styles = {Db->Styles()[1].Number};
    const QImage lineOnly = RenderMap(Db->Sql(), request);
    EXPECT_TRUE(Near(lineOnly.pixelColor(99, 25), Color(1)));
    EXPECT_TRUE(Near(lineOnly.pixelColor(50, 50), Qt::white)) << "the point's style is not drawn";
    EXPECT_TRUE(Near(lineOnly.pixelColor(155, 95), Qt::white));

    request.Styles.clear();
    request.Highlight = 1 + Db->Styles().back().Number; // not an object: nothing is highlighted
    EXPECT_FALSE(RenderMap(Db->Sql(), request).isNull());
    EXPECT_TRUE(RenderMap(Db->Sql(), request, [] { return true; }).isNull()) << "a cancelled picture is dropped";
}

TEST_F(MapRendererTest, RenderCommandWritesThePictureOfABox)
{
    Db.reset();
    const QString out = QString::fromStdString(Dir.File("map.png"));
    QProcess process;
    process.start(ORBIS_EXE, {"render", "--db", QString::fromStdString(Dir.File("map.sqlite")), "--out", out,
                              "--size", "200x100", "--bbox", "0", "0", "40", "20"});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QImage image(out);
    ASSERT_EQ(image.size(), QSize(200, 100));
    Db = TMapDatabase::Open(Dir.File("map.sqlite"), TOpenMode::omExisting);
    EXPECT_TRUE(Near(image.pixelColor(50, 50), Color(0)));
    EXPECT_TRUE(Near(image.pixelColor(175, 75), Qt::white));
    EXPECT_EQ(SpatialIndex::PendingParts(Db->Sql()), 0) << "the index was built on first need";

    const struct
    {
        QStringList Args;
        int Status;
    } wrong[] = {
        {{"render", "--db", QString::fromStdString(Dir.File("map.sqlite"))}, 2},
        {{"render", "--db", QString::fromStdString(Dir.File("map.sqlite")), "--out", out, "--size", "0x5"}, 2},
        {{"render", "--db", QString::fromStdString(Dir.File("map.sqlite")), "--out", out, "--bbox", "1", "1", "1", "x"}, 2},
        {{"render", "--db", QString::fromStdString(Dir.File("none.sqlite")), "--out", out}, 1},
        {{"render", "--db", QString::fromStdString(Dir.File("map.sqlite")), "--out", out, "--style", "Нет такого"}, 1},
    };
    for (const auto& c : wrong)
    {
        process.start(ORBIS_EXE, c.Args);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), c.Status) << c.Args.join(' ').toStdString();
    }
}

} // namespace
} // namespace orbis
