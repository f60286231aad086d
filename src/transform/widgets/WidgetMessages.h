#pragma once

// Texts of the transformation editors that users see.

namespace orbis::widgetmessages
{

// Number edit: default error templates. %TEXTVALUE%, %VALUE%, %MINVALUE% and %MAXVALUE% are
// replaced by the typed text, the value, and the bounds.
inline constexpr const char* NotNumber = "Введенное значение не является числом";
inline constexpr const char* Signed = "Число должно быть больше или равно нулю";
inline constexpr const char* LessMin =
    "Введенное число \"%TEXTVALUE%\" меньше допустимого значения \"%MINVALUE%\"";
inline constexpr const char* LargeMax =
    "Введенное число \"%TEXTVALUE%\" больше допустимого значения \"%MAXVALUE%\"";

// Angle edit: the notations of the view box.
inline constexpr const char* ViewDecimalDegree = "Градусы (дес.)";
inline constexpr const char* ViewRadian = "Радианы";
inline constexpr const char* ViewDegree = "Градусы";

// Transformation editor.
inline constexpr const char* ColumnCaption = "Трансформация";
inline constexpr const char* AddTranslation = "Смещение";
inline constexpr const char* AddScaling = "Увел./Сжат.";
inline constexpr const char* AddRotation = "Поворот";
inline constexpr const char* AddShear = "Сдвиг";
inline constexpr const char* Change = "Изменить";
inline constexpr const char* Delete = "Удалить";
inline constexpr const char* Clear = "Очистить";
inline constexpr const char* Up = "Поднять";
inline constexpr const char* Down = "Опустить";
inline constexpr const char* AddMenu = "Добавить";
inline constexpr const char* CopyToClipboard = "Копировать в буфер";
inline constexpr const char* PasteFromClipboard = "Вставить из буфера";
inline constexpr const char* DeleteCaption = "Предупреждение";
inline constexpr const char* DeleteQuestion = "Удалить элемент?";
inline constexpr const char* PasteNoData =
    "Ошибка вставки данных: буфер обмена не содержит данных в необходимом формате.";

// Item dialogs.
inline constexpr const char* TranslationDialog = "Смещение";
inline constexpr const char* ScalingDialog = "Увел./Сжатие";
inline constexpr const char* ShearDialog = "Сдвиг";
inline constexpr const char* RotationDialog = "Поворот";
inline constexpr const char* LabelX = "По Х:"; // Cyrillic Х, as on the forms
inline constexpr const char* LabelY = "По Y:"; // Latin Y
inline constexpr const char* LabelAngle = "Угол";
inline constexpr const char* Ok = "ОК"; // Cyrillic О and К
inline constexpr const char* Cancel = "Отмена";

} // namespace orbis::widgetmessages
