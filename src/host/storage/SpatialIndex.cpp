#include "host/storage/SpatialIndex.h"

#include "host/storage/IntegerPairsTable.h"
#include "host/storage/SqliteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orbis::SpatialIndex
{

namespace
{

constexpr const char* WatermarkKey = "part_index_upto";
// Below this many parts to add, SQLite inserts them one by one; above, the tree is packed anew.
constexpr std::int64_t BulkFrom = 20000;

struct TEntry
{
    std::int64_t Id; ///< part rowid * 4 + kind, or a child node's number
    float X1, X2, Y1, Y2;
};

struct TStyleRun
{
    std::int64_t First, Last, Style;
};

bool TableExists(TSqliteDatabase& aDb)
{
    TSqliteStatement& exists = aDb.Prepare(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('orbis_part_index', 'orbis_part_styles')");
    const bool found = exists.Step() && exists.Int64(0) == 2;
    exists.Reset();
    return found;
}

void CreateTables(TSqliteDatabase& aDb)
{
    aDb.Exec("CREATE VIRTUAL TABLE IF NOT EXISTS orbis_part_index USING rtree(id, x1, x2, y1, y2);"
             "CREATE TABLE IF NOT EXISTS orbis_part_styles(first INTEGER PRIMARY KEY, last INTEGER NOT NULL, "
             "style INTEGER NOT NULL)");
}

void SetWatermark(TSqliteDatabase& aDb, std::int64_t aRowId)
{
    aDb.Prepare("INSERT OR REPLACE INTO orbis_meta(key, value) VALUES(?1, ?2)")
        .BindText(1, WatermarkKey)
        .BindText(2, std::to_string(aRowId))
        .Execute();
}

TPartKind KindOf(bool aClosed, std::int64_t aVertexCount)
{
    if (aClosed)
        return TPartKind::pkPolygon;
    return aVertexCount == 1 ? TPartKind::pkPoint : TPartKind::pkLine;
}

// The R*Tree keeps single precision boxes rounded outwards, so a box never loses its part.
float Down(double aValue)
{
    float result = static_cast<float>(aValue);
    if (static_cast<double>(result) > aValue)
        result = std::nextafter(result, -std::numeric_limits<float>::infinity());
    return result;
}

float Up(double aValue)
{
    float result = static_cast<float>(aValue);
    if (static_cast<double>(result) < aValue)
        result = std::nextafter(result, std::numeric_limits<float>::infinity());
    return result;
}

// The parts past the watermark with what the index keeps of them, joined with their shapes: on
// PostgreSQL, which has no R*Tree; SQLite reads them with TTailParts.
constexpr const char* TailSql =
    "SELECT p.rowid, p.object, p.shape, s.style, p.closed, p.vertex_count, p.coords FROM orbis_parts p "
    "JOIN orbis_shapes s ON s.object = p.object AND s.idx = p.shape WHERE p.rowid > ?1 ORDER BY p.rowid";

bool ReadTailRow(TSqlStatement& aRows, TIndexedPart& aPart)
{
    aPart.Id = aRows.Int64(0);
    aPart.Object = aRows.Int64(1);
    aPart.Shape = aRows.Int64(2);
    aPart.Style = aRows.Int64(3);
    aPart.Kind = KindOf(aRows.Int64(4) != 0, aRows.Int64(5));
    aPart.Coords = aRows.Blob(6);
    return BoxOfCoords(aPart.Coords, aPart.X1, aPart.Y1, aPart.X2, aPart.Y2);
}

/// The parts past the watermark without their shapes' styles, which TShapeStyles finds beside them.
constexpr const char* PartsSql = "SELECT rowid, object, shape, closed, vertex_count, coords FROM orbis_parts "
                                 "WHERE rowid > ?1 ORDER BY rowid";

/// The style of each part's shape for a pass over the parts in rowid order. Parts are written
/// object by object, so the shapes' key order mostly follows the parts' rowids: one walk along the
/// shapes beside the parts replaces a lookup per part, which was a third of building the index of
/// a million points. A part out of that order (an object written again later) seeks the walk
/// to its shape, and the walk goes on from there.
class TShapeStyles
{
public:
    explicit TShapeStyles(TSqliteDatabase& aDb)
        : FShapes(aDb.Handle(), "SELECT object, idx, style FROM orbis_shapes WHERE (object, idx) >= (?1, ?2) "
                                "ORDER BY object, idx")
    {
    }

    /// The style of shape aShape of anObject; nothing when the shape is gone.
    std::optional<std::int64_t> StyleOf(std::int64_t anObject, std::int64_t aShape)
    {
        const std::pair<std::int64_t, std::int64_t> wanted{anObject, aShape};
        // A few steps forward cover the shapes that have no parts; farther on, a seek is cheaper.
        for (int step = 0; FValid && FKey < wanted && step < 4; ++step)
            Next();
        if (!FValid || FKey != wanted)
            Seek(wanted);
        if (FValid && FKey == wanted)
            return FStyle;
        return std::nullopt;
    }

private:
    void Next()
    {
        FValid = FShapes.Step();
        if (FValid)
        {
            FKey = {FShapes.Int64(0), FShapes.Int64(1)};
            FStyle = FShapes.Int64(2);
        }
    }
    void Seek(const std::pair<std::int64_t, std::int64_t>& aKey)
    {
        FShapes.Reset();
        FShapes.BindInt64(1, aKey.first).BindInt64(2, aKey.second);
        Next();
    }

    TSqliteStatement FShapes;
    bool FValid = false;
    std::pair<std::int64_t, std::int64_t> FKey{0, 0};
    std::int64_t FStyle = 0;
};

/// The parts past a rowid, in rowid order, with what the index keeps of them: the SQLite side of
/// TailSql, with the shapes' styles walked beside the parts instead of joined.
class TTailParts
{
public:
    /// aLimit: at most this many parts; 0 for all.
    TTailParts(TSqliteDatabase& aDb, std::int64_t anAfter, std::int64_t aLimit = 0)
        : FRows(aDb.Handle(), aLimit > 0 ? std::string(PartsSql) + " LIMIT ?2" : std::string(PartsSql)), FStyles(aDb)
    {
        FRows.BindInt64(1, anAfter);
        if (aLimit > 0)
            FRows.BindInt64(2, aLimit);
    }
    /// Moves to the next part; false after the last.
    bool Step() { return FRows.Step(); }
    std::int64_t RowId() const { return FRows.Int64(0); }
    /// The part's index entry; false when it has no shape any more or no finite vertex.
    bool Read(TIndexedPart& aPart)
    {
        const std::optional<std::int64_t> style = FStyles.StyleOf(FRows.Int64(1), FRows.Int64(2));
        if (!style)
            return false;
        aPart.Id = FRows.Int64(0);
        aPart.Object = FRows.Int64(1);
        aPart.Shape = FRows.Int64(2);
        aPart.Style = *style;
        aPart.Kind = KindOf(FRows.Int64(3) != 0, FRows.Int64(4));
        aPart.Coords = FRows.Blob(5);
        return BoxOfCoords(aPart.Coords, aPart.X1, aPart.Y1, aPart.X2, aPart.Y2);
    }

private:
    TSqliteStatement FRows;
    TShapeStyles FStyles;
};

/// The styles of indexed parts, kept as runs of part rowids of one style each.
class TStyleRuns
{
public:
    explicit TStyleRuns(TSqliteDatabase& aDb)
    {
        TSqliteStatement& read = aDb.Prepare("SELECT first, last, style FROM orbis_part_styles ORDER BY first");
        while (read.Step())
            FRuns.push_back({read.Int64(0), read.Int64(1), read.Int64(2)});
        read.Reset();
    }
    /// The style of part aId; 0 when no run holds it. Neighbouring parts mostly share a run.
    std::int64_t StyleOf(std::int64_t aId)
    {
        if (!FRun || aId < FRun->First || aId > FRun->Last)
        {
            const auto next = std::upper_bound(FRuns.begin(), FRuns.end(), aId,
                                               [](std::int64_t anId, const TStyleRun& r) { return anId < r.First; });
            FRun = next == FRuns.begin() ? nullptr : &*(next - 1);
        }
        return FRun ? FRun->Style : 0;
    }

private:
    std::vector<TStyleRun> FRuns;
    const TStyleRun* FRun = nullptr;
};

/// Sorts aEntries[aBegin, anEnd) by a 32-bit key of each entry: a radix sort of the keys, then the
/// entries moved into place along the permutation's cycles, without a second copy of them. It is
/// several times faster than a comparison sort on the million boxes of a large import, and any
/// key bits order, a NaN's too. anOrigins, when given, is moved along.
template <typename TKeyOf>
void SortByKey(std::vector<TEntry>& aEntries, std::size_t aBegin, std::size_t anEnd, TKeyOf aKeyOf,
               std::vector<std::uint32_t>* anOrigins)
{
    const std::size_t count = anEnd - aBegin;
    if (count < 2)
        return;
    std::vector<std::uint64_t> keyed(count); // key << 32 | position in the range
    for (std::size_t i = 0; i < count; ++i)
        keyed[i] = std::uint64_t{aKeyOf(aEntries[aBegin + i])} << 32 | i;
    {
        std::vector<std::uint64_t> spare(count);
        for (int shift = 32; shift < 64; shift += 8)
        {
            std::size_t starts[257] = {};
            for (const std::uint64_t item : keyed)
                ++starts[((item >> shift) & 0xFF) + 1];
            for (int digit = 0; digit < 256; ++digit)
                starts[digit + 1] += starts[digit];
            for (const std::uint64_t item : keyed)
                spare[starts[(item >> shift) & 0xFF]++] = item;
            keyed.swap(spare);
        }
    }
    // Place i takes the entry at the position in keyed[i]'s low half; a place filled is marked
    // in the high half, which the keys no longer need.
    constexpr std::uint64_t Placed = std::uint64_t{1} << 63;
    TEntry* entries = aEntries.data() + aBegin;
    std::uint32_t* origins = anOrigins ? anOrigins->data() + aBegin : nullptr;
    for (std::size_t start = 0; start < count; ++start)
    {
        if (keyed[start] & Placed)
            continue;
        const TEntry first = entries[start];
        const std::uint32_t firstOrigin = origins ? origins[start] : 0;
        std::size_t at = start;
        for (;;)
        {
            const auto from = static_cast<std::uint32_t>(keyed[at]);
            keyed[at] |= Placed;
            if (from == start)
            {
                entries[at] = first;
                if (origins)
                    origins[at] = firstOrigin;
                break;
            }
            entries[at] = entries[from];
            if (origins)
                origins[at] = origins[from];
            at = from;
        }
    }
}

/// A float's bits turned so that unsigned order is the float's order.
std::uint32_t OrderedBits(float aValue)
{
    const auto bits = std::bit_cast<std::uint32_t>(aValue);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

/// The style runs from aFrom on are about to be written again: what lies past it goes.
void CutRuns(TSqliteDatabase& aDb, std::int64_t aFrom)
{
    aDb.Prepare("DELETE FROM orbis_part_styles WHERE first > ?1").BindInt64(1, aFrom).Execute();
    aDb.Prepare("UPDATE orbis_part_styles SET last = ?1 WHERE last > ?1").BindInt64(1, aFrom).Execute();
}

/// Appends part aRow of aStyle to the runs, growing the last run when the style is the same.
class TRunWriter
{
public:
    explicit TRunWriter(TSqliteDatabase& aDb) : FDb(aDb)
    {
        TSqliteStatement& last = FDb.Prepare("SELECT first, last, style FROM orbis_part_styles ORDER BY first DESC LIMIT 1");
        if (last.Step())
            FRun = {last.Int64(0), last.Int64(1), last.Int64(2)};
        last.Reset();
    }
    void Add(std::int64_t aRow, std::int64_t aStyle)
    {
        if (FRun.First && FRun.Style == aStyle)
        {
            FRun.Last = aRow;
            return;
        }
        Flush();
        FRun = {aRow, aRow, aStyle};
    }
    void Flush()
    {
        if (FRun.First)
            FDb.Prepare("INSERT OR REPLACE INTO orbis_part_styles(first, last, style) VALUES(?1, ?2, ?3)")
                .BindInt64(1, FRun.First)
                .BindInt64(2, FRun.Last)
                .BindInt64(3, FRun.Style)
                .Execute();
    }

private:
    TSqliteDatabase& FDb;
    TStyleRun FRun{0, 0, 0};
};

void PutBigEndian(std::uint8_t* aOut, std::uint64_t aValue, int aBytes)
{
    for (int i = aBytes - 1; i >= 0; --i, aValue >>= 8)
        aOut[i] = static_cast<std::uint8_t>(aValue & 0xFF);
}

/// Writes a packed tree of aEntries straight into the R*Tree's node, rowid and parent tables,
/// as SQLite's R*Tree module lays them out: node 1 is the root and starts with the tree's depth;
/// every node holds its cell count and cells of a 64-bit key and four big-endian floats. The
/// tree is packed sort-tile-recursive: leaves of neighbouring boxes, every node full.
void WritePackedTree(TSqliteDatabase& aDb, std::vector<TEntry>& aEntries)
{
    TSqliteStatement& size = aDb.Prepare("SELECT length(data) FROM orbis_part_index_node WHERE nodeno = 1");
    const std::size_t nodeSize = size.Step() ? static_cast<std::size_t>(size.Int64(0)) : 0;
    size.Reset();
    constexpr std::size_t CellSize = 8 + 4 * 4;
    const std::size_t capacity = nodeSize >= 4 ? (nodeSize - 4) / CellSize : 0;
    if (capacity < 4)
        throw ESqliteError("Неожиданный размер узла R*Tree: " + std::to_string(nodeSize));
    aDb.Exec("DELETE FROM orbis_part_index_node; DELETE FROM orbis_part_index_rowid; "
             "DELETE FROM orbis_part_index_parent;");
    TSqliteStatement& putNode = aDb.Prepare("INSERT INTO orbis_part_index_node(nodeno, data) VALUES(?1, ?2)");
    std::vector<std::pair<std::int64_t, std::int64_t>> leafRows;
    TSqliteStatement& putParent =
        aDb.Prepare("INSERT INTO orbis_part_index_parent(nodeno, parentnode) VALUES(?1, ?2)");

    std::vector<std::uint8_t> blob(nodeSize);
    std::int64_t nextNode = 2;
    // The leaves' rows go into the rowid table in rowid order. The parts come in that order, so
    // each leaf cell's place in it is carried through the packing and the rows are put back in
    // order by position instead of sorted again.
    const bool inRowidOrder = std::is_sorted(aEntries.begin(), aEntries.end(),
                                             [](const TEntry& a, const TEntry& b) { return a.Id < b.Id; });
    std::vector<std::uint32_t> leafOrigins;
    if (inRowidOrder)
    {
        leafOrigins.resize(aEntries.size());
        leafRows.resize(aEntries.size());
        for (std::size_t i = 0; i < leafOrigins.size(); ++i)
            leafOrigins[i] = static_cast<std::uint32_t>(i);
    }
    std::vector<TEntry> level = std::move(aEntries);
    int depth = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> parents; // child node -> its cells' node, written later
    for (;;)
    {
        // Sort-tile-recursive: vertical slices by x, each cut into nodes by y.
        const std::size_t nodes = (level.size() + capacity - 1) / capacity;
        const bool root = nodes <= 1;
        const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
        const std::size_t perSlice = slices * capacity;
        // Twice the centre, in single precision: plenty to tell neighbours apart for packing.
        auto centerX = [](const TEntry& e) { return OrderedBits(static_cast<float>(static_cast<double>(e.X1) + e.X2)); };
        auto centerY = [](const TEntry& e) { return OrderedBits(static_cast<float>(static_cast<double>(e.Y1) + e.Y2)); };
        std::vector<std::uint32_t>* origins = depth == 0 && inRowidOrder ? &leafOrigins : nullptr;
        if (!root)
        {
            SortByKey(level, 0, level.size(), centerX, origins);
            for (std::size_t from = 0; from < level.size(); from += perSlice)
                SortByKey(level, from, std::min(level.size(), from + perSlice), centerY, origins);
        }
        std::vector<TEntry> upper;
        upper.reserve(nodes);
        for (std::size_t from = 0; from < level.size() || (root && from == 0); from += capacity)
        {
            const std::size_t count = std::min(capacity, level.size() - from);
            const std::int64_t node = root ? 1 : nextNode++;
            std::fill(blob.begin(), blob.end(), 0);
            PutBigEndian(blob.data(), root ? static_cast<std::uint64_t>(depth) : 0, 2);
            PutBigEndian(blob.data() + 2, count, 2);
            TEntry box{node, INFINITY, -INFINITY, INFINITY, -INFINITY};
            for (std::size_t i = 0; i < count; ++i)
            {
                const TEntry& cell = level[from + i];
                std::uint8_t* out = blob.data() + 4 + i * CellSize;
                PutBigEndian(out, static_cast<std::uint64_t>(cell.Id), 8);
                PutBigEndian(out + 8, std::bit_cast<std::uint32_t>(cell.X1), 4);
                PutBigEndian(out + 12, std::bit_cast<std::uint32_t>(cell.X2), 4);
                PutBigEndian(out + 16, std::bit_cast<std::uint32_t>(cell.Y1), 4);
                PutBigEndian(out + 20, std::bit_cast<std::uint32_t>(cell.Y2), 4);
                box.X1 = std::min(box.X1, cell.X1);
                box.X2 = std::max(box.X2, cell.X2);
                box.Y1 = std::min(box.Y1, cell.Y1);
                box.Y2 = std::max(box.Y2, cell.Y2);
                if (depth == 0 && inRowidOrder)
                    leafRows[leafOrigins[from + i]] = {cell.Id, node};
                else if (depth == 0)
                    leafRows.emplace_back(cell.Id, node);
                else
                    parents.emplace_back(cell.Id, node);
            }
            putNode.Reset().BindInt64(1, node).BindBlob(2, blob).Execute();
            upper.push_back(box);
            if (level.empty())
                break;
        }
        if (root)
            break;
        level = std::move(upper);
        ++depth;
    }
    // In rowid order each row is appended at the end of the table instead of sought in it; the
    // million rows of a large import are read by SQLite straight from memory.
    if (!inRowidOrder)
        std::sort(leafRows.begin(), leafRows.end());
    RegisterIntegerPairs(aDb.Handle());
    TSqliteStatement putRows(aDb.Handle(), "INSERT INTO orbis_part_index_rowid(rowid, nodeno) "
                                           "SELECT first, second FROM orbis_integer_pairs(?1)");
    BindIntegerPairs(putRows, 1, leafRows);
    putRows.Execute();
    std::sort(parents.begin(), parents.end());
    for (const auto& [child, parent] : parents)
        putParent.Reset().BindInt64(1, child).BindInt64(2, parent).Execute();
}

std::int64_t RebuildAll(TSqliteDatabase& aDb)
{
    TSqliteTransaction transaction(aDb);
    aDb.Exec("DROP TABLE IF EXISTS orbis_part_index; DROP TABLE IF EXISTS orbis_part_styles;");
    CreateTables(aDb);
    std::vector<TEntry> entries;
    TRunWriter runs(aDb);
    TTailParts rows(aDb, 0);
    TIndexedPart part;
    std::int64_t last = 0;
    while (rows.Step())
    {
        last = rows.RowId();
        if (!rows.Read(part))
            continue;
        entries.push_back({last * 4 + static_cast<std::int64_t>(part.Kind), Down(part.X1), Up(part.X2),
                           Down(part.Y1), Up(part.Y2)});
        runs.Add(last, part.Style);
    }
    runs.Flush();
    const auto added = static_cast<std::int64_t>(entries.size());
    WritePackedTree(aDb, entries);
    SetWatermark(aDb, last);
    transaction.Commit();
    return added;
}

/// A growing box; empty until the first part is added.
struct TBox
{
    double XMin = INFINITY, YMin = INFINITY, XMax = -INFINITY, YMax = -INFINITY;
    void Add(double aX1, double aY1, double aX2, double aY2)
    {
        XMin = std::min(XMin, aX1);
        YMin = std::min(YMin, aY1);
        XMax = std::max(XMax, aX2);
        YMax = std::max(YMax, aY2);
    }
    /// Gives the box; false when nothing was added.
    bool Put(double& aX1, double& aY1, double& aX2, double& aY2) const
    {
        if (!(XMin <= XMax))
            return false;
        aX1 = XMin;
        aY1 = YMin;
        aX2 = XMax;
        aY2 = YMax;
        return true;
    }
};

} // namespace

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

void TuneForIndex(TSqliteDatabase& aDb)
{
    // Large reads of the index and of vertex blobs go through a memory map instead of a read call
    // per page, and the cache keeps the index of a few million parts.
    aDb.Exec("PRAGMA cache_size=-131072; PRAGMA mmap_size=1073741824;");
}

std::int64_t Update(TSqliteDatabase& aDb, const std::function<bool()>& aStop, std::int64_t aChunk)
{
    const std::int64_t pending = PendingParts(aDb);
    if (pending == 0)
        return 0;
    if (!TableExists(aDb) || IndexedUpTo(aDb) == 0 || (pending >= BulkFrom && pending * 4 > IndexedUpTo(aDb)))
    {
        if (aStop && aStop())
            return 0;
        return RebuildAll(aDb);
    }
    std::int64_t added = 0;
    for (;;)
    {
        if (aStop && aStop())
            return added;
        TSqliteTransaction transaction(aDb);
        const std::int64_t from = IndexedUpTo(aDb);
        CutRuns(aDb, from);
        TRunWriter runs(aDb);
        TTailParts rows(aDb, from, aChunk);
        TSqliteStatement& insert =
            aDb.Prepare("INSERT OR REPLACE INTO orbis_part_index(id, x1, x2, y1, y2) VALUES(?1, ?2, ?3, ?4, ?5)");
        std::int64_t last = from, read = 0;
        TIndexedPart part;
        while (rows.Step())
        {
            ++read;
            last = rows.RowId();
            if (!rows.Read(part))
                continue;
            insert.Reset()
                .BindInt64(1, part.Id * 4 + static_cast<std::int64_t>(part.Kind))
                .BindDouble(2, part.X1)
                .BindDouble(3, part.X2)
                .BindDouble(4, part.Y1)
                .BindDouble(5, part.Y2)
                .Execute();
            runs.Add(part.Id, part.Style);
            ++added;
        }
        runs.Flush();
        if (read > 0)
            SetWatermark(aDb, last);
        transaction.Commit();
        if (read < aChunk)
            return added;
    }
}

void ForgetObject(TSqliteDatabase& aDb, std::int64_t anObject)
{
    if (!TableExists(aDb))
        return;
    TSqliteStatement& first = aDb.Prepare("SELECT min(rowid) FROM orbis_parts WHERE object = ?1");
    first.BindInt64(1, anObject);
    const bool any = first.Step() && !first.IsNull(0);
    const std::int64_t firstRow = any ? first.Int64(0) : 0;
    first.Reset();
    if (!any)
        return;
    aDb.Prepare("DELETE FROM orbis_part_index WHERE id IN (SELECT orbis_parts.rowid * 4 + k FROM orbis_parts, "
                "(SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2) WHERE object = ?1)")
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
        TStyleRuns runs(aDb);
        TSqliteStatement& hits = aDb.Prepare(
            "SELECT id, x1, y1, x2, y2 FROM orbis_part_index WHERE x2 >= ?1 AND x1 <= ?2 AND y2 >= ?3 AND y1 <= ?4");
        hits.BindDouble(1, aX1).BindDouble(2, aX2).BindDouble(3, aY1).BindDouble(4, aY2);
        part.Coords = {};
        part.Object = part.Shape = 0;
        while (hits.Step())
        {
            const std::int64_t key = hits.Int64(0);
            part.Id = key >> 2;
            if (part.Id > upTo)
                continue; // indexed again past a lowered watermark: the tail below reads it
            part.Kind = static_cast<TPartKind>(key & 3);
            part.Style = runs.StyleOf(part.Id);
            part.X1 = hits.Double(1);
            part.Y1 = hits.Double(2);
            part.X2 = hits.Double(3);
            part.Y2 = hits.Double(4);
            if (!aVisit(part))
            {
                hits.Reset();
                return;
            }
        }
        hits.Reset();
    }
    TTailParts tail(aDb, upTo);
    while (tail.Step())
    {
        if (!tail.Read(part))
            continue;
        if (part.X2 < aX1 || part.X1 > aX2 || part.Y2 < aY1 || part.Y1 > aY2)
            continue;
        if (!aVisit(part))
            break;
    }
}

namespace
{

/// The box of the parts aFilter accepts, found by visiting all of them.
bool ExtentOfQuery(TSqlConnection& aDb, const std::function<bool(const TIndexedPart&)>& aFilter, double& aX1,
                   double& aY1, double& aX2, double& aY2)
{
    constexpr double Huge = std::numeric_limits<double>::max();
    TBox box;
    Query(aDb, -Huge, -Huge, Huge, Huge,
          [&](const TIndexedPart& aPart)
          {
              if (!aFilter || aFilter(aPart))
                  box.Add(aPart.X1, aPart.Y1, aPart.X2, aPart.Y2);
              return true;
          });
    return box.Put(aX1, aY1, aX2, aY2);
}

} // namespace

namespace
{

/// The cells of one R*Tree node as SQLite lays them out: a 2-byte depth (in the root), a 2-byte
/// count, then cells of a big-endian 64-bit key and four big-endian floats x1, x2, y1, y2.
class TNodeCells
{
public:
    explicit TNodeCells(std::span<const std::uint8_t> aData) : FData(aData)
    {
        const std::size_t count = FData.size() >= 4 ? (std::size_t{FData[2]} << 8 | FData[3]) : 0;
        FCount = 4 + count * CellSize <= FData.size() ? count : 0;
    }
    std::size_t Count() const { return FCount; }
    int Depth() const { return FData.size() >= 2 ? FData[0] << 8 | FData[1] : 0; }
    std::int64_t Key(std::size_t aCell) const { return static_cast<std::int64_t>(Bits(4 + aCell * CellSize, 8)); }
    /// Coordinate 0..3 (x1, x2, y1, y2) of a cell.
    double Coordinate(std::size_t aCell, int anIndex) const
    {
        const auto offset = 4 + aCell * CellSize + 8 + static_cast<std::size_t>(anIndex) * 4;
        return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(Bits(offset, 4))));
    }

private:
    static constexpr std::size_t CellSize = 8 + 4 * 4;
    std::uint64_t Bits(std::size_t anOffset, int aBytes) const
    {
        std::uint64_t bits = 0;
        for (int i = 0; i < aBytes; ++i)
            bits = (bits << 8) | FData[anOffset + static_cast<std::size_t>(i)];
        return bits;
    }
    std::span<const std::uint8_t> FData;
    std::size_t FCount = 0;
};

/// Visits every indexed part up to anUpTo by reading the R*Tree's nodes level by level from the
/// root: for a question about all parts, such as the extent of one style, decoding the cells here
/// is several times faster than SQLite's R*Tree cursor handing them over a row at a time.
void VisitIndexedParts(TSqliteDatabase& aDb, std::int64_t anUpTo, const std::function<void(const TIndexedPart&)>& aVisit)
{
    TStyleRuns runs(aDb);
    TSqliteStatement& readNode = aDb.Prepare("SELECT data FROM orbis_part_index_node WHERE nodeno = ?1");
    std::vector<std::int64_t> level{1};
    int depth = -1; // the root's, read with it
    TIndexedPart part;
    for (int height = 0; !level.empty(); ++height)
    {
        std::vector<std::int64_t> below;
        for (const std::int64_t node : level)
        {
            readNode.Reset().BindInt64(1, node);
            if (!readNode.Step())
                continue;
            const TNodeCells cells(readNode.Blob(0));
            if (depth < 0)
                depth = cells.Depth();
            for (std::size_t i = 0; i < cells.Count(); ++i)
            {
                const std::int64_t key = cells.Key(i);
                if (height < depth)
                {
                    below.push_back(key);
                    continue;
                }
                part.Id = key >> 2;
                if (part.Id > anUpTo)
                    continue; // indexed again past a lowered watermark: read with the tail
                part.Kind = static_cast<TPartKind>(key & 3);
                part.Style = runs.StyleOf(part.Id);
                part.X1 = cells.Coordinate(i, 0);
                part.X2 = cells.Coordinate(i, 1);
                part.Y1 = cells.Coordinate(i, 2);
                part.Y2 = cells.Coordinate(i, 3);
                aVisit(part);
            }
        }
        readNode.Reset();
        if (height >= depth)
            break;
        level = std::move(below);
    }
}

} // namespace

