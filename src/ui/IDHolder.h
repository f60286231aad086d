#pragma once

#include "hostapi/Z7Records.h"

#include <string_view>

namespace orbis
{

/// What a node of the project tree stands for.
enum class TIDHolderKind
{
    idMap = 0,
    idLayer = 1,
    idStyle = 2,
};

/// A host project item (map, layer or style) by identifier and kind; attached to every node of
/// the style picker's tree. An identifier longer than 15 characters is cut, never refused.
class TIDHolder
{
public:
    TIDHolder(const TZ7ID& anID, TIDHolderKind aKind) : ID(anID), Kind(aKind) {}
    /// anID: 8-bit text of the add-on services (ANSI bytes).
    TIDHolder(std::string_view anID, TIDHolderKind aKind) : ID(anID), Kind(aKind) {}

    TZ7ID ID;
    TIDHolderKind Kind;
};

/// Exact comparison of two length-prefixed identifiers: same length, same bytes, case-sensitive.
inline bool SameID(const TZ7ID& a, const TZ7ID& b)
{
    return a.Bytes() == b.Bytes();
}

} // namespace orbis
