/*
 * Turns a map rectangle into the centre and scale that show it whole in a picture of a given size,
 * and rescales a viewport about a screen point using the inline ToWorld conversion.
 */
#include "host/gui/MapViewport.h"

#include <algorithm>
#include <cmath>

namespace orbis
{

QRectF TMapViewport::WorldRect() const
{
    const double halfWidth = Size.width() * UnitsPerPixel / 2, halfHeight = Size.height() * UnitsPerPixel / 2;
    return {Center.x() - halfWidth, Center.y() - halfHeight, 2 * halfWidth, 2 * halfHeight};
}

TMapViewport TMapViewport::Fit(const QRectF& aWorld, const QSize& aSize, int aMarginPx)
{
    TMapViewport result;
    result.Size = aSize;
    QRectF world = aWorld.normalized();
    // A single point or a flat line still needs an area to be fitted into.
    const double side = std::max({world.width(), world.height(), std::abs(world.x()) * 1e-6, 1e-9});
    if (world.width() < side * 1e-3)
        world.adjust(-side / 2, 0, side / 2, 0);
    if (world.height() < side * 1e-3)
        world.adjust(0, -side / 2, 0, side / 2);
    // Margins wider than the picture leave one pixel, so the division never meets zero. Example:
    // world 100 × 50 into 224 × 124 with margin 12 gives 200 × 100 pixels and 0.5 units per pixel;
    // the larger ratio wins, so the other axis gets spare room.
    const double width = std::max(1, aSize.width() - 2 * aMarginPx);
    const double height = std::max(1, aSize.height() - 2 * aMarginPx);
    result.UnitsPerPixel = std::max(world.width() / width, world.height() / height);
    result.Center = world.center();
    return result;
}

TMapViewport TMapViewport::ZoomedAt(const QPointF& aScreen, double aFactor) const
{
    TMapViewport result = *this;
    const QPointF anchor = ToWorld(aScreen);
    result.UnitsPerPixel = UnitsPerPixel / aFactor;
    // Keep anchor under aScreen: centre = anchor - (screen offset from the middle) * new scale.
    result.Center = QPointF(anchor.x() - (aScreen.x() - Size.width() / 2.0) * result.UnitsPerPixel,
                            anchor.y() + (aScreen.y() - Size.height() / 2.0) * result.UnitsPerPixel);
    return result;
}

} // namespace orbis
