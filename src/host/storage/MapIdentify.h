#pragma once

#include "host/storage/SpatialIndex.h"

#include <cstdint>
#include <optional>
#include <set>

namespace orbis
{

class TSqlConnection;

/// The object found under a map point: the object, the part hit, its style and kind.
struct TIdentifyHit
{
    std::int64_t Object = 0;
    std::int64_t Part = 0;
    std::int64_t Style = 0;
    TPartKind Kind = TPartKind::pkPolygon;
};

/// The object a click at map point (aX, aY) selects, as the map draws them: a point within
/// aTolerance (map units) of it, else a line within aTolerance, else a polygon containing the
/// point, its holes left out (the rings of a shape count odd-even). Among points and lines the
/// nearest wins; among polygons the one drawn last, which lies on top. A point on an edge shared
/// by two polygons belongs to exactly one of them (the one to its right or above it), as a
/// pixel's centre does. On an SQLite file the candidates come from the spatial index, on a
/// PostgreSQL database from a scan of the parts. aStyles, when not empty, limits the search to those styles.
std::optional<TIdentifyHit> IdentifyAt(TSqlConnection& aDb, double aX, double aY, double aTolerance,
                                       const std::set<std::int64_t>& aStyles = {});

} // namespace orbis
