#pragma once

// Texts of the import engine that users see. Formats use printf placeholders and are filled by
// FormatMessage (base/MessageFormat.h); tests assert them verbatim.

namespace orbis
{

inline constexpr const char* SUnknownFileCode = "Неизвестный код файла";

inline constexpr const char* SInfNumber = "Обнаружено Inf число. %s";
inline constexpr const char* SNanValue = "Обнаружено NAN значение. %s";
inline constexpr const char* SCoordTooLarge =
    "Обнаружена координата (%s) со значением больше допустимого. %s";
inline constexpr const char* SCheckSourceCoord = "Проверка исходной координаты";
inline constexpr const char* SCheckTransformedCoord = "Проверка трансформированной координаты";
inline constexpr const char* SPointText = "x: %s, y: %s";

inline constexpr const char* SObjectReadError = "Ошибка чтения объекта (%d): %s";
inline constexpr const char* SUnknownShapeType = "Объект №%d длиной %dбайт - не опознан тип(%d)";
inline constexpr const char* SUpdateError = "Ошибка обновления данных: %s";

// Damaged files: what the loop says instead of reading garbage or giving up silently.
/// Filled with the bytes a record needs and the bytes its content length gives.
inline constexpr const char* SRecordTooShort = "Длина записи (%s байт) меньше необходимой (%s байт)";
/// Filled with the point count and the record's content length in bytes.
inline constexpr const char* SBadPointCount = "Число точек %d не соответствует длине записи (%s байт)";
/// Filled with the part count, the point count and the record's content length in bytes.
inline constexpr const char* SBadPartCount =
    "Число частей %d и число точек %d не соответствуют длине записи (%s байт)";
/// Filled with the part's number (from 0), its start index and the point count.
inline constexpr const char* SBadPartStart =
    "Начало части %d (%d) выходит за пределы 0..%d или меньше начала предыдущей части";
/// Filled with the position reached and the length the header states, both in bytes.
inline constexpr const char* SFileTruncated =
    "Файл заканчивается раньше, чем указано в его заголовке (%s байт вместо %s): чтение остановлено";
/// Filled with the record's offset and the file size, both in bytes.
inline constexpr const char* SRecordPastEnd =
    "Запись по смещению %s выходит за конец файла (%s байт): чтение остановлено";
/// Filled with the record number and the content length in words.
inline constexpr const char* SBadRecordLength =
    "Объект №%d: недопустимая длина записи (%d), чтение файла остановлено";
/// Filled with the record number and the row number.
inline constexpr const char* SDeletedRow =
    "Объект №%d не импортирован: строка %d таблицы атрибутов помечена как удаленная";
/// Filled with the row count of the table.
inline constexpr const char* STableTooShort = "В таблице атрибутов меньше строк (%d), чем записей в файле: "
                                              "остальные объекты импортируются без значений";

// Opening for a command line: refusals that name the file at fault.
inline constexpr const char* SEmptyTable =
    "Таблица атрибутов \"%s\" пуста или повреждена: размер заголовка или записи равен 0";
inline constexpr const char* STableRefused = "Таблица атрибутов \"%s\": %s";
inline constexpr const char* SDamagedFile = "Файл \"%s\" или его индекс поврежден или обрезан (%s)";
inline constexpr const char* SNotAShapeFile = "Файл \"%s\" не является Shape-файлом: %s";

// The encoding advisor's reasons (shown after the advised code page's name).
/// Filled with the .cpg's name and its first line.
inline constexpr const char* SAdviceFromCodePageFile = "файл %s называет кодировку \"%s\"";
/// Filled with the .cpg's name and its first line.
inline constexpr const char* SAdviceCodePageFileUnknown = "файл %s: \"%s\" не распознан";
inline constexpr const char* SAdviceUtf8Content = "текст таблицы записан в UTF-8";
/// Filled with the language byte in hexadecimal.
inline constexpr const char* SAdviceLanguageByte = "так указано в заголовке таблицы (байт языка %s)";
/// Filled with the language byte in hexadecimal.
inline constexpr const char* SAdviceLanguageByteUnknown = "байт языка %s таблицы не указывает известную кодировку";
inline constexpr const char* SAdviceDetector = "так определено по тексту таблицы";
inline constexpr const char* SAdviceNoEvidence = "кодировку не удалось определить, выбрана кодировка по умолчанию";
inline constexpr const char* SAdviceAsciiOnly = "в тексте таблицы только латинские буквы и цифры, подойдет любая кодировка";
/// Filled with the code page's caption.
inline constexpr const char* SPreviewCaption = "Первые строки таблицы (кодировка %s):";
/// Filled with the chosen code page's caption and the reason.
inline constexpr const char* SAdviceChosen = "Кодировка: %s — %s";
/// Filled with the advised code page's caption and the reason.
inline constexpr const char* SAdviceLine = "Рекомендуемая кодировка: %s — %s";

// Z and M shapes, damaged indexes, the coordinate system and the table: notes of the summary.
/// Filled with the shape type's name.
inline constexpr const char* SZmSkipped =
    "Тип %s содержит Z или M: такие записи пропускаются (включите импорт Z и M, чтобы взять X и Y)";
/// Filled with the shape type's name.
inline constexpr const char* SZmAsPlain = "Тип %s содержит Z или M: импортируются X и Y, Z и M отбрасываются";
inline constexpr const char* SMultiPatchUnsupported = "Тип MultiPatch не поддерживается: записи пропускаются";
/// Filled with the record count found by walking the main file.
inline constexpr const char* SIndexDamaged =
    "Индекс .shx поврежден: число записей (%d) получено по записям основного файла";
/// Filled with the coordinate system's name and its unit.
inline constexpr const char* SCoordinateSystem = "Система координат: %s";
inline constexpr const char* SCoordinateSystemUnits = "Система координат: %s, единицы: %s";
/// Filled with the two table fields and the host field.
inline constexpr const char* SFieldsShareHostField =
    "Внимание: поля таблицы %s и %s записываются в одно поле \"%s\", остается значение второго";
/// Filled with the row count and the record count.
inline constexpr const char* SMoreRowsThanRecords =
    "Внимание: в таблице атрибутов больше строк (%d), чем записей в файле (%d): лишние строки не импортируются";

} // namespace orbis
