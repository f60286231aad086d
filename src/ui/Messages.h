#pragma once

// Texts of the import wizard, its dialogs and components that users see.

namespace orbis
{

// Import wizard.
inline constexpr const char* MsgWizardCaption = "Импорт Shape-файла";
inline constexpr const char* MsgPrev = "< Назад";
inline constexpr const char* MsgNext = "Далее >";
inline constexpr const char* MsgDone = "Готово";
inline constexpr const char* MsgClose = "Закрыть";
inline constexpr const char* MsgStop = "Прервать";
inline constexpr const char* MsgBrowse = "Обзор...";
inline constexpr const char* MsgInformation = "Информация";
inline constexpr const char* MsgApplyAdvice = "Применить";
inline constexpr const char* MsgPreviewTable = "Таблица...";
inline constexpr const char* MsgImportZM = "Импортировать записи с Z и M (только X и Y)";
/// Filled with the file name and the code page's caption.
inline constexpr const char* MsgPreviewCaption = "Таблица %1 в кодировке %2";
/// Filled with the rows shown and the row count.
inline constexpr const char* MsgPreviewRows = "Показаны первые строки: %1 из %2";
inline constexpr const char* MsgSelectStyle = "Задать стиль...";
inline constexpr const char* MsgImportInto = "Импортировать в ";
inline constexpr const char* MsgWriteErrors = "Выводить информацию о некорректных объектах";
inline constexpr const char* MsgOpenDialogTitle = "Выбор Shape-файла";
inline constexpr const char* MsgOpenDialogFilter = "Shape-файлы (*.shp)";
inline constexpr const char* MsgNoFileName = "Задайте имя файла";
inline constexpr const char* MsgNoStyle = "Задайте стиль, в который будет производится импорт";
inline constexpr const char* MsgAttention = "Внимание";
inline constexpr const char* MsgYes = "Да";
inline constexpr const char* MsgNo = "Нет";
/// Filled with the processed count and the record count.
inline constexpr const char* MsgCountOf = "%d из %d";

// Style picker.
inline constexpr const char* MsgPickStyleCaption = "Выберите стиль";
inline constexpr const char* MsgMapList = "&Список карт:";
inline constexpr const char* MsgLayerList = "&Список слоев:";
inline constexpr const char* MsgStyleList = "&Список стилей:";
inline constexpr const char* MsgFilterLabel = "Фильтр:";
inline constexpr const char* MsgFilterHint = "Введите фильтр и нажмите \"Enter\"...";
inline constexpr const char* MsgResetFilter = "Сбросить фильтр";
inline constexpr const char* MsgFindItem = "Найти ...";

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
