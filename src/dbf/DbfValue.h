#pragma once

#include <cstdint>
#include <string>

namespace orbis
{

/// What a field of the current row holds, as the reader decodes it.
enum class TDbfValueKind
{
    vkNull,     ///< no value: blank, unreadable number, all-zero binary, FoxPro null, or a kind not decoded
    vkText,     ///< Text (UTF-8, after the code-page conversion)
    vkInteger,  ///< Integer
    vkFloat,    ///< Number
    vkBoolean,  ///< Boolean
    vkDateTime, ///< Number: days since 30 December 1899
    vkCurrency, ///< Integer: the amount times 10000 (FoxPro Y)
};

/// One field value of the current row. A date that does not exist reads as date-time 0, as the
/// format's readers give it, and is marked ImpossibleDate so that a client can treat it as null.
struct TDbfValue
{
    TDbfValueKind Kind = TDbfValueKind::vkNull;
    std::string Text;
    std::int64_t Integer = 0;
    double Number = 0.0;
    bool Boolean = false;
    bool ImpossibleDate = false;

    bool IsNull() const { return Kind == TDbfValueKind::vkNull; }
};

} // namespace orbis
