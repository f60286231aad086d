/*
 * Turns a render request into an image inside one read transaction. TRenderer queries the spatial
 * index over the view plus a margin. Sub-pixel parts and tiny boxes go straight into pixels, while
 * larger polygons, lines and points are collected by part id. The collected parts are sorted by id
 * and drawn with QPainter: polygons per shape with odd-even fill, then lines, then the point
 * layer, then the highlighted object. Cancellation is polled during the work and makes Run return
 * a null image. The free functions give styles their palette colours and read the project
 * territory.
 */
#include "host/gui/MapRenderer.h"

#include "host/storage/SpatialIndex.h"
#include "host/storage/SqliteDatabase.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace orbis
{

namespace
{

// Cancelled consults the callback once per this many checks, keeping the per-part cost small;
// CancelledNow asks every time.
constexpr int CancelCheckEvery = 4096;
// More polygons and lines than this in view are drawn without antialiasing: at that density the
// smoothing cannot be seen and costs most of the time.
constexpr std::size_t AntialiasLimit = 20000;
// The query grows by this radius plus a pixel, so a point just outside the view whose disc reaches
// into it is still found.
constexpr double PointRadiusPx = 2.5;
// A line or polygon whose box is smaller than this on screen is drawn as the pixels of its box,
// without reading its vertices: at that size its outline covers them all anyway.
constexpr double TinyPx = 3;

// A point's disc, 5 by 5 pixels without its corners.
constexpr int Disc[5][5] = {{0, 1, 1, 1, 0}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {0, 1, 1, 1, 0}};

class TPixelWriter
{
public:
    // Writes through the raw bits, which needs 32-bit pixels, as the ARGB32 images made in Run
    // have.
    explicit TPixelWriter(QImage& anImage)
        : FBits(anImage.bits()), FStride(anImage.bytesPerLine()), FWidth(anImage.width()), FHeight(anImage.height())
    {
    }

    void Set(int aX, int aY, QRgb aColor)
    {
        if (aX < 0 || aY < 0 || aX >= FWidth || aY >= FHeight)
            return;
        // Rows are addressed by bytesPerLine, which may be larger than width times four.
        reinterpret_cast<QRgb*>(FBits + static_cast<std::ptrdiff_t>(aY) * FStride)[aX] = aColor;
    }

    void SetBox(const QPointF& aTopLeft, const QPointF& aBottomRight, QRgb aColor)
    {
        // floor rather than truncation: -0.5 lands on pixel -1 and is clipped instead of being
        // drawn at 0.
        const int x1 = static_cast<int>(std::floor(aTopLeft.x())), x2 = static_cast<int>(std::floor(aBottomRight.x()));
        const int y1 = static_cast<int>(std::floor(aTopLeft.y())), y2 = static_cast<int>(std::floor(aBottomRight.y()));
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                Set(x, y, aColor);
    }

    void SetDisc(const QPointF& aCenter, QRgb aColor)
    {
        // Offset -2 centres the disc on the pixel holding the point: a centre at (10.3, 7.8)
        // covers columns 8 to 12 and rows 5 to 9.
        const int x = static_cast<int>(std::floor(aCenter.x())) - 2, y = static_cast<int>(std::floor(aCenter.y())) - 2;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 5; ++column)
                if (Disc[row][column])
                    Set(x + column, y + row, aColor);
    }

private:
    uchar* FBits;
    qsizetype FStride;
    int FWidth, FHeight;
};

/// A part's finite vertices on screen, leaving out a vertex less than half a pixel from the one
/// kept before it (the last one always stays): a polygon a few pixels wide keeps a few vertices.
QPolygonF ScreenPolygon(const TMapViewport& aViewport, std::span<const std::uint8_t> aCoords)
{
    QPolygonF result;
    // Trailing bytes short of a full pair are ignored.
    const std::size_t count = aCoords.size() / (2 * sizeof(double));
    result.reserve(static_cast<qsizetype>(std::min<std::size_t>(count, 1024)));
    for (std::size_t i = 0; i < count; ++i)
    {
        double xy[2];
        std::memcpy(xy, aCoords.data() + i * 2 * sizeof(double), sizeof xy);
        if (!std::isfinite(xy[0]) || !std::isfinite(xy[1]))
            continue;
        const QPointF point = aViewport.ToScreen(xy[0], xy[1]);
        // With screen points (0,0), (0.3,0.2) and (5,5), the middle one is dropped; a
        // near-duplicate last vertex is still kept.
        if (!result.isEmpty() && i + 1 < count && std::abs(point.x() - result.last().x()) < 0.5 &&
            std::abs(point.y() - result.last().y()) < 0.5)
            continue;
        result << point;
    }
    return result;
}

/// One read transaction for the whole picture: one snapshot, and one lock instead of one per
/// statement. A connection already in a transaction (the host's own) is left as it is.
class TReadTransaction
{
public:
    // FOwn is decided once, so the destructor only ends a transaction this object began.
    explicit TReadTransaction(TSqlConnection& aDb) : FDb(aDb), FOwn(!aDb.InTransaction())
    {
        if (FOwn)
            FDb.Exec("BEGIN");
    }
    ~TReadTransaction()
    {
        // Rolled back, since the transaction only read.
        if (FOwn && FDb.InTransaction())
            FDb.Rollback();
    }
    TReadTransaction(const TReadTransaction&) = delete;
    TReadTransaction& operator=(const TReadTransaction&) = delete;

private:
    TSqlConnection& FDb;
    bool FOwn;
};

struct TBigPart
{
    std::int64_t Id;
    std::int64_t Style;
    double SidePx; ///< the longer side of its box on screen
};

// Below this size on screen a polygon is drawn with a hairline and no smoothing: a wide pen's
// joins cost most of the time and cannot be seen there.
constexpr double SmallPolygonPx = 6;

class TRenderer
{
public:
    TRenderer(TSqlConnection& aDb, const TRenderRequest& aRequest, const std::function<bool()>& aCancelled)
        : FDb(aDb), FRequest(aRequest), FViewport(aRequest.Viewport), FCancelled(aCancelled)
    {
    }

    QImage Run()
    {
        QImage image(FViewport.Size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        if (!FRequest.Territory.isNull())
        {
            QPainter painter(&image);
            painter.setPen(QPen(QColor(0x99, 0x99, 0x99), 1, Qt::DashLine));
            painter.setBrush(QColor(0xF4, 0xF7, 0xFA));
            painter.drawRect(QRectF(FViewport.ToScreen(FRequest.Territory.left(), FRequest.Territory.bottom()),
                                    FViewport.ToScreen(FRequest.Territory.right(), FRequest.Territory.top())));
        }
        // Point discs go to a separate transparent layer, drawn over the image after polygons and
        // lines, so points stay on top.
        QImage points(FViewport.Size, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull() || points.isNull())
            return {}; // the pictures could not be allocated
        points.fill(Qt::transparent);
        if (CancelledNow() || !Collect(image, points) || CancelledNow())
            return {};
        QPainter painter(&image);
        // 15000 polygons plus 6000 lines make 21000, above the limit, so antialiasing is off.
        painter.setRenderHint(QPainter::Antialiasing, FPolygons.size() + FLines.size() <= AntialiasLimit);
        if (!DrawPolygons(painter) || !DrawLines(painter))
            return {};
        painter.drawImage(0, 0, points);
        if (FRequest.Highlight)
            DrawHighlight(painter);
        return image;
    }

private:
    // The counter only advances when a callback exists; with one, every 4096th call asks it.
    bool Cancelled() { return FCancelled && ++FChecks % CancelCheckEvery == 0 && FCancelled(); }
    bool CancelledNow() { return FCancelled && FCancelled(); }

    QRgb ColorOf(std::int64_t aStyle) const
    {
        const auto it = FRequest.StyleColors.find(aStyle);
        // A style missing from StyleColors draws in black.
        return it == FRequest.StyleColors.end() ? qRgb(0, 0, 0) : it->second.rgb();
    }

    /// Reads what is in view: sub-pixel parts and points go straight into the pictures, the
    /// others are kept to be drawn with their vertices.
    bool Collect(QImage& aBase, QImage& aPoints)
    {
        TPixelWriter base(aBase), points(aPoints);
        const QRectF world = FViewport.WorldRect();
        const double margin = (PointRadiusPx + 1) * FViewport.UnitsPerPixel;
        const double pixel = FViewport.UnitsPerPixel;
        bool cancelled = false;
        SpatialIndex::Query(
            FDb, world.left() - margin, world.top() - margin, world.right() + margin, world.bottom() + margin,
            [&](const TIndexedPart& aPart)
            {
                if (Cancelled())
                {
                    cancelled = true;
                    return false;
                }
                // An empty Styles set shows every style.
                if (!FRequest.Styles.empty() && !FRequest.Styles.contains(aPart.Style))
                    return true;
                // Sub-pixel needs both sides under a pixel. A 30 by 2 unit box at 10 units per
                // pixel has sidePx 3, which is neither sub-pixel nor below TinyPx, so it is drawn
                // with its vertices.
                const bool subPixel = aPart.X2 - aPart.X1 < pixel && aPart.Y2 - aPart.Y1 < pixel;
                const double sidePx = std::max(aPart.X2 - aPart.X1, aPart.Y2 - aPart.Y1) / pixel;
                const QPointF center =
                    FViewport.ToScreen((aPart.X1 + aPart.X2) / 2, (aPart.Y1 + aPart.Y2) / 2);
                if (aPart.Kind == TPartKind::pkPoint)
                {
                    // Larger point parts are resolved after the query, to their first finite
                    // vertex on screen.
                    if (subPixel)
                        points.SetDisc(center, ColorOf(aPart.Style));
                    else
                        FPoints.push_back({aPart.Id, aPart.Style, sidePx});
                }
                else if (subPixel)
                    base.Set(static_cast<int>(std::floor(center.x())), static_cast<int>(std::floor(center.y())),
                             ColorOf(aPart.Style));
                else if (sidePx < TinyPx)
                    base.SetBox(FViewport.ToScreen(aPart.X1, aPart.Y2), FViewport.ToScreen(aPart.X2, aPart.Y1),
                                ColorOf(aPart.Style));
                else if (aPart.Kind == TPartKind::pkPolygon)
                    FPolygons.push_back({aPart.Id, aPart.Style, sidePx});
                else
                    FLines.push_back({aPart.Id, aPart.Style, sidePx});
                return true;
            });
        if (cancelled)
            return false;
        // The order things were created in is the order they are drawn in, whatever the index's order.
        for (auto* parts : {&FPolygons, &FLines, &FPoints})
            std::sort(parts->begin(), parts->end(), [](const TBigPart& a, const TBigPart& b) { return a.Id < b.Id; });
        for (const TBigPart& point : FPoints)
        {
            const QPolygonF vertices = ScreenPolygon(FViewport, Coords(point.Id));
            if (!vertices.isEmpty())
                points.SetDisc(vertices.first(), ColorOf(point.Style));
        }
        return true;
    }

    // Returns a view of FBlob, valid only until the next call, so callers must use it before
    // calling again.
    std::span<const std::uint8_t> Coords(std::int64_t aPart)
    {
        TSqlStatement& coords = FDb.Prepare("SELECT coords FROM orbis_parts WHERE rowid = ?1");
        coords.BindInt64(1, aPart);
        // Cleared first, so a missing row gives an empty span.
        FBlob.clear();
        if (coords.Step())
        {
            const auto blob = coords.Blob(0);
            // Copied out before the statement is reset, so the returned span does not depend on
            // the statement's row.
            FBlob.assign(blob.begin(), blob.end());
        }
        coords.Reset();
        return FBlob;
    }

    bool DrawPolygons(QPainter& aPainter)
    {
        // The rings of one shape are filled together (odd-even), so a hole shows what lies under
        // it. A shape's rings are written together, so they follow each other in rowid order.
        const bool antialias = aPainter.testRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        // Rings are grouped by (object, shape); flush does nothing while the path is still empty.
        std::pair<std::int64_t, std::int64_t> current(-1, -1);
        std::int64_t style = 0;
        double sidePx = 0;
        auto flush = [&]
        {
            if (path.isEmpty())
                return;
            const QColor color = QColor::fromRgb(ColorOf(style));
            QColor fill = color;
            // An alpha of 70 out of 255 lets what lies beneath show through the fill.
            fill.setAlpha(70);
            // The shape's size is its largest ring's screen side; under 6 px it gets a zero-width
            // cosmetic pen and no smoothing.
            const bool small = sidePx < SmallPolygonPx;
            aPainter.setRenderHint(QPainter::Antialiasing, antialias && !small);
            aPainter.setPen(small ? QPen(color, 0) : QPen(color, 1.5));
            aPainter.setBrush(fill);
            aPainter.drawPath(path);
            path.clear();
            sidePx = 0;
        };
        TSqlStatement& ring = FDb.Prepare("SELECT object, shape, coords FROM orbis_parts WHERE rowid = ?1");
        for (const TBigPart& part : FPolygons)
        {
            if (Cancelled())
                return false;
            // Reset before binding so the one prepared statement serves every ring.
            ring.Reset().BindInt64(1, part.Id);
            if (!ring.Step())
                continue;
            const std::pair<std::int64_t, std::int64_t> owner(ring.Int64(0), ring.Int64(1));
            if (owner != current)
            {
                flush();
                current = owner;
                style = part.Style;
            }
            sidePx = std::max(sidePx, part.SidePx);
            const QPolygonF screen = ScreenPolygon(FViewport, ring.Blob(2));
            // A ring that shrinks to one screen point adds nothing to the path.
            if (screen.size() > 1)
            {
                path.addPolygon(screen);
                path.closeSubpath();
            }
        }
        // Reset after the loop so the statement holds no pending row while painting continues.
        ring.Reset();
        flush();
        // Restores the request-wide hint that flush may have changed, before lines are drawn.
        aPainter.setRenderHint(QPainter::Antialiasing, antialias);
        return true;
    }

    bool DrawLines(QPainter& aPainter)
    {
        aPainter.setBrush(Qt::NoBrush);
        for (const TBigPart& line : FLines)
        {
            if (Cancelled())
                return false;
            aPainter.setPen(QPen(QColor::fromRgb(ColorOf(line.Style)), 2));
            aPainter.drawPolyline(ScreenPolygon(FViewport, Coords(line.Id)));
        }
        return true;
    }

    void DrawHighlight(QPainter& aPainter)
    {
        TSqlStatement& parts =
            FDb.Prepare("SELECT closed, coords FROM orbis_parts WHERE object = ?1 ORDER BY shape, idx");
        parts.BindInt64(1, FRequest.Highlight);
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        std::vector<QPointF> singles;
        while (parts.Step())
        {
            const QPolygonF screen = ScreenPolygon(FViewport, parts.Blob(1));
            // A part that shrinks to one point becomes a circle; closed parts close their subpath,
            // open ones stay as lines.
            if (screen.size() == 1)
                singles.push_back(screen.first());
            else if (parts.Int64(0) != 0)
            {
                path.addPolygon(screen);
                path.closeSubpath();
            }
            else
                path.addPolygon(screen);
        }
        parts.Reset();
        aPainter.setRenderHint(QPainter::Antialiasing);
        // Two passes: a 5.5 px translucent white halo, then a 2.5 px cyan stroke on top; the pen's
        // alpha picks the width.
        for (const QColor& pen : {QColor(255, 255, 255, 200), QColor(0, 200, 255)})
        {
            aPainter.setPen(QPen(pen, pen.alpha() == 255 ? 2.5 : 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            aPainter.setBrush(Qt::NoBrush);
            aPainter.drawPath(path);
            for (const QPointF& point : singles)
                aPainter.drawEllipse(point, 6, 6);
        }
    }

    TSqlConnection& FDb;
    const TRenderRequest& FRequest;
    const TMapViewport& FViewport;
    const std::function<bool()>& FCancelled;
    std::uint64_t FChecks = 0;
    std::vector<TBigPart> FPolygons, FLines, FPoints;
    std::vector<std::uint8_t> FBlob;
};

} // namespace

QColor StyleColor(int aStyleIndex)
{
    static const QColor colors[] = {QColor(0xC0, 0x39, 0x2B), QColor(0x27, 0x60, 0xA8),
                                    QColor(0x1E, 0x8C, 0x4E), QColor(0x8E, 0x44, 0xAD),
                                    QColor(0xD3, 0x84, 0x00), QColor(0x16, 0xA0, 0x85),
                                    QColor(0x7F, 0x8C, 0x8D), QColor(0xB0, 0x3A, 0x74)};
    // The index wraps around the eight colours (index 9 gets the second), and -1 converts to a
    // large size_t that picks the last one.
    return colors[static_cast<std::size_t>(aStyleIndex) % std::size(colors)];
}

std::map<std::int64_t, QColor> StyleColorsOf(TSqlConnection& aDb)
{
    std::map<std::int64_t, QColor> result;
    // Positions as the project lists its styles, so the tree's swatches match.
    TSqlStatement& styles = aDb.Prepare("SELECT num FROM orbis_styles ORDER BY ord, num");
    // The colour follows the style's position in the listing, not its number.
    int index = 0;
    while (styles.Step())
        result[styles.Int64(0)] = StyleColor(index++);
    styles.Reset();
    return result;
}

QRectF ProjectTerritory(TSqlConnection& aDb)
{
    // Finds the area whose number is stored as text under the key project_area.
    TSqlStatement& area = aDb.Prepare("SELECT a.x1, a.y1, a.x2, a.y2 FROM orbis_areas a JOIN orbis_meta m "
                                         "ON m.key = 'project_area' AND a.num = CAST(m.value AS INTEGER)");
    QRectF result;
    // A NULL or non-finite corner leaves the result null, so Run draws no territory.
    if (area.Step() && !area.IsNull(0) && !area.IsNull(1) && !area.IsNull(2) && !area.IsNull(3))
    {
        const double x1 = area.Double(0), y1 = area.Double(1), x2 = area.Double(2), y2 = area.Double(3);
        if (std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))
            result = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    }
    area.Reset();
    return result;
}

QImage RenderMap(TSqlConnection& aDb, const TRenderRequest& aRequest, const std::function<bool()>& aCancelled)
{
    // An invalid viewport returns a null image before any transaction begins.
    if (!aRequest.Viewport.IsValid())
        return {};
    // The transaction is declared first and outlives the renderer, so the whole picture reads one
    // snapshot.
    const TReadTransaction transaction(aDb);
    return TRenderer(aDb, aRequest, aCancelled).Run();
}

} // namespace orbis
