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

} // namespace orbis
