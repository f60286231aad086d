#pragma once

// Texts of the transformation model that users see or that other programs rely on.

namespace orbis::messages
{

inline constexpr const char* InvalidAngle = "Некорректное значение угла";
inline constexpr const char* StreamExpectsLess = "Ошибка при считывании трансформации. Ожидается \"<\"";
inline constexpr const char* StreamReadError = "Stream read error";
inline constexpr const char* ConversionFailed = "Ошибка конвертации";
/// Followed by the item's class name and a closing double quote.
inline constexpr const char* SaveToXmlUnknownItem = "TTransformData.SaveToXML не известный тип элемента \"";
/// Followed by the type text and a closing double quote.
inline constexpr const char* LoadFromXmlUnknownType =
    "TTransformData.LoadFomXML не известный тип элемента \"";

inline constexpr const char* StreamWriteError = "Stream write error";

// Captions of the chain's items: the prefix, then the values ("%f" with two decimals).
inline constexpr const char* TranslationCaption = "Смещение: по X = ";
inline constexpr const char* ScalingCaption = "Увел./Сжатие: по X = ";
inline constexpr const char* ShearCaption = "Сдвиг: по X = ";
inline constexpr const char* CaptionYPart = "; по Y = ";
inline constexpr const char* RotationCaption = "Поворот: Угол = ";

} // namespace orbis::messages
