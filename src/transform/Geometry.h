#pragma once

// The geometry kernel in one include: coordinate space, decomposition, angle notation and the
// number reader shared by every text form of the transformation model.

#include "base/NumberFormat.h"
#include "transform/AffineDecomposition.h"
#include "transform/AngleNotation.h"
#include "transform/CoordSpace.h"
#include "transform/GeometryErrors.h"
