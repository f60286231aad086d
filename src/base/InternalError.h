#pragma once

#include "base/Error.h"

#include <string>

namespace orbis
{

/// A state the program's own logic should never reach, or a value that only a programming error
/// can produce (an unknown type code, for example). The message reads
/// "Внутренняя ошибка: <text> (<operation>)".
class EInternal : public EError
{
public:
    static constexpr const char* Prefix = "Внутренняя ошибка: ";

    EInternal(const std::string& aText, const std::string& anOperation)
        : EError(Prefix + aText + " (" + anOperation + ")")
    {
    }
};

} // namespace orbis
