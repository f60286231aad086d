#pragma once

// Texts of the import wizard's dialogs and components that users see.

namespace orbis
{

// Tree search dialog.
inline constexpr const char* MsgSearchCaption = "Поиск";
inline constexpr const char* MsgSearchFilterLabel = "Фильтр:";
inline constexpr const char* MsgOk = "ОК";
inline constexpr const char* MsgCancel = "Отмена";
inline constexpr const char* MsgSearchNothingSelected = "ВНИМАНИЕ! Необходимо выбрать элемент.";
/// Filled with the index asked for and the number of top-level items.
inline constexpr const char* MsgTreeIndexOutOfBounds = "Index \"%d\" out of bounds \"%d\"";

// Version caption.
inline constexpr const char* MsgNoVersion = "-.-.-.-";
inline constexpr const char* VersionPlaceholder = "{version}";
/// Filled with the looked-up path and the file name.
inline constexpr const char* MsgVersionValueMissing =
    "Ошибка при получении информации (%s) о версии файла \"%s\"";

} // namespace orbis
