/*
 * Holds the texts of host errors as printf-style format strings; each %s takes a C string, so
 * numbers such as indices must be turned into text before formatting. Being inline constexpr, each
 * constant has a single definition across all translation units that include the header.
 */
#pragma once

// Texts of the host that users see (error texts of failing host calls and of the command line).

namespace orbis
{
namespace HostMessages
{

inline constexpr const char* Source = "Орбис";

// Texts with no %s, like this one, TableNameEmpty and NumbersExhausted, take no arguments.
inline constexpr const char* NoDatabase = "Нет открытой базы данных";
inline constexpr const char* NotOrbisDatabase = "Файл \"%s\" не является базой данных Орбис";
inline constexpr const char* DatabaseExists = "База данных \"%s\" уже существует";
inline constexpr const char* DatabaseMissing = "База данных \"%s\" не найдена";
// Two arguments in order, here and in DatabaseNotOpened: the database's name, then the text of the
// failure.
inline constexpr const char* DatabaseNotCreated = "Не удалось создать базу данных \"%s\": %s";
inline constexpr const char* DatabaseNotOpened = "Не удалось открыть базу данных \"%s\": %s";
inline constexpr const char* FolderNotWritable = "Нет права записи в папку \"%s\"";
inline constexpr const char* FileNotWritable = "Нет права записи в файл \"%s\"";
inline constexpr const char* LayerNotFound = "Слой \"%s\" не найден";
inline constexpr const char* StyleNotFound = "Стиль \"%s\" не найден";
inline constexpr const char* MapNotFound = "Карта \"%s\" не найдена";
inline constexpr const char* AreaNotFound = "Территория \"%s\" не найдена";
inline constexpr const char* ObjectNotFound = "Объект \"%s\" не найден";
inline constexpr const char* ObjectDeleted = "Объект \"%s\" удален";
inline constexpr const char* StyleOfOtherLayer = "Стиль \"%s\" не принадлежит слою объекта";
// Two numbers passed as text: the bad index, then the upper bound; the lower bound, -1, is written
// into the text itself.
inline constexpr const char* BadIndex = "Неверный индекс %s (допустимо от -1 до %s)";
inline constexpr const char* BadSpaceId = "Неверный идентификатор пространства \"%s\"";
inline constexpr const char* NumbersExhausted = "Исчерпаны номера объектов базы данных";
inline constexpr const char* BadCoordinate = "Недопустимое значение координаты: %s";
inline constexpr const char* TableNameEmpty = "Не задано имя таблицы";
inline constexpr const char* BadTableName = "Недопустимое имя таблицы \"%s\"";
inline constexpr const char* TableExists = "Таблица \"%s\" уже существует";
inline constexpr const char* TableNotCreated = "Таблица \"%s\" не создана";
inline constexpr const char* FieldNameEmpty = "Не задано имя поля";
inline constexpr const char* BadFieldName = "Недопустимое имя поля \"%s\"";
// Field name first, table name second; FieldNotFound takes them in the same order.
inline constexpr const char* FieldExists = "Поле \"%s\" уже есть в таблице \"%s\"";
inline constexpr const char* FieldNotFound = "Поле \"%s\" не найдено в таблице \"%s\"";
inline constexpr const char* BadFieldType = "Неизвестный тип поля %s";
inline constexpr const char* BadFieldSize = "Недопустимый размер поля %s";
// Takes the field's name, not the value, so the message does not show what was written.
inline constexpr const char* TypeMismatch = "Значение нельзя записать в поле \"%s\": несовместимый тип";
inline constexpr const char* DateOutOfRange = "Дата вне допустимого диапазона: %s";
inline constexpr const char* SemTableNameEmpty = "Не задано имя таблицы атрибутов";
inline constexpr const char* SemTableExists = "В слое уже есть таблица атрибутов \"%s\"";
inline constexpr const char* SemTableNotFound = "Таблица атрибутов \"%s\" не найдена в слое объекта";
inline constexpr const char* BadLinkType = "Тип связи %s не поддерживается";
inline constexpr const char* CommitFailed = "Ошибка записи изменений: %s";
// Two arguments: the index first, then how many identifiers the list holds.
inline constexpr const char* NoIdList = "Индекс %s вне списка из %s идентификаторов";

} // namespace HostMessages
} // namespace orbis
