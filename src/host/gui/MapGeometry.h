#pragma once

#include <QPolygonF>
#include <QRectF>

#include <cstdint>
#include <vector>

namespace orbis
{

class TMapDatabase;

/// The committed map objects of a database as the map view draws them: every contour part with
/// the style of its shape, and the extent of all vertices. Coordinates that are not finite are
/// left out of the extent (and of their part), so one damaged vertex cannot blank the view.
/// Raises ESqliteError when the file cannot be read.
struct TMapGeometry
{
    struct TPart
    {
        std::int64_t Style = 0;
        bool Closed = false;
        QPolygonF Points;
    };

    std::vector<TPart> Parts;
    QRectF Extent; ///< null when there is no vertex
    std::int64_t ObjectCount = 0;

    static TMapGeometry Load(TMapDatabase& aDb);
};

} // namespace orbis
