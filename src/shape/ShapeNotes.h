#pragma once

#include <string>
#include <vector>

namespace orbis
{

class TShapeFile;

/// What a summary adds to the wizard's figures, one line each, in this order: how a shape type
/// with Z or M will be treated (skipped, or X and Y only when anImportZM is set); a record count
/// taken by walking the main file because the index is damaged; the .prj's coordinate system and
/// unit; a warning for every two table fields that go to one host field (ID and ID_), and one
/// when the table has more rows than the main file has records. The table is opened read-only;
/// one the reader refuses adds no line (opening the file for import says why).
std::vector<std::string> ShapeFileNotes(const TShapeFile& aFile, bool anImportZM);

} // namespace orbis
