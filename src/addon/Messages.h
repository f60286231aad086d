#pragma once

// Texts of the add-on shell that people see (UTF-8). Tests assert them verbatim.

namespace orbis::messages
{

/// Internal reason of a failed add-on registration (returned as E_FAIL, shown to no one).
inline constexpr const char* AddonRegistrationFailed = "Ошибка при регистрации расширения";
/// Source of the error reports of the macro list object.
inline constexpr const char* MacroListSource = "Список макросов";
/// %s: the class name of the helper that was checked.
inline constexpr const char* NotLinkedWithOrbis = "Ошибка доступа %s, не установлена связь с Орбис";
inline constexpr const char* DatabaseClosed = "Ошибка доступа, закрыта база данных";
/// %s: the identifier as given.
inline constexpr const char* InvalidGlobalId = "Ошибочный идентификатор объекта \"%s\"";
/// A host service was called while the add-on is not connected to the host.
inline constexpr const char* ServiceNotConnected = "сервис Орбис не подключен";

} // namespace orbis::messages
