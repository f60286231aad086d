/*
 * Runs the interactive map widget. The view keeps its viewport, style colours, territory and
 * highlight on the GUI thread, and hands each change to the render worker as a numbered
 * TRenderRequest. Pictures come back through queued signals into OnRendered. Until a new picture
 * arrives, the paint event stretches the last one over the current view, so pans and zooms show at
 * once. Mouse, wheel and keys all end in SetViewport or ZoomToWorld, which store the view and ask
 * for a picture. Without a database, RequestPicture asks for nothing.
 */
#include "host/gui/MapView.h"

#include "host/gui/MapRenderWorker.h"
#include "host/storage/MapDatabase.h"
#include "host/storage/SpatialIndex.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <cstring>

namespace orbis
{

namespace
{

// Click tolerance in pixels, turned into map units at the current scale: at 2 units per pixel a
// click finds objects within 8 units.
constexpr double IdentifyTolerancePx = 4;
// A press that moves less than this many pixels from where it started counts as a click, not a
// drag.
constexpr double ClickSlopPx = 4;
// Scale factor per wheel notch. One notch forward divides UnitsPerPixel by 1.25; two notches back
// multiply it by 1.5625.
constexpr double WheelStep = 1.25;

// Exact comparison of all three fields, so any pan, zoom or resize makes a stored picture's
// viewport differ from the current one.
bool SameViewport(const TMapViewport& a, const TMapViewport& b)
{
    return a.Center == b.Center && a.UnitsPerPixel == b.UnitsPerPixel && a.Size == b.Size;
}

/// 1, 2 or 5 times a power of ten, the largest not above aValue.
double NiceLength(double aValue)
{
    // Example: 350 gives power 100. 500 is too large and 200 fits, so 200 is returned; 1234 gives
    // 1000.
    const double power = std::pow(10.0, std::floor(std::log10(aValue)));
    for (const double step : {5.0, 2.0, 1.0})
        if (step * power <= aValue)
            return step * power;
    return power;
}

QString FormatLength(double aValue)
{
    return QString::number(aValue, 'g', 12);
}

} // namespace

TMapView::TMapView(QWidget* aParent) : QWidget(aParent), FWorker(new TMapRenderWorker(this))
{
    setObjectName("MapView");
    setMinimumSize(200, 150);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The paint event fills the whole widget white before drawing, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Queued connections run these handlers on the view's thread even when the worker emits from
    // another thread.
    connect(FWorker, &TMapRenderWorker::Rendered, this, &TMapView::OnRendered, Qt::QueuedConnection);
    connect(
        FWorker, &TMapRenderWorker::Failed, this,
        [this](const QString& aMessage)
        {
            FError = aMessage;
            update();
        },
        Qt::QueuedConnection);
    // Once the worker reports the spatial index built, the current view is asked for again.
    connect(FWorker, &TMapRenderWorker::Indexed, this, [this] { RequestPicture(); }, Qt::QueuedConnection);
}

TMapView::~TMapView() = default;

void TMapView::SetDatabase(TMapDatabase* aDb)
{
    // A database opened after another may lie at the same address: the file tells them apart.
    const std::string file = aDb ? aDb->FileName() : std::string();
    // Reload runs in either case. Only a different database or file drops the view, highlight and
    // old picture, so that Reload then fits all data.
    const bool changed = aDb != FDb || file != FFileName;
    FDb = aDb;
    FFileName = file;
    if (changed)
    {
        FWorker->SetFile(file);
        FHasView = false;
        FHighlight = 0;
        FImage = {};
    }
    Reload();
}

void TMapView::SetIndexingAllowed(bool anAllowed)
{
    FWorker->SetIndexingAllowed(anAllowed);
}

QColor TMapView::ColorOfStyle(std::int64_t aStyle) const
{
    const auto it = FStyleColors.find(aStyle);
    return it == FStyleColors.end() ? QColor(Qt::black) : it->second;
}

void TMapView::Reload()
{
    // Everything derived from the database is cleared first, so a failed read leaves an empty
    // state and the error text rather than stale values.
    ++FReloadCount;
    FStyleColors.clear();
    FTerritory = {};
    FObjectCount = 0;
    FError.clear();
    if (FDb)
    {
        try
        {
            TSqlConnection& sql = FDb->Connection();
            int index = 0;
            for (const TStyleRecord& style : FDb->Styles())
                FStyleColors[style.Number] = StyleColor(index++);
            // A territory with any non-finite corner is ignored, and FTerritory stays null.
            if (const TAreaRecord* area = FDb->FindArea(FDb->Project().Area))
                if (std::isfinite(area->X1) && std::isfinite(area->Y1) && std::isfinite(area->X2) &&
                    std::isfinite(area->Y2))
                    FTerritory = QRectF(QPointF(area->X1, area->Y1), QPointF(area->X2, area->Y2)).normalized();
            TSqlStatement& count = sql.Prepare("SELECT count(*) FROM orbis_objects");
            if (count.Step())
                FObjectCount = count.Int64(0);
            // Prepare hands back a statement held by the connection, so it is reset after use to
            // be run again later.
            count.Reset();
            // Only the first load fits all data. FFitOnResize is set again after ZoomToAll because
            // SetViewport clears it, so later resizes keep refitting until the user moves the map.
            if (!FHasView)
            {
                ZoomToAll();
                FFitOnResize = true;
            }
        }
        catch (const std::exception& e)
        {
            // Any exception from reading becomes the text shown in the middle of the view.
            FError = QString::fromUtf8(e.what());
        }
    }
    RequestPicture();
    update();
}

void TMapView::RequestPicture()
{
    // Before the widget has a size or a view has been fitted, the viewport is invalid and nothing
    // is requested.
    if (!FDb || !FViewport.IsValid())
        return;
    TRenderRequest request;
    request.Viewport = FViewport;
    request.StyleColors = FStyleColors;
    request.Territory = FTerritory;
    request.Highlight = FHighlight;
    // Each request gets a higher version, so a picture can be matched to the request it answers.
    request.Version = ++FRequestVersion;
    FWorker->Request(request);
}

void TMapView::OnRendered(const QImage& anImage, const TRenderRequest& aRequest, double aMilliseconds)
{
    // Every arriving picture is kept. PictureIsCurrent decides whether it answers the newest
    // request.
    FImage = anImage;
    FImageViewport = aRequest.Viewport;
    FImageVersion = aRequest.Version;
    FLastRenderMs = aMilliseconds;
    ++FPictureCount;
    update();
}

bool TMapView::PictureIsCurrent() const
{
    // True only when a picture exists, was drawn for exactly this viewport and for the newest
    // request, and the worker reports Idle.
    return !FImage.isNull() && SameViewport(FImageViewport, FViewport) && FImageVersion == FRequestVersion &&
           FWorker->Idle();
}

void TMapView::SetViewport(const QPointF& aCenter, double anUnitsPerPixel)
{
    // Written as !(x > 0) so that NaN is rejected too. Bad input leaves the view unchanged and
    // emits nothing.
    if (!(anUnitsPerPixel > 0) || !std::isfinite(anUnitsPerPixel) || !std::isfinite(aCenter.x()) ||
        !std::isfinite(aCenter.y()))
        return;
    FFitOnResize = false;
    FViewport.Center = aCenter;
    FViewport.UnitsPerPixel = anUnitsPerPixel;
    FViewport.Size = size();
    FHasView = true;
    RequestPicture();
    update();
    emit ViewChanged();
}

void TMapView::ZoomToWorld(const QRectF& aWorld)
{
    // Fit leaves its default margin of 12 pixels on every side.
    const TMapViewport fitted = TMapViewport::Fit(aWorld, size());
    SetViewport(fitted.Center, fitted.UnitsPerPixel);
}

std::optional<QRectF> TMapView::AllDataExtent() const
{
    double x1, y1, x2, y2;
    // An empty filter takes every indexed part; a false return means no part was found.
    if (FDb && SpatialIndex::Extent(FDb->Connection(), {}, x1, y1, x2, y2))
        return QRectF(QPointF(x1, y1), QPointF(x2, y2));
    return std::nullopt;
}

void TMapView::ZoomToAll()
{
    const std::optional<QRectF> extent = AllDataExtent();
    // Data and territory are combined. With neither, the unit square at the origin is shown, so
    // the viewport is still valid.
    if (extent && !FTerritory.isNull())
        ZoomToWorld(extent->united(FTerritory));
    else if (extent)
        ZoomToWorld(*extent);
    else if (!FTerritory.isNull())
        ZoomToWorld(FTerritory);
    else
        ZoomToWorld(QRectF(0, 0, 1, 1));
}

void TMapView::ZoomToTerritory()
{
    if (!FTerritory.isNull())
        ZoomToWorld(FTerritory);
}

bool TMapView::ZoomToStyles(const std::set<std::int64_t>& aStyles)
{
    double x1, y1, x2, y2;
    if (!FDb || !SpatialIndex::Extent(
                    FDb->Connection(), [&](const TIndexedPart& aPart) { return aStyles.contains(aPart.Style); }, x1, y1,
                    x2, y2))
        return false;
    ZoomToWorld(QRectF(QPointF(x1, y1), QPointF(x2, y2)));
    return true;
}

bool TMapView::ZoomToPartsAfter(std::int64_t aAfterPart)
{
    double x1, y1, x2, y2;
    if (!FDb || !SpatialIndex::Extent(
                    FDb->Connection(), [&](const TIndexedPart& aPart) { return aPart.Id > aAfterPart; }, x1, y1, x2, y2))
        return false;
    ZoomToWorld(QRectF(QPointF(x1, y1), QPointF(x2, y2)));
    return true;
}

bool TMapView::ZoomToObject(std::int64_t anObject)
{
    // The highlight is set here, so the next picture shows it even if the object has no parts (see
    // the false branch below).
    FHighlight = anObject;
    return ZoomToObjectRanges({{anObject, anObject}});
}

bool TMapView::ZoomToObjectRanges(const std::vector<std::pair<std::int64_t, std::int64_t>>& aRanges)
{
    if (!FDb)
        return false;
    // Boxes come from each part's stored coordinates, not from the spatial index.
    TSqlStatement& parts = FDb->Connection().Prepare("SELECT coords FROM orbis_parts WHERE object BETWEEN ?1 AND ?2");
    double xMin = INFINITY, yMin = INFINITY, xMax = -INFINITY, yMax = -INFINITY;
    for (const auto& [first, last] : aRanges)
    {
        parts.Reset();
        parts.BindInt64(1, first).BindInt64(2, last);
        while (parts.Step())
        {
            double x1, y1, x2, y2;
            if (SpatialIndex::BoxOfCoords(parts.Blob(0), x1, y1, x2, y2))
            {
                xMin = std::min(xMin, x1);
                yMin = std::min(yMin, y1);
                xMax = std::max(xMax, x2);
                yMax = std::max(yMax, y2);
            }
        }
    }
    parts.Reset();
    // The bounds are still at the infinities when no part gave a box. The highlight may have
    // changed, so a picture is still asked for.
    if (!(xMin <= xMax))
    {
        RequestPicture();
        return false;
    }
    QRectF world(QPointF(xMin, yMin), QPointF(xMax, yMax));
    // A point or a small object is shown with some room around it, not filling the window.
    const double room = std::max({world.width(), world.height(), FViewport.UnitsPerPixel * 40});
    world.adjust(-room / 2, -room / 2, room / 2, room / 2);
    ZoomToWorld(world);
    return true;
}

std::optional<TIdentifyHit> TMapView::IdentifyAtScreen(const QPointF& aPosition)
{
    std::optional<TIdentifyHit> hit;
    if (FDb && FViewport.IsValid())
    {
        const QPointF world = FViewport.ToWorld(aPosition);
        try
        {
            hit = IdentifyAt(FDb->Connection(), world.x(), world.y(), IdentifyTolerancePx * FViewport.UnitsPerPixel);
        }
        catch (const std::exception& e)
        {
            FError = QString::fromUtf8(e.what());
        }
    }
    // A miss or a failed lookup clears the highlight, and the signal fires with an empty hit as
    // well.
    SetHighlighted(hit ? hit->Object : 0);
    emit ObjectSelected(hit);
    return hit;
}

void TMapView::SetHighlighted(std::int64_t anObject)
{
    // Selecting the highlighted object again sends no new request.
    if (anObject == FHighlight)
        return;
    FHighlight = anObject;
    RequestPicture();
}

void TMapView::paintEvent(QPaintEvent*)
{
    QElapsedTimer timer;
    timer.start();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!FImage.isNull() && FImageViewport.IsValid() && FViewport.IsValid())
    {
        // The picture of an earlier view, moved and scaled to this one until the new one comes.
        const QRectF world = FImageViewport.WorldRect();
        // The world's bottom is its larger y, which is the upper screen edge, so target runs from
        // the on-screen top left to the bottom right.
        const QRectF target(FViewport.ToScreen(world.left(), world.bottom()),
                            FViewport.ToScreen(world.right(), world.top()));
        // An unchanged viewport is drawn pixel for pixel, without scaling.
        if (SameViewport(FImageViewport, FViewport))
            painter.drawImage(QPointF(0, 0), FImage);
        else
            painter.drawImage(target, FImage);
    }
    // With a database but no objects the gray text says so; an error message takes its place.
    if (!FError.isEmpty() || (FDb && FObjectCount == 0))
    {
        painter.setPen(Qt::gray);
        painter.drawText(rect(), Qt::AlignCenter, FError.isEmpty() ? QString::fromUtf8("Нет объектов") : FError);
    }
    // The rubber band shows only after a Shift-press has moved past the click slop.
    if (FPressed && FRubberBand && FMoved)
    {
        painter.setPen(QPen(QColor(0x27, 0x60, 0xA8), 1, Qt::DashLine));
        painter.setBrush(QColor(0x27, 0x60, 0xA8, 40));
        painter.drawRect(QRectF(FPressPos, FLastPos).normalized());
    }
    DrawLegend(painter);
    DrawScaleBar(painter);
    painter.setPen(Qt::darkGray);
    painter.drawText(rect().adjusted(0, 0, -8, -4), Qt::AlignRight | Qt::AlignBottom,
                     QString::fromUtf8("Объектов: %1").arg(FObjectCount));
    FLastPaintMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void TMapView::DrawLegend(QPainter& aPainter) const
{
    if (!FDb || FObjectCount == 0)
        return;
    // Rows stack downward from 8 pixels. Each is a translucent white box with a 14-pixel colour
    // swatch and the style name; a style unknown since the last Reload gets black.
    int y = 8;
    const QFontMetrics metrics(font());
    for (const TStyleRecord& style : FDb->Styles())
    {
        const QString text = QString::fromStdString(style.Name);
        const QRect box(8, y, metrics.horizontalAdvance(text) + 30, metrics.height() + 4);
        aPainter.setPen(Qt::NoPen);
        aPainter.setBrush(QColor(255, 255, 255, 220));
        aPainter.drawRect(box);
        aPainter.setBrush(ColorOfStyle(style.Number));
        aPainter.drawRect(QRect(box.left() + 4, box.top() + 4, 14, box.height() - 8));
        aPainter.setPen(Qt::black);
        aPainter.drawText(box.adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        y += box.height() + 2;
    }
}

void TMapView::DrawScaleBar(QPainter& aPainter) const
{
    if (!FViewport.IsValid())
        return;
    // The bar aims at about 120 pixels. At 2.5 units per pixel, 300 rounds down to 200, which is
    // drawn 80 pixels long.
    const double length = NiceLength(FViewport.UnitsPerPixel * 120);
    const double pixels = length / FViewport.UnitsPerPixel;
    const QPointF start(12, height() - 14);
    const QPointF end = start + QPointF(pixels, 0);
    aPainter.setRenderHint(QPainter::Antialiasing, false);
    aPainter.setPen(QPen(Qt::black, 2));
    aPainter.drawLine(start, end);
    aPainter.drawLine(start, start - QPointF(0, 6));
    aPainter.drawLine(end, end - QPointF(0, 6));
    aPainter.drawText(QRectF(start.x(), start.y() - 22, pixels, 16), Qt::AlignCenter, FormatLength(length));
}

void TMapView::resizeEvent(QResizeEvent*)
{
    // While the view still shows everything it refits to the new size; with no database only the
    // size is stored.
    if (!FHasView || FFitOnResize)
    {
        FViewport.Size = size();
        if (FDb)
        {
            ZoomToAll();
            // Set again because ZoomToAll goes through SetViewport, which clears it.
            FFitOnResize = true;
        }
        return;
    }
    // A view the user moved keeps its centre and scale, so a larger window shows more map around
    // the same centre.
    SetViewport(FViewport.Center, FViewport.UnitsPerPixel);
}

void TMapView::wheelEvent(QWheelEvent* anEvent)
{
    const double steps = anEvent->angleDelta().y() / 120.0;
    if (steps == 0 || !FViewport.IsValid())
        return;
    const TMapViewport zoomed = FViewport.ZoomedAt(anEvent->position(), std::pow(WheelStep, steps));
    SetViewport(zoomed.Center, zoomed.UnitsPerPixel);
    anEvent->accept();
}

void TMapView::mousePressEvent(QMouseEvent* anEvent)
{
    if (anEvent->button() != Qt::LeftButton)
        return;
    FPressed = true;
    FMoved = false;
    // Shift at press time decides between panning and the zoom rectangle for the whole drag.
    FRubberBand = anEvent->modifiers() & Qt::ShiftModifier;
    FPressPos = FLastPos = anEvent->position();
}

void TMapView::mouseMoveEvent(QMouseEvent* anEvent)
{
    const QPointF position = anEvent->position();
    if (FViewport.IsValid())
        emit CursorMoved(FViewport.ToWorld(position));
    if (!FPressed)
        return;
    // Nothing happens until the press leaves the click slop, so a shaky click stays a click.
    if (!FMoved && QLineF(FPressPos, position).length() < ClickSlopPx)
        return;
    FMoved = true;
    if (!FRubberBand)
    {
        // The picture follows the hand at once; a new one is drawn when the hand stops.
        const QPointF delta = position - FLastPos;
        // Screen y grows downward and map y upward, hence the sign flip. Dragging 10 pixels right
        // at 2 units per pixel moves the centre 20 units toward smaller x, so the map follows the
        // cursor. No picture is requested here; paintEvent shifts the old one.
        FViewport.Center -= QPointF(delta.x() * FViewport.UnitsPerPixel, -delta.y() * FViewport.UnitsPerPixel);
    }
    FLastPos = position;
    update();
}

void TMapView::mouseReleaseEvent(QMouseEvent* anEvent)
{
    if (anEvent->button() != Qt::LeftButton || !FPressed)
        return;
    FPressed = false;
    if (!FMoved)
        IdentifyAtScreen(anEvent->position());
    else if (FRubberBand)
    {
        const QRectF box = QRectF(FPressPos, anEvent->position()).normalized();
        // A box narrower or lower than 2 pixels is ignored.
        if (box.width() >= 2 && box.height() >= 2)
        {
            // The screen top maps to the larger y, hence the normalization.
            const QPointF a = FViewport.ToWorld(box.topLeft()), b = FViewport.ToWorld(box.bottomRight());
            ZoomToWorld(QRectF(a, b).normalized());
        }
    }
    else
        SetViewport(FViewport.Center, FViewport.UnitsPerPixel);
    FRubberBand = false;
    update();
}

void TMapView::keyPressEvent(QKeyEvent* anEvent)
{
    if (!FViewport.IsValid())
        return QWidget::keyPressEvent(anEvent);
    // Arrow keys move a quarter of the window: 800 pixels at 0.5 units per pixel gives a 100-unit
    // step.
    const double stepX = FViewport.Size.width() * FViewport.UnitsPerPixel / 4;
    const double stepY = FViewport.Size.height() * FViewport.UnitsPerPixel / 4;
    const QPointF middle(width() / 2.0, height() / 2.0);
    switch (anEvent->key())
    {
    case Qt::Key_Left:
        SetViewport(FViewport.Center - QPointF(stepX, 0), FViewport.UnitsPerPixel);
        break;
    case Qt::Key_Right:
        SetViewport(FViewport.Center + QPointF(stepX, 0), FViewport.UnitsPerPixel);
        break;
    case Qt::Key_Up:
        SetViewport(FViewport.Center + QPointF(0, stepY), FViewport.UnitsPerPixel);
        break;
    case Qt::Key_Down:
        SetViewport(FViewport.Center - QPointF(0, stepY), FViewport.UnitsPerPixel);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Zooming about the middle keeps the centre, while the scale halves or doubles.
        SetViewport(FViewport.ZoomedAt(middle, 2).Center, FViewport.UnitsPerPixel / 2);
        break;
    case Qt::Key_Minus:
        SetViewport(FViewport.ZoomedAt(middle, 0.5).Center, FViewport.UnitsPerPixel * 2);
        break;
    case Qt::Key_Home:
        ZoomToAll();
        break;
    default:
        QWidget::keyPressEvent(anEvent);
    }
}

} // namespace orbis
