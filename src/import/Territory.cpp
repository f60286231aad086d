#include "import/Territory.h"

#include <cmath>
#include <utility>

namespace orbis
{

namespace
{

// "a <= b" where a comparison with a value that is not a number counts as satisfied.
bool NotAbove(double a, double b)
{
    return !(a > b);
}

std::optional<double> NumberOrNothing(double aValue)
{
    if (std::isnan(aValue))
        return std::nullopt;
    return aValue;
}

} // namespace

bool BoundsFitTerritory(const TDRect& aFile, const TDRect& aTerritory)
{
    return NotAbove(aTerritory.XMin, aFile.XMin) && NotAbove(aFile.XMin, aTerritory.XMax) &&
           NotAbove(aTerritory.XMin, aFile.XMax) && NotAbove(aFile.XMax, aTerritory.XMax) &&
           NotAbove(aTerritory.YMin, aFile.YMin) && NotAbove(aFile.YMin, aTerritory.YMax) &&
           NotAbove(aTerritory.YMin, aFile.YMax) && NotAbove(aFile.YMax, aTerritory.YMax);
}

TGrownArea GrowArea(double anX1, double anY1, double anX2, double anY2, const TDRect& aBounds)
{
    double xMin = anX1, xMax = anX2, yMin = anY1, yMax = anY2;
    if (xMax < xMin)
        std::swap(xMin, xMax);
    if (yMax < yMin)
        std::swap(yMin, yMax);
    // "Unless the area already holds it": a comparison with a value that is not a number does not
    // hold, so such an area value gives way to the file's.
    if (std::isfinite(aBounds.XMin) && !(xMin <= aBounds.XMin))
        xMin = aBounds.XMin;
    if (std::isfinite(aBounds.XMax) && !(xMax >= aBounds.XMax))
        xMax = aBounds.XMax;
    if (std::isfinite(aBounds.YMin) && !(yMin <= aBounds.YMin))
        yMin = aBounds.YMin;
    if (std::isfinite(aBounds.YMax) && !(yMax >= aBounds.YMax))
        yMax = aBounds.YMax;
    return {NumberOrNothing(xMin), NumberOrNothing(yMin), NumberOrNothing(xMax), NumberOrNothing(yMax)};
}

} // namespace orbis
