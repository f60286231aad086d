#pragma once

#include <string>
#include <vector>

namespace orbis
{

/// The shapefiles an input of `orbis import` stands for: a folder gives its .shp files (any case
/// of the extension) in name order, with those of its sub-folders when aRecursive; anything else
/// is taken as a file, to be checked when it is opened. Raises for a folder without .shp files.
std::vector<std::string> ShapeFilesOf(const std::string& anInput, bool aRecursive);

} // namespace orbis
