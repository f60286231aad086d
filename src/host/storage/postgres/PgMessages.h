/*
 * Russian message texts for failures of the PostgreSQL storage; each %s is filled in order from
 * the argument list passed to FormatMessage, as TMapDatabase::OpenPostgres does with the database
 * address.
 */
#pragma once

namespace orbis
{
namespace PgMessages
{

inline constexpr const char* PasswordInAddress =
    "Пароль в адресе базы данных не допускается: задайте его в переменной окружения PGPASSWORD или в "
    "файле ~/.pgpass";
inline constexpr const char* NotConnected = "Не удалось подключиться к базе данных \"%s\": %s";
// OpenPostgres raises this when orbis_meta exists in the current schema but its 'format' row is
// absent or differs from the map database format name.
inline constexpr const char* NotOrbisDatabase =
    "База данных \"%s\" содержит таблицу orbis_meta, но не является базой данных Орбис";
inline constexpr const char* SqliteOnly = "Для базы данных PostgreSQL \"%s\" эта операция недоступна";
inline constexpr const char* NoPostgis =
    "Слой PostGIS не создан: в базе данных нет расширения postgis (CREATE EXTENSION postgis)";
inline constexpr const char* GeometryNotWritten = "Слой PostGIS не создан: %s";
inline constexpr const char* TextWithNul = "Текст с нулевым байтом нельзя сохранить в базе данных PostgreSQL";

} // namespace PgMessages
} // namespace orbis
