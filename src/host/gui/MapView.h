#pragma once

#include "host/storage/MapIdentify.h"
#include "host/gui/MapRenderer.h"
#include "host/gui/MapViewport.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orbis
{

class TMapDatabase;
class TMapRenderWorker;

/// The host's map window: the committed objects of the database, each style in its own colour,
/// over the project territory (dashed), north up. Pictures are drawn by a worker thread
/// (TMapRenderWorker); a repaint only places the latest picture, moved and scaled to the current
/// view until the new one arrives, so the window never waits for the database.
///
/// Navigation: the wheel zooms about the cursor, a drag pans, Shift with a drag zooms to the
/// rectangle, the arrow keys pan, + and - zoom, Home shows all objects. A click selects the object
/// under the cursor (see IdentifyAt) and highlights it. A scale bar sits at the bottom left.
class TMapView : public QWidget
{
    Q_OBJECT

public:
    explicit TMapView(QWidget* aParent = nullptr);
    ~TMapView() override;

    /// The database drawn, or null for none; not owned. A new database shows all its objects.
    void SetDatabase(TMapDatabase* aDb);
    /// Reads styles, territory and counts again and asks for a new picture.
    void Reload();
    /// Allows the worker to build the spatial index (not while an import writes the file).
    void SetIndexingAllowed(bool anAllowed);

    int ReloadCount() const { return FReloadCount; }
    std::int64_t ObjectCount() const { return FObjectCount; }
    /// The colour of the style at a position of the project's style list.
    static QColor StyleColor(int aStyleIndex) { return orbis::StyleColor(aStyleIndex); }
    /// The colour the view gives a style (by its number), black for an unknown style.
    QColor ColorOfStyle(std::int64_t aStyle) const;

    const TMapViewport& Viewport() const { return FViewport; }
    void SetViewport(const QPointF& aCenter, double anUnitsPerPixel);
    /// Shows a map rectangle whole.
    void ZoomToWorld(const QRectF& aWorld);
    void ZoomToAll();
    void ZoomToTerritory();
    /// Shows every object of the styles; false when they have none.
    bool ZoomToStyles(const std::set<std::int64_t>& aStyles);
    /// Shows the parts stored after part rowid aAfterPart (what an import added).
    bool ZoomToPartsAfter(std::int64_t aAfterPart);
    /// Shows an object and highlights it.
    bool ZoomToObject(std::int64_t anObject);
    /// Shows the objects whose numbers lie in the closed ranges (an import's objects).
    bool ZoomToObjectRanges(const std::vector<std::pair<std::int64_t, std::int64_t>>& aRanges);

    /// Selects the object under a point of the widget, as a click does; nothing clears it.
    std::optional<TIdentifyHit> IdentifyAtScreen(const QPointF& aPosition);
    std::int64_t Highlighted() const { return FHighlight; }
    void SetHighlighted(std::int64_t anObject);

    /// The latest picture and the viewport it was drawn for; null before the first.
    const QImage& Picture() const { return FImage; }
    const TMapViewport& PictureViewport() const { return FImageViewport; }
    /// Pictures received so far; tests wait for it to grow.
    int PictureCount() const { return FPictureCount; }
    /// Whether the picture shows the current view and nothing more is being drawn.
    bool PictureIsCurrent() const;
    double LastPaintMilliseconds() const { return FLastPaintMs; }
    double LastRenderMilliseconds() const { return FLastRenderMs; }
    TMapRenderWorker& Worker() const { return *FWorker; }

signals:
    void CursorMoved(const QPointF& aWorld);
    void ObjectSelected(const std::optional<orbis::TIdentifyHit>& aHit);
    void ViewChanged();

protected:
    void paintEvent(QPaintEvent* anEvent) override;
    void resizeEvent(QResizeEvent* anEvent) override;
    void wheelEvent(QWheelEvent* anEvent) override;
    void mousePressEvent(QMouseEvent* anEvent) override;
    void mouseMoveEvent(QMouseEvent* anEvent) override;
    void mouseReleaseEvent(QMouseEvent* anEvent) override;
    void keyPressEvent(QKeyEvent* anEvent) override;

private:
    void RequestPicture();
    void OnRendered(const QImage& anImage, const TRenderRequest& aRequest, double aMilliseconds);
    void DrawScaleBar(QPainter& aPainter) const;
    void DrawLegend(QPainter& aPainter) const;
    std::optional<QRectF> AllDataExtent() const;

    TMapDatabase* FDb = nullptr;
    std::string FFileName;
    TMapRenderWorker* FWorker;
    TMapViewport FViewport;
    bool FHasView = false;
    bool FFitOnResize = false; ///< the view shows everything and nobody moved it yet
    QImage FImage;
    TMapViewport FImageViewport;
    std::uint64_t FRequestVersion = 0; ///< counts RequestPicture's requests
    std::uint64_t FImageVersion = 0;   ///< the request FImage was drawn for
    std::map<std::int64_t, QColor> FStyleColors;
    QRectF FTerritory;
    std::int64_t FObjectCount = 0;
    std::int64_t FHighlight = 0;
    QString FError;
    int FReloadCount = 0;
    int FPictureCount = 0;
    double FLastPaintMs = 0;
    double FLastRenderMs = 0;
    // Mouse gestures.
    QPointF FPressPos;
    QPointF FLastPos;
    bool FPressed = false;
    bool FRubberBand = false;
    bool FMoved = false;
};

} // namespace orbis
