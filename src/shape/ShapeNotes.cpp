/*
 * Collects notes about a shapefile, checking the main file first and its attribute table last. The
 * table is found with FindCompanionFile and read through TDbf only for its field definitions and
 * row count. Any std::exception there keeps the notes already gathered and drops only the table
 * ones.
 */
#include "shape/ShapeNotes.h"

#include "base/MessageFormat.h"
#include "dbf/Dbf.h"
#include "shape/CompanionFiles.h"
#include "shape/Messages.h"
#include "shape/ProjectionFile.h"
#include "shape/ShapeFile.h"
#include "shape/TextCompare.h"

namespace orbis
{

std::vector<std::string> ShapeFileNotes(const TShapeFile& aFile, bool anImportZM)
{
    std::vector<std::string> notes;
    const std::int32_t type = aFile.ShapeType();
    // Type 31 is shtMultiPatch, and it gets its own note instead of the Z/M one.
    if (type == 31)
        notes.push_back(SMultiPatchUnsupported);
    else if (HasZOrM(type))
        notes.push_back(FormatMessage(anImportZM ? SZmAsPlain : SZmSkipped, {ShapeTypeFormatName(type)}));
    if (aFile.IndexDamaged())
        notes.push_back(FormatMessage(SIndexDamaged, {std::to_string(aFile.FeatureCount())}));
    // There is no note when no coordinate system is read, and an empty unit picks the message
    // without units.
    if (const auto system = ReadCoordinateSystemName(aFile.FileName()))
        notes.push_back(system->Unit.empty() ? FormatMessage(SCoordinateSystem, {system->Name})
                                             : FormatMessage(SCoordinateSystemUnits, {system->Name, system->Unit}));
    try
    {
        const std::string tableFile = FindCompanionFile(aFile.FileName(), ".dbf");
        TDbf table;
        table.SetFilePath(ExtractFilePath(tableFile));
        table.SetTableName(ExtractFileName(tableFile));
        table.SetReadOnly(true);
        table.Open();
        const auto& defs = table.FieldDefs();
        // Each pair i < j is compared once, so n fields take n(n-1)/2 comparisons and a clash is
        // reported once per pair.
        for (std::size_t i = 0; i < defs.size(); ++i)
            for (std::size_t j = i + 1; j < defs.size(); ++j)
            {
                const std::string host = TShapeFile::ImportFieldName(defs[j].Name);
                // A field whose type maps to 0 in OrbisFieldType is left out, so only pairs that
                // both reach the import can clash.
                if (TShapeFile::OrbisFieldType(defs[i].DataType) != 0 &&
                    TShapeFile::OrbisFieldType(defs[j].DataType) != 0 &&
                    SameTextIgnoringCase(TShapeFile::ImportFieldName(defs[i].Name), host))
                    notes.push_back(FormatMessage(SFieldsShareHostField, {defs[i].Name, defs[j].Name, host}));
            }
        const std::int64_t rows = table.RecordCount();
        // A table with fewer rows than records gives no note.
        if (rows > aFile.FeatureCount())
            notes.push_back(
                FormatMessage(SMoreRowsThanRecords, {std::to_string(rows), std::to_string(aFile.FeatureCount())}));
    }
    catch (const std::exception&)
    {
    }
    return notes;
}

} // namespace orbis
