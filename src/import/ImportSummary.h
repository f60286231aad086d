#pragma once

#include "shape/Encoding.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orbis
{

class TShapeFile;

/// What the wizard's first page shows of an opened shapefile, each value as the text it shows.
struct TImportSummary
{
    std::string FileSize;                 ///< "<size> байт"
    std::string FeatureCount;             ///< the count, or "Не определено" for 0
    std::optional<std::string> ShapeType; ///< "Точечные" ...; nothing for a type not imported
    std::int32_t ShapeTypeCode = 0;
    std::string FieldCount;
    std::string XMin, YMin, XMax, YMax; ///< "XMin<TAB><general 15-digit form>"
};

TImportSummary SummaryOf(const TShapeFile& aShapeFile);

/// The name of an imported shape type: "Точечные", "Линейные", "Площадные", "Многоточечные";
/// nothing for any other code.
std::optional<std::string> ShapeTypeName(std::int32_t aShapeType);

/// aName, a tab, then the value in the general 15-digit form with the user's decimal separator.
std::string BoundText(const char* aName, double aValue);

/// The summary as lines of text (UTF-8, "\n" after each), as `orbis info` prints it, followed by
/// the code page the .cpg beside the file selects:
///
///     Файл: /data/roads.shp
///     Размер файла: 1234 байт
///     Количество объектов: 25
///     Тип объектов: Линейные
///     Количество полей в таблице: 3
///     Границы:
///     XMin<TAB>4
///     ...
///     Кодировка: UTF 8 (файл roads.cpg)
///     Рекомендуемая кодировка: UTF 8 — файл roads.cpg называет кодировку "UTF-8"
///
/// then the notes of ShapeFileNotes (Z and M, a damaged index, the coordinate system, fields that
/// share a host field, surplus rows), one per line; anImportZM says whether Z and M records will
/// be imported. A shape type with Z or M reads as its 2D name with the format's name after it
/// ("Точечные (PointZ)"). A file that cannot be opened is refused with an EError naming the file
/// at fault.
std::string ShapeInfoText(const std::string& aShpFileName,
                          TEncoding aDefaultEncoding = TEncoding::enWindows1251, bool anImportZM = false);

} // namespace orbis
