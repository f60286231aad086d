#pragma once

#include "shape/Encoding.h"

#include <optional>

namespace orbis
{

/// Whether the file bounds lie within the territory, edges included. A comparison that involves
/// a value that is not a number counts as satisfied.
bool BoundsFitTerritory(const TDRect& aFile, const TDRect& aTerritory);

/// The four area coordinates after growing: a value is set when it is a number; an unset one
/// must not be written to the host.
struct TGrownArea
{
    std::optional<double> X1, Y1, X2, Y2;
};

/// Normalises the area (X1..X2, Y1..Y2 swapped where reversed) and grows it to include aBounds.
/// A file bound that is not a finite number does not take part, so a damaged header never
/// reaches the host area; an area value that is not a number is replaced by the file's value.
TGrownArea GrowArea(double anX1, double anY1, double anX2, double anY2, const TDRect& aBounds);

} // namespace orbis
