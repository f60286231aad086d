#pragma once

// The transformation chain in one include: the chain, its items and the geometry they rest on.

#include "transform/Geometry.h"
#include "transform/TransformData.h"
#include "transform/TransformItem.h"
#include "transform/TransformItems.h"
