/*
 * Keeps an SQLite R-tree of part bounding boxes beside orbis_parts, built up to a watermark rowid
 * stored in orbis_meta. Update indexes the rows past the watermark in chunked transactions and
 * moves the watermark with the inserts. ForgetObject drops an object's entries and lowers the
 * watermark when needed. Query answers from the R-tree for rows up to the watermark and scans the
 * unindexed tail directly, so callers see every part in any index state. Extent is Query over the
 * whole plane.
 */
#include "host/SpatialIndex.h"

#include "host/SqliteDatabase.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace orbis::SpatialIndex
{

namespace
{

constexpr const char* WatermarkKey = "part_index_upto";

// The statement is reset after its single step so it is left ready to run again.
bool TableExists(TSqliteDatabase& aDb)
{
    TSqliteStatement& exists =
        aDb.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'orbis_part_index'");
    const bool found = exists.Step();
    exists.Reset();
    return found;
}

// The columns marked with + are R-tree auxiliary columns. They are stored with each entry but
// cannot be searched on.
void CreateTable(TSqliteDatabase& aDb)
{
    // Auxiliary columns ride along with the box: drawing a sub-pixel part needs nothing else.
    aDb.Exec("CREATE VIRTUAL TABLE IF NOT EXISTS orbis_part_index USING rtree(id, x1, x2, y1, y2, "
             "+object INTEGER, +shape INTEGER, +style INTEGER, +kind INTEGER)");
}

void SetWatermark(TSqliteDatabase& aDb, std::int64_t aRowId)
{
    aDb.Prepare("INSERT OR REPLACE INTO orbis_meta(key, value) VALUES(?1, ?2)")
        .BindText(1, WatermarkKey)
        .BindText(2, std::to_string(aRowId))
        .Execute();
}

// A closed part is a polygon whatever its vertex count. An open part is a point only with exactly
// one vertex; otherwise it is a line, zero vertices included.
TPartKind KindOf(bool aClosed, std::int64_t aVertexCount)
{
    if (aClosed)
        return TPartKind::pkPolygon;
    return aVertexCount == 1 ? TPartKind::pkPoint : TPartKind::pkLine;
}

// The parts past the watermark with what the index keeps of them.
constexpr const char* TailSql =
    "SELECT p.rowid, p.object, p.shape, s.style, p.closed, p.vertex_count, p.coords FROM orbis_parts p "
    "JOIN orbis_shapes s ON s.object = p.object AND s.idx = p.shape WHERE p.rowid > ?1 ORDER BY p.rowid";

// Returns false when the coordinates hold no finite pair, and the caller then skips the row.
bool ReadTailRow(TSqliteStatement& aRows, TIndexedPart& aPart)
{
    aPart.Id = aRows.Int64(0);
    aPart.Object = aRows.Int64(1);
    aPart.Shape = aRows.Int64(2);
    aPart.Style = aRows.Int64(3);
    aPart.Kind = KindOf(aRows.Int64(4) != 0, aRows.Int64(5));
    aPart.Coords = aRows.Blob(6);
    return BoxOfCoords(aPart.Coords, aPart.X1, aPart.Y1, aPart.X2, aPart.Y2);
}

} // namespace

// Coordinates are packed x, y doubles, 16 bytes per pair, copied with memcpy so the blob needs no
// alignment. A trailing remainder shorter than a pair is ignored, as are pairs holding NaN or
// infinity; for example, 40 bytes give two pairs. With no finite pair, xMin <= xMax fails and the
// outputs are left untouched.
bool BoxOfCoords(std::span<const std::uint8_t> aCoords, double& aX1, double& aY1, double& aX2, double& aY2)
{
    double xMin = INFINITY, yMin = INFINITY, xMax = -INFINITY, yMax = -INFINITY;
    for (std::size_t offset = 0; offset + 2 * sizeof(double) <= aCoords.size(); offset += 2 * sizeof(double))
    {
        double xy[2];
        std::memcpy(xy, aCoords.data() + offset, sizeof xy);
        if (!std::isfinite(xy[0]) || !std::isfinite(xy[1]))
            continue;
        xMin = std::min(xMin, xy[0]);
        xMax = std::max(xMax, xy[0]);
        yMin = std::min(yMin, xy[1]);
        yMax = std::max(yMax, xy[1]);
    }
    if (!(xMin <= xMax))
        return false;
    aX1 = xMin;
    aY1 = yMin;
    aX2 = xMax;
    aY2 = yMax;
    return true;
}

// A missing row, text that is not a number or a non-positive value all give 0, meaning nothing is
// indexed.
std::int64_t IndexedUpTo(TSqliteDatabase& aDb)
{
    TSqliteStatement& value = aDb.Prepare("SELECT value FROM orbis_meta WHERE key = ?1");
    value.BindText(1, WatermarkKey);
    std::int64_t result = 0;
    if (value.Step())
    {
        try
        {
            result = std::stoll(value.Text(0));
        }
        catch (const std::exception&)
        {
            result = 0; // a damaged watermark only means building the index again
        }
    }
    value.Reset();
    // Without the table the watermark means nothing (a copy of the file from elsewhere).
    return result > 0 && TableExists(aDb) ? result : 0;
}

std::int64_t PendingParts(TSqliteDatabase& aDb)
{
    TSqliteStatement& count = aDb.Prepare("SELECT count(*) FROM orbis_parts WHERE rowid > ?1");
    count.BindInt64(1, IndexedUpTo(aDb));
    const std::int64_t result = count.Step() ? count.Int64(0) : 0;
    count.Reset();
    return result;
}

// Each round is one transaction. It makes sure the table exists, reads up to aChunk parts past the
// watermark, inserts their boxes and moves the watermark to the last rowid read, so index and
// watermark commit together. aStop is asked only between rounds. Example: 2500 pending parts with
// aChunk 1000 run rounds of 1000, 1000 and 500, and the short round ends the loop.
std::int64_t Update(TSqliteDatabase& aDb, const std::function<bool()>& aStop, std::int64_t aChunk)
{
    std::int64_t added = 0;
    for (;;)
    {
        if (aStop && aStop())
            return added;
        TSqliteTransaction transaction(aDb);
        CreateTable(aDb);
        const std::int64_t from = IndexedUpTo(aDb);
        TSqliteStatement rows(aDb.Handle(), std::string(TailSql) + " LIMIT ?2");
        rows.BindInt64(1, from).BindInt64(2, aChunk);
        TSqliteStatement& insert = aDb.Prepare(
            "INSERT OR REPLACE INTO orbis_part_index(id, x1, x2, y1, y2, object, shape, style, kind) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        std::int64_t last = from, read = 0;
        TIndexedPart part;
        while (rows.Step())
        {
            ++read;
            // last advances even for rows without a box, so the watermark passes them and they are
            // not read again.
            last = rows.Int64(0);
            if (!ReadTailRow(rows, part))
                continue;
            insert.Reset()
                .BindInt64(1, part.Id)
                .BindDouble(2, part.X1)
                .BindDouble(3, part.X2)
                .BindDouble(4, part.Y1)
                .BindDouble(5, part.Y2)
                .BindInt64(6, part.Object)
                .BindInt64(7, part.Shape)
                .BindInt64(8, part.Style)
                .BindInt64(9, static_cast<std::int64_t>(part.Kind))
                .Execute();
            ++added;
        }
        rows.Reset();
        if (read == 0)
        {
            transaction.Commit();
            return added;
        }
        SetWatermark(aDb, last);
        transaction.Commit();
        if (read < aChunk)
            return added;
    }
}

// Must run while the object's rows are still in orbis_parts, because both the lowest rowid and the
// entries to delete are found through them. Example: firstRow 120 with a watermark of 500 sets the
// watermark to 119, so Update reads the parts from 120 onward again.
void ForgetObject(TSqliteDatabase& aDb, std::int64_t anObject)
{
    if (!TableExists(aDb))
        return;
    TSqliteStatement& first = aDb.Prepare("SELECT min(rowid) FROM orbis_parts WHERE object = ?1");
    first.BindInt64(1, anObject);
    // min over no rows yields NULL. That means the object has no parts, and nothing changes.
    const bool any = first.Step() && !first.IsNull(0);
    const std::int64_t firstRow = any ? first.Int64(0) : 0;
    first.Reset();
    if (!any)
        return;
    aDb.Prepare("DELETE FROM orbis_part_index WHERE id IN (SELECT rowid FROM orbis_parts WHERE object = ?1)")
        .BindInt64(1, anObject)
        .Execute();
    // Rowids of deleted rows may be handed out again; the parts from there on are read again.
    if (firstRow <= IndexedUpTo(aDb))
        SetWatermark(aDb, firstRow - 1);
}

void Query(TSqliteDatabase& aDb, double aX1, double aY1, double aX2, double aY2,
           const std::function<bool(const TIndexedPart&)>& aVisit)
{
    const std::int64_t upTo = IndexedUpTo(aDb);
    TIndexedPart part;
    if (upTo > 0)
    {
        // SQLite's R-tree keeps coordinates as 32-bit floats rounded outward. The boxes reported
        // from here may therefore be slightly larger than the exact ones.
        TSqliteStatement& hits =
            aDb.Prepare("SELECT id, object, shape, style, kind, x1, y1, x2, y2 FROM orbis_part_index "
                        "WHERE x2 >= ?1 AND x1 <= ?2 AND y2 >= ?3 AND y1 <= ?4");
        hits.BindDouble(1, aX1).BindDouble(2, aX2).BindDouble(3, aY1).BindDouble(4, aY2);
        // Parts that come from the index carry no coordinates; only tail parts have Coords filled.
        part.Coords = {};
        while (hits.Step())
        {
            part.Id = hits.Int64(0);
            if (part.Id > upTo)
                continue; // indexed again past a lowered watermark: the tail below reads it
            part.Object = hits.Int64(1);
            part.Shape = hits.Int64(2);
            part.Style = hits.Int64(3);
            part.Kind = static_cast<TPartKind>(hits.Int64(4) & 3);
            part.X1 = hits.Double(5);
            part.Y1 = hits.Double(6);
            part.X2 = hits.Double(7);
            part.Y2 = hits.Double(8);
            // A visitor that returns false ends the whole query, including the tail scan.
            if (!aVisit(part))
            {
                hits.Reset();
                return;
            }
        }
        hits.Reset();
    }
    TSqliteStatement& tail = aDb.Prepare(TailSql);
    tail.BindInt64(1, upTo);
    while (tail.Step())
    {
        if (!ReadTailRow(tail, part))
            continue;
        // This is the same inclusive overlap test as the SQL above. It is applied in code because
        // tail parts are not in the R-tree.
        if (part.X2 < aX1 || part.X1 > aX2 || part.Y2 < aY1 || part.Y1 > aY2)
            continue;
        if (!aVisit(part))
            break;
    }
    tail.Reset();
}

// A null aFilter keeps every part. Returns false when no part passes, leaving the outputs
// untouched.
bool Extent(TSqliteDatabase& aDb, const std::function<bool(const TIndexedPart&)>& aFilter, double& aX1,
            double& aY1, double& aX2, double& aY2)
{
    constexpr double Huge = std::numeric_limits<double>::max();
    double xMin = INFINITY, yMin = INFINITY, xMax = -INFINITY, yMax = -INFINITY;
    Query(aDb, -Huge, -Huge, Huge, Huge,
          [&](const TIndexedPart& aPart)
          {
              if (!aFilter || aFilter(aPart))
              {
                  xMin = std::min(xMin, aPart.X1);
                  yMin = std::min(yMin, aPart.Y1);
                  xMax = std::max(xMax, aPart.X2);
                  yMax = std::max(yMax, aPart.Y2);
              }
              return true;
          });
    if (!(xMin <= xMax))
        return false;
    aX1 = xMin;
    aY1 = yMin;
    aX2 = xMax;
    aY2 = yMax;
    return true;
}

} // namespace orbis::SpatialIndex
