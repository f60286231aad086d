#include "host/storage/postgres/PgGeometry.h"

#include "host/storage/MapRecords.h"
#include "host/storage/SqliteDatabase.h"

#include <cstdint>
#include <cstdlib>
#include <vector>
#include <string_view>

namespace orbis
{

namespace
{

/// One contour part as well-known binary: its vertex blob already holds little-endian x, y pairs,
/// so a part of one vertex becomes a Point and a longer one a LineString by putting the header
/// (byte order, type, and for a line the vertex count as a little-endian 32-bit number) before it.
/// A closed part keeps no closing vertex; the ring gets it back before the rings become areas.
constexpr const char* PartWkb =
    "CASE WHEN p.vertex_count = 1 THEN '\\x0101000000'::bytea || substring(p.coords FROM 1 FOR 16) "
    "ELSE '\\x0102000000'::bytea || set_byte(set_byte(set_byte(set_byte('\\x00000000'::bytea, "
    "0, (p.vertex_count & 255)::int), 1, ((p.vertex_count >> 8) & 255)::int), "
    "2, ((p.vertex_count >> 16) & 255)::int), 3, ((p.vertex_count >> 24) & 255)::int) || p.coords END";

/// Each object's geometry as (object, geom) rows, of the parts aFilter picks: aFilter follows
/// "FROM orbis_parts p" and ends in a condition joined by AND (or in WHERE); ?1 is the SRID.
std::string GeometriesSql(const std::string& aFilter)
{
    return "SELECT q.object, ST_SetSRID("
           "CASE WHEN bool_and(q.vertex_count = 1) THEN CASE WHEN count(*) = 1 THEN (array_agg(q.part))[1] "
           "ELSE ST_Multi(ST_Collect(q.part)) END "
           "WHEN bool_or(q.closed <> 0) THEN ST_Multi(ST_BuildArea(ST_Collect(q.part))) "
           "ELSE ST_Multi(ST_Collect(q.part)) END, ?1) AS geom "
           "FROM (SELECT w.object, w.closed, w.vertex_count, CASE WHEN w.closed <> 0 AND w.vertex_count > 1 "
           "AND NOT ST_IsClosed(w.raw) THEN ST_AddPoint(w.raw, ST_StartPoint(w.raw)) ELSE w.raw END AS part "
           "FROM (SELECT p.object, p.shape, p.idx, p.closed, p.vertex_count, ST_GeomFromWKB(" +
           std::string(PartWkb) + ") AS raw FROM orbis_parts p" + aFilter +
           " p.vertex_count > 0) w ORDER BY w.object, w.shape, w.idx) q GROUP BY q.object";
}

bool IsDigits(std::string_view aText)
{
    return !aText.empty() && aText.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

int SridOfCoordinateSystem(const std::string& aName)
{
    struct TKnown
    {
        const char* Name;
        int Srid;
    };
    static const TKnown known[] = {
        {"GCS_WGS_1984", 4326},
        {"WGS 84", 4326},
        {"GCS_North_American_1927", 4267},
        {"GCS_North_American_1983", 4269},
        {"GCS_ETRS_1989", 4258},
        {"GCS_Pulkovo_1942", 4284},
        {"GCS_South_American_1969", 4618},
        {"WGS_1984_Web_Mercator_Auxiliary_Sphere", 3857},
        {"WGS_84_Pseudo_Mercator", 3857},
        {"WGS 84 / Pseudo-Mercator", 3857},
    };
    for (const TKnown& entry : known)
        if (aName == entry.Name)
            return entry.Srid;
    // UTM zones on WGS 84: 326NN north, 327NN south.
    for (const std::string_view prefix : {"WGS_1984_UTM_Zone_", "WGS 84 / UTM zone "})
        if (std::string_view(aName).starts_with(prefix))
        {
            std::string_view zone = std::string_view(aName).substr(prefix.size());
            if (zone.size() < 2)
                return 0;
            const char hemisphere = zone.back();
            zone.remove_suffix(1);
            if (!IsDigits(zone) || zone.size() > 2 || (hemisphere != 'N' && hemisphere != 'S'))
                return 0;
            const int number = std::atoi(std::string(zone).c_str());
            if (number < 1 || number > 60)
                return 0;
            return (hemisphere == 'N' ? 32600 : 32700) + number;
        }
    return 0;
}

bool PgPublishGeometry(TSqlConnection& aSql, const std::string& aTable, int aSrid)
{
    auto& postgis = aSql.Prepare("SELECT to_regtype('geometry') IS NOT NULL");
    const bool hasPostgis = postgis.Step() && postgis.Int64(0) != 0;
    postgis.Reset();
    if (!hasPostgis || aTable.empty())
        return false;

    // A transaction of its own without the writers' lock: only this import writes its table, and
    // the other importers of the team need not wait for its layer.
    struct TLayerTransaction
    {
        TSqlConnection& Sql;
        bool Done = false;
        explicit TLayerTransaction(TSqlConnection& aConnection) : Sql(aConnection) { Sql.Exec("BEGIN"); }
        ~TLayerTransaction()
        {
            if (!Done)
                Sql.Rollback();
        }
        void Commit()
        {
            Sql.Exec("COMMIT");
            Done = true;
        }
    } transaction(aSql);
    const std::string inSchema =
        " FROM pg_catalog.pg_class c JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
        "WHERE c.relname = ?1 AND c.relnamespace = "
        "pg_catalog.current_schema()::regnamespace AND NOT a.attisdropped";
    auto& table = aSql.Prepare("SELECT count(*)" + inSchema + " AND a.attname = ?2");
    table.BindText(1, aTable).BindText(2, DbLinkColumn);
    const bool exists = table.Step() && table.Int64(0) != 0;
    table.Reset();
    if (!exists)
        return false;
    table.BindText(1, aTable).BindText(2, PgGeometryColumn);
    const bool fresh = table.Step() && table.Int64(0) == 0;
    table.Reset();

    const std::string quoted = QuoteIdentifier(aTable);
    const std::string column = QuoteIdentifier(PgGeometryColumn);
    int srid = aSrid;
    if (fresh)
        aSql.Exec("ALTER TABLE " + quoted + " ADD COLUMN " + column + " geometry(Geometry, " +
                  std::to_string(srid) + ")");
    else
    {
        // Rows added later may be of another type than the column was typed for.
        auto& current =
            aSql.Prepare("SELECT srid FROM geometry_columns WHERE f_table_schema = current_schema() "
                         "AND f_table_name = ?1 AND f_geometry_column = ?2");
        current.BindText(1, aTable).BindText(2, PgGeometryColumn);
        if (current.Step())
            srid = static_cast<int>(current.Int64(0));
        current.Reset();
        aSql.Exec("ALTER TABLE " + quoted + " ALTER COLUMN " + column + " TYPE geometry(Geometry, " +
                  std::to_string(srid) + ")");
    }

    aSql.Prepare("UPDATE " + quoted + " AS t SET " + column + " = g.geom FROM (" +
                 GeometriesSql(" JOIN " + quoted + " r ON r." + QuoteIdentifier(DbLinkColumn) +
                               " = p.object WHERE r." + column + " IS NULL AND") +
                 ") g WHERE t." + QuoteIdentifier(DbLinkColumn) + " = g.object")
        .BindInt64(1, srid)
        .Execute();

    // One type for every row: the column says so, which programs that list layers by type prefer.
    auto& types = aSql.Prepare("SELECT DISTINCT GeometryType(" + column + ") FROM " + quoted + " WHERE " +
                               column + " IS NOT NULL LIMIT 2");
    std::vector<std::string> found;
    while (types.Step())
        found.push_back(types.Text(0));
    types.Reset();
    if (found.size() == 1 &&
        found.front().find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos)
        aSql.Exec("ALTER TABLE " + quoted + " ALTER COLUMN " + column + " TYPE geometry(" + found.front() +
                  ", " + std::to_string(srid) + ")");
    if (fresh)
        aSql.Exec("CREATE INDEX ON " + quoted + " USING GIST (" + column + ")");
    transaction.Commit();
    aSql.Exec("ANALYZE " + quoted);
    return true;
}

void PgRefreshGeometry(TSqlConnection& aSql, const std::string& aTable, const std::vector<std::int64_t>& anObjects)
{
    if (anObjects.empty())
        return;
    // Only a table that was made a layer has the column, and then the database has PostGIS: asked
    // first without PostGIS's functions, as a failing statement would take the batch with it.
    auto& layer = aSql.Prepare("SELECT a.atttypmod FROM pg_catalog.pg_class c JOIN pg_catalog.pg_attribute a ON "
                               "a.attrelid = c.oid WHERE c.relname = ?1 AND c.relnamespace = "
                               "pg_catalog.current_schema()::regnamespace AND a.attname = ?2 AND NOT a.attisdropped");
    layer.BindText(1, aTable).BindText(2, PgGeometryColumn);
    const bool published = layer.Step();
    const std::int64_t typmod = published ? layer.Int64(0) : 0;
    layer.Reset();
    if (!published)
        return;
    auto& kind = aSql.Prepare("SELECT postgis_typmod_srid(?1::integer), upper(postgis_typmod_type(?1::integer))");
    kind.BindInt64(1, typmod);
    const bool known = kind.Step();
    const std::int64_t srid = known ? kind.Int64(0) : 0;
    const std::string type = known ? kind.Text(1) : std::string("GEOMETRY");
    kind.Reset();
    std::string numbers = "{";
    for (const std::int64_t number : anObjects)
        numbers += (numbers.size() > 1 ? "," : "") + std::to_string(number);
    numbers += "}";
    const std::string quoted = QuoteIdentifier(aTable);
    const std::string column = QuoteIdentifier(PgGeometryColumn);
    const std::string link = QuoteIdentifier(DbLinkColumn);
    // Only the objects with a row here: a layer's other tables hold none of a new import's objects.
    const std::string geometries = GeometriesSql(" JOIN " + quoted + " r ON r." + link +
                                                 " = p.object WHERE p.object = ANY(?2::bigint[]) AND");
    if (type != "GEOMETRY")
    {
        // A column typed for the import's one type takes an edited object of another type only
        // once it is loosened to any geometry.
        auto& other = aSql.Prepare("SELECT count(*) FROM (" + geometries + ") g WHERE GeometryType(g.geom) <> ?3");
        other.BindInt64(1, srid).BindText(2, numbers).BindText(3, type);
        const bool loosen = other.Step() && other.Int64(0) != 0;
        other.Reset();
        if (loosen)
            aSql.Exec("ALTER TABLE " + quoted + " ALTER COLUMN " + column + " TYPE geometry(Geometry, " +
                      std::to_string(srid) + ")");
    }
    // Rows written again came back without a geometry; a row whose object lost its parts keeps none.
    aSql.Prepare("UPDATE " + quoted + " AS t SET " + column + " = g.geom FROM (SELECT o.object, x.geom FROM "
                 "unnest(?2::bigint[]) AS o(object) LEFT JOIN (" + geometries + ") x ON x.object = o.object) g "
                 "WHERE t." + link + " = g.object")
        .BindInt64(1, srid)
        .BindText(2, numbers)
        .Execute();
}

} // namespace orbis
