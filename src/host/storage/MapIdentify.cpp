/*
 * Finds the map object under a clicked point. Candidates come from SpatialIndex::Query over a
 * square reaching aTolerance each way from the point, kept only if their style is allowed, and
 * each is read again from orbis_parts by rowid for its object, shape and vertices. Points and
 * lines within aTolerance are ranked: points over lines, then the nearer, then the higher rowid.
 * Polygons are weighed only when no point or line qualifies. Their rings are gathered per (object,
 * shape) into odd-even parity, and the inside shape whose first ring has the highest rowid wins.
 */
#include "host/storage/MapIdentify.h"

#include "host/storage/SqlConnection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace orbis
{

namespace
{

struct TVertex
{
    double X, Y;
};

// Reads the blob as x, y doubles in pairs; a trailing run shorter than 16 bytes is ignored and a
// pair with a NaN or infinite coordinate is dropped.
std::vector<TVertex> Vertices(std::span<const std::uint8_t> aCoords)
{
    std::vector<TVertex> result;
    for (std::size_t offset = 0; offset + 2 * sizeof(double) <= aCoords.size(); offset += 2 * sizeof(double))
    {
        double xy[2];
        std::memcpy(xy, aCoords.data() + offset, sizeof xy);
        if (std::isfinite(xy[0]) && std::isfinite(xy[1]))
            result.push_back({xy[0], xy[1]});
    }
    return result;
}

// Projects the point onto the segment, clamped to its ends. For a = (0, 0), b = (10, 0) and the
// point (3, 4), t = 0.3 and the distance is 4; for (-3, 4), t clamps to 0 and the distance is 5.
double SegmentDistance(const TVertex& a, const TVertex& b, double aX, double aY)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((aX - a.X) * dx + (aY - a.Y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(aX - (a.X + t * dx), aY - (a.Y + t * dy));
}

/// Whether a horizontal ray from the point to the right crosses the ring an odd number of times.
/// Edges count half-open (a vertex on the ray belongs to the edge above it), so a point on an
/// edge shared by two rings is inside exactly one of them.
bool RingContains(const std::vector<TVertex>& aRing, double aX, double aY)
{
    bool inside = false;
    // j trails i by one vertex and starts at the last one, so the closing edge back to the first
    // vertex is tested too.
    for (std::size_t i = 0, j = aRing.size() - 1; i < aRing.size(); j = i++)
    {
        const TVertex& a = aRing[i];
        const TVertex& b = aRing[j];
        if ((a.Y > aY) != (b.Y > aY) && aX < (b.X - a.X) * (aY - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside;
}

} // namespace

std::optional<TIdentifyHit> IdentifyAt(TSqlConnection& aDb, double aX, double aY, double aTolerance,
                                       const std::set<std::int64_t>& aStyles)
{
    std::vector<TIndexedPart> candidates;
    SpatialIndex::Query(aDb, aX - aTolerance, aY - aTolerance, aX + aTolerance, aY + aTolerance,
                        [&](const TIndexedPart& aPart)
                        {
                            if (aStyles.empty() || aStyles.contains(aPart.Style))
                            {
                                candidates.push_back(aPart);
                                // The coordinates are read again below by rowid, so the candidate
                                // keeps none of its own.
                                candidates.back().Coords = {};
                            }
                            return true;
                        });
    std::optional<TIdentifyHit> best;
    int bestRank = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    // -1 sits below every rowid, so the first hit within tolerance always wins the ties.
    std::int64_t bestOrder = -1;
    // Polygons: the parity of each shape's rings and the first ring's rowid (its drawing order).
    struct TShapeHit
    {
        bool Inside = false;
        std::int64_t FirstPart = std::numeric_limits<std::int64_t>::max();
        std::int64_t Style = 0;
    };
    std::map<std::pair<std::int64_t, std::int64_t>, TShapeHit> shapes;
    TSqlStatement& part = aDb.Prepare("SELECT object, shape, coords FROM orbis_parts WHERE rowid = ?1");
    for (const TIndexedPart& candidate : candidates)
    {
        part.Reset().BindInt64(1, candidate.Id);
        if (!part.Step())
            continue;
        const std::int64_t object = part.Int64(0), shape = part.Int64(1);
        const std::vector<TVertex> vertices = Vertices(part.Blob(2));
        if (vertices.empty())
            continue;
        int rank = 0;
        double distance = 0;
        if (candidate.Kind == TPartKind::pkPolygon)
        {
            // A hole containing the point flips the parity back. An outer ring and one hole around
            // it give two flips, so the shape does not count as inside.
            TShapeHit& hit = shapes[{object, shape}];
            if (RingContains(vertices, aX, aY))
                hit.Inside = !hit.Inside;
            hit.FirstPart = std::min(hit.FirstPart, candidate.Id);
            hit.Style = candidate.Style;
            continue;
        }
        if (candidate.Kind == TPartKind::pkPoint)
        {
            rank = 2;
            distance = std::hypot(vertices.front().X - aX, vertices.front().Y - aY);
        }
        else
        {
            rank = 1;
            distance = std::numeric_limits<double>::infinity();
            for (std::size_t i = 1; i < vertices.size(); ++i)
                distance = std::min(distance, SegmentDistance(vertices[i - 1], vertices[i], aX, aY));
            // A line of one vertex has no segment, so the loop above leaves its distance at
            // infinity and it is measured to the vertex instead.
            if (vertices.size() == 1)
                distance = std::hypot(vertices.front().X - aX, vertices.front().Y - aY);
        }
        if (distance > aTolerance)
            continue;
        if (rank > bestRank || (rank == bestRank && (distance < bestDistance ||
                                                     (distance == bestDistance && candidate.Id > bestOrder))))
        {
            best = TIdentifyHit{object, candidate.Id, candidate.Style, candidate.Kind};
            bestRank = rank;
            bestDistance = distance;
            bestOrder = candidate.Id;
        }
    }
    part.Reset();
    if (best)
        return best;
    // bestOrder is still -1 here, so the inside shape with the highest first-ring rowid wins.
    for (const auto& [key, hit] : shapes)
        if (hit.Inside && hit.FirstPart > bestOrder)
        {
            best = TIdentifyHit{key.first, hit.FirstPart, hit.Style, TPartKind::pkPolygon};
            bestOrder = hit.FirstPart;
        }
    return best;
}

} // namespace orbis
