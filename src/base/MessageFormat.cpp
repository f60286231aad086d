/*
 * Builds a text by copying aFormat and filling each %s or %d with the next argument in order; %%
 * gives one percent sign, and any other % sequence or a lone trailing % is copied unchanged.
 */
#include "base/MessageFormat.h"

namespace orbis
{

std::string FormatMessage(std::string_view aFormat, std::initializer_list<std::string_view> anArgs)
{
    std::string result;
    result.reserve(aFormat.size() + 16 * anArgs.size());
    auto argument = anArgs.begin();
    for (std::size_t i = 0; i < aFormat.size(); ++i)
    {
        if (aFormat[i] == '%' && i + 1 < aFormat.size())
        {
            const char spec = aFormat[i + 1];
            if (spec == '%')
            {
                result += '%';
                ++i;
                continue;
            }
            if (spec == 'd' || spec == 's')
            {
                // A placeholder with no argument left adds nothing: "%s and %s" with the single
                // argument "x" gives "x and ".
                if (argument != anArgs.end())
                    result += *argument++;
                ++i;
                continue;
            }
        }
        result += aFormat[i];
    }
    return result;
}

} // namespace orbis
