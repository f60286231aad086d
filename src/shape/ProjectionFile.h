#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbis
{

/// The coordinate system a .prj beside a shapefile names.
struct TCoordinateSystemName
{
    std::string Name; ///< "WGS_1984_UTM_Zone_33N", "GCS_WGS_1984" ...
    std::string Unit; ///< "Meter", "Degree" ...; empty when the text names none
};

/// The name and unit of a well-known-text coordinate system: the name of its outermost
/// PROJCS, GEOGCS, GEOCCS or COMPD_CS node and the last UNIT in the text (the outermost node's
/// own unit comes after those of its children). Nothing for a text without such a node.
std::optional<TCoordinateSystemName> ParseCoordinateSystemName(std::string_view aWkt);

/// The coordinate system of the .prj beside a shapefile (found regardless of the case of its
/// name); nothing when there is none or it names none. Reads at most 64 KB; never throws.
std::optional<TCoordinateSystemName> ReadCoordinateSystemName(const std::string& aShpFileName);

} // namespace orbis
