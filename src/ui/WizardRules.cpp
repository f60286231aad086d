#include "ui/WizardRules.h"

#include "base/NumberFormat.h"
#include "ui/WizardMessages.h"

#include <cmath>

namespace orbis
{

TEncoding EncodingOfItemIndex(int anItemIndex)
{
    switch (anItemIndex)
    {
    case 1:
        return TEncoding::enMsDos866;
    case 2:
        return TEncoding::enUtf8;
    default:
        return TEncoding::enWindows1251;
    }
}

int ItemIndexOfEncoding(TEncoding anEncoding)
{
    switch (anEncoding)
    {
    case TEncoding::enMsDos866:
        return 1;
    case TEncoding::enUtf8:
        return 2;
    default:
        return 0;
    }
}

std::string FileSizeText(std::int64_t aSize)
{
    return std::to_string(aSize) + MsgBytesSuffix;
}

std::string FeatureCountText(std::int32_t aCount)
{
    return aCount == 0 ? std::string(MsgUnknownCount) : std::to_string(aCount);
}

std::optional<std::string> ShapeTypeText(std::int32_t aShapeType)
{
    switch (aShapeType)
    {
    case 1:
        return MsgPointShapes;
    case 3:
        return MsgLineShapes;
    case 5:
        return MsgAreaShapes;
    case 8:
        return MsgMultiPointShapes;
    default:
        return std::nullopt;
    }
}

std::string BoundText(const char* aName, double aValue)
{
    return std::string(aName) + '\t' + FormatGeneral(aValue);
}

std::string CountText(std::int32_t aProcessed, std::int32_t aTotal)
{
    return std::to_string(aProcessed) + " из " + std::to_string(aTotal);
}

bool IsProgressRefreshDue(std::int32_t aProcessed, std::int32_t aFeatureCount)
{
    return aProcessed % ProgressRefreshInterval == 0 || aProcessed >= aFeatureCount;
}

namespace
{

// "a <= b" where a comparison with a value that is not a number counts as satisfied.
bool NotAbove(double a, double b)
{
    return !(a > b);
}

} // namespace

bool BoundsFitTerritory(const TDRect& aFile, const TDRect& aTerritory)
{
    return NotAbove(aTerritory.XMin, aFile.XMin) && NotAbove(aFile.XMin, aTerritory.XMax) &&
           NotAbove(aTerritory.XMin, aFile.XMax) && NotAbove(aFile.XMax, aTerritory.XMax) &&
           NotAbove(aTerritory.YMin, aFile.YMin) && NotAbove(aFile.YMin, aTerritory.YMax) &&
           NotAbove(aTerritory.YMin, aFile.YMax) && NotAbove(aFile.YMax, aTerritory.YMax);
}

namespace
{

std::optional<double> NumberOrNothing(double aValue)
{
    if (std::isnan(aValue))
        return std::nullopt;
    return aValue;
}

} // namespace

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

TWizardButtons WizardButtons(int aPageIndex, int aPageCount, bool aFinished)
{
    TWizardButtons result;
    if (aFinished)
    {
        result.NextIsDone = true;
        return result;
    }
    result.PrevEnabled = aPageIndex > 0 && aPageIndex < aPageCount - 1;
    result.NextEnabled = aPageIndex < aPageCount - 1;
    result.NextIsDone = aPageIndex == aPageCount - 2;
    result.CloseIsStop = aPageIndex == aPageCount - 1;
    return result;
}

} // namespace orbis
