#pragma once

#include <ostream>

namespace orbis
{

class TMapDatabase;

/// Writes the committed content of a map database as the `orbis dump` JSON document: the map
/// objects in creation order with their shapes, parts, vertices and attribute values, the
/// attribute tables with their fields, and the territories. Streams object by object, so memory
/// does not grow with the number of objects. Raises ESqliteError when the file cannot be read;
/// stops as soon as anOutput fails, leaving the failure in the stream for the caller to report.
void WriteDump(TMapDatabase& aDb, std::ostream& anOutput);

/// Writes the project tree: each map, its layers and their styles, one per line, indented by
/// level, as "name [identifier]".
void WriteTree(const TMapDatabase& aDb, std::ostream& anOutput);

} // namespace orbis
