/*
 * Holds the wizard's and the picker's user-visible texts as narrow string constants in UTF-8.
 * Being inline constexpr, each has a single definition in every translation unit that includes
 * this header.
 */
#pragma once

// Texts of the import wizard and the style picker that users see.

namespace orbis
{

// Import wizard.
inline constexpr const char* MsgWizardCaption = "Импорт Shape-файла";
// MsgDone and MsgStop are the alternate captions of Next and Close that TWizardButtons picks
// through NextIsDone and CloseIsStop.
inline constexpr const char* MsgPrev = "< Назад";
inline constexpr const char* MsgNext = "Далее >";
inline constexpr const char* MsgDone = "Готово";
inline constexpr const char* MsgClose = "Закрыть";
inline constexpr const char* MsgStop = "Прервать";
inline constexpr const char* MsgBrowse = "Обзор...";
inline constexpr const char* MsgInformation = "Информация";
inline constexpr const char* MsgSelectStyle = "Задать стиль...";
// Ends in a space so that text appended to it stays separated.
inline constexpr const char* MsgImportInto = "Импортировать в ";
inline constexpr const char* MsgWriteErrors = "Выводить информацию о некорректных объектах";
inline constexpr const char* MsgOpenDialogTitle = "Выбор Shape-файла";
inline constexpr const char* MsgOpenDialogFilter = "Shape-файлы (*.shp)";
// Shown in the error box when a step needs a file or a style that was not chosen.
inline constexpr const char* MsgNoFileName = "Задайте имя файла";
inline constexpr const char* MsgNoStyle = "Задайте стиль, в который будет производится импорт";
inline constexpr const char* MsgAttention = "Внимание";
inline constexpr const char* MsgYes = "Да";
inline constexpr const char* MsgNo = "Нет";
/// Filled with the processed count and the record count.
inline constexpr const char* MsgCountOf = "%d из %d";

// Style picker.
inline constexpr const char* MsgPickStyleCaption = "Выберите стиль";
// The ampersand marks the following letter as the label's keyboard mnemonic in Qt.
inline constexpr const char* MsgMapList = "&Список карт:";
inline constexpr const char* MsgLayerList = "&Список слоев:";
inline constexpr const char* MsgStyleList = "&Список стилей:";
inline constexpr const char* MsgFilterLabel = "Фильтр:";
// The inner quotes are escaped so that the hint shows the key name in quotation marks.
inline constexpr const char* MsgFilterHint = "Введите фильтр и нажмите \"Enter\"...";
inline constexpr const char* MsgResetFilter = "Сбросить фильтр";
inline constexpr const char* MsgFindItem = "Найти ...";

} // namespace orbis
