#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace orbis
{

class TSqliteDatabase;
class TSqlConnection;

/// What a contour part is, for drawing and for hit tests.
enum class TPartKind : std::uint8_t
{
    pkPolygon = 0, ///< a closed part (an outer ring or a hole)
    pkLine = 1,    ///< an open part of two vertices or more
    pkPoint = 2,   ///< a part of one vertex
};

/// One contour part as the spatial index knows it: its row in orbis_parts, its style, its kind and
/// its box. Object, Shape and Coords (the vertex blob x0, y0, x1, ...) are known only for a part
/// read from orbis_parts (not indexed yet): 0 and empty otherwise. Coords is valid only during
/// the visit.
struct TIndexedPart
{
    std::int64_t Id = 0;
    std::int64_t Object = 0;
    std::int64_t Shape = 0;
    std::int64_t Style = 0;
    TPartKind Kind = TPartKind::pkPolygon;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::span<const std::uint8_t> Coords;
};

/// The map's spatial index: an SQLite R*Tree over the boxes of the contour parts, keyed by the
/// part's rowid times four plus its kind, and beside it the runs of part rowids that share a
/// style (an import writes one style for long runs). So drawing a part smaller than a pixel needs
/// nothing but the R*Tree row: an auxiliary column would cost a lookup per part found.
///
/// The index is built in bulk, never inside an import's batches (SQLite's own R*Tree insertion
/// costs some 12 microseconds a part): a watermark in orbis_meta says up to which part rowid the
/// index is complete, and Update adds the parts past it, writing a packed tree straight into the
/// R*Tree's tables when there are many of them. Until then Query reads those parts themselves, so
/// what was committed is always found. Deleting an object removes its parts from the index and
/// lowers the watermark below them, as SQLite may give their rowids to new parts.
namespace SpatialIndex
{

constexpr const char* TableName = "orbis_part_index";

/// The part rowid up to which the index is complete (0 before the first build).
std::int64_t IndexedUpTo(TSqliteDatabase& aDb);
/// How many parts lie past the watermark.
std::int64_t PendingParts(TSqliteDatabase& aDb);

/// Adds the parts past the watermark. Many of them (the index missing, or more parts to add than
/// it holds) rebuild it whole in one transaction; a few are inserted aChunk parts per
/// transaction, and between chunks it stops when aStop returns true (what was added stays).
/// Returns the number of parts added. Parts without one finite vertex are passed over. Raises
/// ESqliteError when the database cannot be written.
std::int64_t Update(TSqliteDatabase& aDb, const std::function<bool()>& aStop = {},
                    std::int64_t aChunk = 200000);

/// Gives a connection that draws or builds the index the memory that makes it fast: a page cache
/// that holds the index of a few million parts and reads through a memory map.
void TuneForIndex(TSqliteDatabase& aDb);

/// Removes the parts of an object from the index; called in the transaction that deletes them.
void ForgetObject(TSqliteDatabase& aDb, std::int64_t anObject);

/// Visits every part whose box meets the rectangle (X1 <= X2, Y1 <= Y2): the indexed ones through
/// the R*Tree, the rest by reading them. aVisit returns false to stop. Boxes from the R*Tree are
/// rounded outwards to single precision.
void Query(TSqliteDatabase& aDb, double aX1, double aY1, double aX2, double aY2,
           const std::function<bool(const TIndexedPart&)>& aVisit);

/// The box of the parts aFilter accepts (all parts when it is empty); false when there is none.
bool Extent(TSqliteDatabase& aDb, const std::function<bool(const TIndexedPart&)>& aFilter, double& aX1,
            double& aY1, double& aX2, double& aY2);

/// Query and Extent on a connection of either engine: on an SQLite file through the index, on a
/// PostgreSQL database by reading every part (a plain scan, a chunk of rows at a time).
void Query(TSqlConnection& aDb, double aX1, double aY1, double aX2, double aY2,
           const std::function<bool(const TIndexedPart&)>& aVisit);
bool Extent(TSqlConnection& aDb, const std::function<bool(const TIndexedPart&)>& aFilter, double& aX1,
            double& aY1, double& aX2, double& aY2);

/// The box of a vertex blob's finite vertices; false when it has none.
bool BoxOfCoords(std::span<const std::uint8_t> aCoords, double& aX1, double& aY1, double& aX2, double& aY2);

} // namespace SpatialIndex

} // namespace orbis
