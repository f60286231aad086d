#pragma once

#include <cstdint>

namespace orbis
{

/// The code page of a shapefile's attribute table as the user picks it (wizard items 0, 1, 2).
enum class TEncoding : int
{
    enWindows1251 = 0,
    enMsDos866 = 1,
    enUtf8 = 2,
};

/// The code page number handed to the table reader: 866, 65001, or 1251 for every other value
/// (also one outside the enumeration).
constexpr std::uint32_t CodePageOfEncoding(TEncoding anEncoding)
{
    switch (anEncoding)
    {
    case TEncoding::enMsDos866:
        return 866;
    case TEncoding::enUtf8:
        return 65001;
    default:
        return 1251;
    }
}

/// A rectangle of map coordinates.
struct TDRect
{
    double XMin = 0.0;
    double YMin = 0.0;
    double XMax = 0.0;
    double YMax = 0.0;
};

} // namespace orbis
