#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

namespace orbis
{

/// What a map picture shows: the map point at its centre, the map units one pixel covers and the
/// picture's size in pixels; north is up. Screen coordinates have their origin at the top left
/// corner, with pixel (i, j) covering [i, i+1) x [j, j+1).
struct TMapViewport
{
    QPointF Center;
    double UnitsPerPixel = 1;
    QSize Size;

    bool IsValid() const { return UnitsPerPixel > 0 && !Size.isEmpty(); }
    QPointF ToScreen(double aX, double aY) const
    {
        return {(aX - Center.x()) / UnitsPerPixel + Size.width() / 2.0,
                Size.height() / 2.0 - (aY - Center.y()) / UnitsPerPixel};
    }
    QPointF ToScreen(const QPointF& aPoint) const { return ToScreen(aPoint.x(), aPoint.y()); }
    QPointF ToWorld(const QPointF& aScreen) const
    {
        return {Center.x() + (aScreen.x() - Size.width() / 2.0) * UnitsPerPixel,
                Center.y() - (aScreen.y() - Size.height() / 2.0) * UnitsPerPixel};
    }
    /// The map rectangle the picture covers (normalized: top() is the smaller y).
    QRectF WorldRect() const;

    /// The viewport that shows aWorld whole in a picture of aSize, centred, with aMarginPx pixels
    /// left free on every side. An empty or flat rectangle gets a side of its own.
    static TMapViewport Fit(const QRectF& aWorld, const QSize& aSize, int aMarginPx = 12);
    /// This viewport zoomed by aFactor (above 1: closer) keeping the map point under aScreen still.
    TMapViewport ZoomedAt(const QPointF& aScreen, double aFactor) const;
};

} // namespace orbis
