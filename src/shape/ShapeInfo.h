#pragma once

#include "shape/Encoding.h"

#include <memory>
#include <string>

namespace orbis
{

class TShapeFile;

/// The summary the import wizard shows of a shapefile before importing it, plus the code page
/// that the .cpg beside it selects, as lines of text (UTF-8, "\n" after each):
///
///     Файл: /data/roads.shp
///     Размер файла: 1234 байт
///     Количество объектов: 25
///     Тип объектов: Линейные
///     Количество полей в таблице: 3
///     Границы:
///     XMin<TAB>4
///     YMin<TAB>7
///     XMax<TAB>11
///     YMax<TAB>21
///     Кодировка: UTF 8 (файл roads.cpg)
///
/// Numbers use the user's decimal separator. A file that cannot be opened for import is refused
/// with an EError whose message says why (the same message the wizard would show, with the
/// file named where the reader's own text does not say which file failed). Opening the table may
/// correct its header in place, as the import does.
std::string ShapeInfoText(const std::string& aShpFileName,
                          TEncoding aDefaultEncoding = TEncoding::enWindows1251);

/// Opens a shapefile for a command line: as TShapeFile's constructor does, but a refusal always
/// names the file at fault and what is wrong with it, since the readers' own texts (the wizard's
/// "Invalid DBF file.", "Stream read error", "Неизвестный код файла", or the table reader's silent
/// abort) say neither. Raises EError.
std::unique_ptr<TShapeFile> OpenShapeFileNamingFaults(const std::string& aShpFileName, TEncoding anEncoding);

/// The wizard's name of a shape type: "Точечные", "Линейные", "Площадные", "Многоточечные";
/// empty for any other code.
std::string ShapeTypeCaption(std::int32_t aShapeType);

} // namespace orbis
