#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orbis
{

class TSqlConnection;

/// The name of the PostGIS geometry column added to an imported attribute table.
constexpr const char* PgGeometryColumn = "orbis_geometry";

/// The EPSG number of a .prj's coordinate system name when it is one of the common ones this host
/// knows ("GCS_WGS_1984", "WGS_1984_UTM_Zone_33N", "WGS_1984_Web_Mercator_Auxiliary_Sphere"...);
/// 0 (unknown) otherwise.
int SridOfCoordinateSystem(const std::string& aName);

/// Gives an imported attribute table a PostGIS geometry column that other programs (QGIS, ogrinfo,
/// ogr2ogr) read as a layer: each row's object's contour parts as a geometry — a Point or
/// MultiPoint, a MultiLineString, or a MultiPolygon whose holes are the rings inside others. Rows
/// that have none yet are filled, in one transaction; a new column is typed when all its rows have
/// one type and gets its spatial index after it is filled. aSrid is used for a new column (0:
/// unknown system); an existing column keeps its own. Returns false, changing nothing, when the
/// database has no PostGIS or the table does not exist; a failing statement raises ESqlError.
bool PgPublishGeometry(TSqlConnection& aSql, const std::string& aTable, int aSrid);

/// Draws the geometry of the rows of anObjects in a table made a layer by PgPublishGeometry again
/// from their objects' parts, inside the caller's transaction: called when the objects are written
/// again, so no row keeps the geometry of an object as it was (a row of an object without parts
/// gets none). A column typed for one kind of geometry is loosened when an object now has another.
/// Nothing happens to a table that has no geometry column.
void PgRefreshGeometry(TSqlConnection& aSql, const std::string& aTable, const std::vector<std::int64_t>& anObjects);

} // namespace orbis
