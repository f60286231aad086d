#pragma once

// Texts of the import session that users see: the summary of a file, the territory question and
// the log's final lines. The wizard and `orbis import` show the same texts from here.

namespace orbis::ImportMessages
{

// The summary of a file.
inline constexpr const char* FileCaption = "Файл";
inline constexpr const char* FileSizeCaption = "Размер файла";
inline constexpr const char* FeatureCountCaption = "Количество объектов";
inline constexpr const char* ShapeTypeCaption = "Тип объектов";
inline constexpr const char* FieldCountCaption = "Количество полей в таблице";
inline constexpr const char* BoundsCaption = "Границы";
inline constexpr const char* CodePageCaption = "Кодировка:";
inline constexpr const char* BytesSuffix = " байт";
inline constexpr const char* NotDefined = "Не определено";
inline constexpr const char* PointShapes = "Точечные";
inline constexpr const char* LineShapes = "Линейные";
inline constexpr const char* AreaShapes = "Площадные";
inline constexpr const char* MultiPointShapes = "Многоточечные";
/// Filled with the shape type code.
inline constexpr const char* UnsupportedShapeType = "%d (не поддерживается)";
/// Filled with the encoding's caption and the .cpg file's name.
inline constexpr const char* CodePageFromFile = "%s (файл %s)";
/// Filled with the encoding's caption, the .cpg file's name and its first line.
inline constexpr const char* CodePageNotRecognised = "%s (файл %s: \"%s\" не распознан)";

// The territory.
inline constexpr const char* TerritoryTooSmall = "Объекты из файла не умещаются в территорию проекта";
inline constexpr const char* GrowTerritoryQuestion =
    "Продолжить (размеры территории будут расширены под импортируемые данные)?";

// The style.
/// Filled with the text that named no style.
inline constexpr const char* StyleNotFound = "Стиль \"%s\" не найден";

// The log's final lines.
inline constexpr const char* ImportFinished = "Импорт завершен";
inline constexpr const char* ImportStopped = "Импорт прерван пользователем";
/// Filled with the processed count.
inline constexpr const char* ProcessedCount = "Обработано объектов: %d";
/// Filled with the imported count.
inline constexpr const char* ImportedCount = "Импортировано объектов: %d";

} // namespace orbis::ImportMessages