bool Extent(TSqliteDatabase& aDb, const std::function<bool(const TIndexedPart&)>& aFilter, double& aX1,
            double& aY1, double& aX2, double& aY2)
{
    const std::int64_t upTo = IndexedUpTo(aDb);
    if (upTo <= 0)
        return ExtentOfQuery(aDb, aFilter, aX1, aY1, aX2, aY2);
    TBox box;
    if (aFilter)
        VisitIndexedParts(aDb, upTo,
                          [&](const TIndexedPart& aPart)
                          {
                              if (aFilter(aPart))
                                  box.Add(aPart.X1, aPart.Y1, aPart.X2, aPart.Y2);
                          });
    else
    {
        // Everything: the root node's cells cover the whole index (SQLite keeps them tight as
        // parts come and go), so one row answers instead of a scan of every part.
        TSqliteStatement& root = aDb.Prepare("SELECT data FROM orbis_part_index_node WHERE nodeno = 1");
        if (root.Step())
        {
            const TNodeCells cells(root.Blob(0));
            for (std::size_t i = 0; i < cells.Count(); ++i)
                box.Add(cells.Coordinate(i, 0), cells.Coordinate(i, 2), cells.Coordinate(i, 1), cells.Coordinate(i, 3));
        }
        root.Reset();
    }
    // The parts past the watermark are read themselves.
    TTailParts tail(aDb, upTo);
    TIndexedPart part;
    while (tail.Step())
        if (tail.Read(part) && (!aFilter || aFilter(part)))
            box.Add(part.X1, part.Y1, part.X2, part.Y2);
    return box.Put(aX1, aY1, aX2, aY2);
}

void Query(TSqlConnection& aDb, double aX1, double aY1, double aX2, double aY2,
           const std::function<bool(const TIndexedPart&)>& aVisit)
{
    if (aDb.Engine() == TSqlEngine::seSqlite)
        return Query(static_cast<TSqliteDatabase&>(aDb), aX1, aY1, aX2, aY2, aVisit);
    const auto rows = aDb.NewStatement(TailSql);
    rows->BindInt64(1, 0);
    TIndexedPart part;
    while (rows->Step())
    {
        if (!ReadTailRow(*rows, part))
            continue;
        if (part.X2 < aX1 || part.X1 > aX2 || part.Y2 < aY1 || part.Y1 > aY2)
            continue;
        if (!aVisit(part))
            break;
    }
}

bool Extent(TSqlConnection& aDb, const std::function<bool(const TIndexedPart&)>& aFilter, double& aX1,
            double& aY1, double& aX2, double& aY2)
{
    if (aDb.Engine() == TSqlEngine::seSqlite)
        return Extent(static_cast<TSqliteDatabase&>(aDb), aFilter, aX1, aY1, aX2, aY2);
    return ExtentOfQuery(aDb, aFilter, aX1, aY1, aX2, aY2);
}

} // namespace orbis::SpatialIndex
