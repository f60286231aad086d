#pragma once

#include <string>
#include <vector>

namespace orbis
{

/// The key names of a registry path, "A\B\\C" -> {A, B, C}: empty names between separators go.
/// Both registries take paths this way, the system's and the stand-in's file.
inline std::vector<std::string> SplitKeyPath(const std::string& aPath)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char c : aPath)
    {
        if (c == '\\')
        {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        }
        else
            part += c;
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

} // namespace orbis
