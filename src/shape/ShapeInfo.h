#pragma once

#include "shape/Encoding.h"

#include <memory>
#include <string>
#include <vector>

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
///
/// After these come the encoding advisor's line ("Рекомендуемая кодировка: ...") and the notes of
/// ShapeFileNotes, one per line.
std::string ShapeInfoText(const std::string& aShpFileName,
                          TEncoding aDefaultEncoding = TEncoding::enWindows1251, bool anImportZM = false);

/// What the summary adds to the wizard's figures, one line each, in this order: how a shape type
/// with Z or M will be treated (skipped, or X and Y only when anImportZM is set); a record count
/// taken by walking the main file because the index is damaged; the .prj's coordinate system and
/// unit; a warning for every two table fields that go to one host field (ID and ID_), and one
/// when the table has more rows than the main file has records. Never throws for a table the
/// reader refuses (opening the file for import says why).
std::vector<std::string> ShapeFileNotes(const TShapeFile& aFile, bool anImportZM);

/// Opens a shapefile for a command line: as TShapeFile's constructor does, but a refusal always
/// names the file at fault and what is wrong with it, since the readers' own texts (the wizard's
/// "Invalid DBF file.", "Stream read error", "Неизвестный код файла", or the table reader's silent
/// abort) say neither. Raises EError.
std::unique_ptr<TShapeFile> OpenShapeFileNamingFaults(const std::string& aShpFileName, TEncoding anEncoding);

/// The wizard's name of a shape type: "Точечные", "Линейные", "Площадные", "Многоточечные";
/// empty for any other code.
std::string ShapeTypeCaption(std::int32_t aShapeType);

} // namespace orbis
