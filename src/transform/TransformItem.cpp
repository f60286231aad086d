/*
 * Forwards an item's change report to its owning chain, if it has one.
 */
#include "transform/TransformItem.h"

#include "transform/TransformData.h"

namespace orbis
{

void TTransformItem::Changed()
{
    if (FOwner)
        FOwner->Changed();
}

} // namespace orbis
