/*
 * Loads the committed map objects into memory for drawing. It reads the object count, then every
 * part's vertex blob joined to the style of its shape, and decodes each blob as pairs of doubles.
 * Pairs that are not finite are skipped. The extent grows from the rest.
 */
#include "host/gui/MapGeometry.h"

#include "host/storage/MapDatabase.h"
#include "host/storage/SqliteDatabase.h"

#include <cmath>
#include <cstring>

namespace orbis
{

TMapGeometry TMapGeometry::Load(TMapDatabase& aDb)
{
    TMapGeometry result;
    sqlite3* handle = aDb.Sql().Handle();
    TSqliteStatement count(handle, "SELECT count(*) FROM orbis_objects");
    if (count.Step())
        result.ObjectCount = count.Int64(0);
    TSqliteStatement parts(handle, "SELECT s.style, p.closed, p.coords FROM orbis_parts p "
                                   "JOIN orbis_shapes s ON s.object = p.object AND s.idx = p.shape "
                                   "ORDER BY p.object, p.shape, p.idx");
    // Starting from infinities keeps the extent empty until a finite vertex arrives; with none,
    // xMin stays above xMax and Extent is left null below.
    double xMin = INFINITY, yMin = INFINITY, xMax = -INFINITY, yMax = -INFINITY;
    while (parts.Step())
    {
        TPart part;
        part.Style = parts.Int64(0);
        part.Closed = parts.Int64(1) != 0;
        const auto blob = parts.Blob(2);
        // Steps 16 bytes (two doubles) at a time, and a trailing fragment shorter than a pair is
        // ignored: a 40-byte blob yields two points.
        for (std::size_t offset = 0; offset + 2 * sizeof(double) <= blob.size(); offset += 2 * sizeof(double))
        {
            double xy[2];
            std::memcpy(xy, blob.data() + offset, sizeof xy);
            if (!std::isfinite(xy[0]) || !std::isfinite(xy[1]))
                continue;
            part.Points << QPointF(xy[0], xy[1]);
            xMin = std::min(xMin, xy[0]);
            xMax = std::max(xMax, xy[0]);
            yMin = std::min(yMin, xy[1]);
            yMax = std::max(yMax, xy[1]);
        }
        if (!part.Points.isEmpty())
            result.Parts.push_back(std::move(part));
    }
    if (xMin <= xMax)
        result.Extent = QRectF(QPointF(xMin, yMin), QPointF(xMax, yMax));
    return result;
}

} // namespace orbis
