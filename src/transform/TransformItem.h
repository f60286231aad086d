#pragma once

#include "transform/CoordSpace.h"

#include <memory>
#include <string>
#include <string_view>

namespace orbis
{

class TTransformData;

/// One step of a transformation chain. Every change of a value is reported to the chain that
/// holds the item (if any), which notifies its observer. Value texts that are not the expected
/// numbers raise EConvertError.
class TTransformItem
{
public:
    TTransformItem() = default;
    TTransformItem(const TTransformItem&) = delete;
    TTransformItem& operator=(const TTransformItem&) = delete;
    virtual ~TTransformItem() = default;

    /// A new item of the same class with the same values and no owner.
    virtual std::unique_ptr<TTransformItem> CreateCopy() const = 0;
    /// Composes this step after everything already in aTransform.
    virtual void AddTo(TCoordSpace& aTransform) const = 0;
    /// The one-line Russian caption of the editor's list, in the user's number settings.
    virtual std::string GetCaption() const = 0;
    /// The value text of the chain's text and stream forms ("10 20", "0.5").
    virtual std::string GetAsString() const = 0;
    virtual void SetAsString(std::string_view aText) = 0;
    /// The class name, as error messages name the item.
    virtual const char* ClassName() const = 0;

    /// The chain that holds the item, or null.
    TTransformData* Owner() const { return FOwner; }

protected:
    /// Reports a change of the item's values to its owner.
    void Changed();

private:
    friend class TTransformData;
    TTransformData* FOwner = nullptr; // a back-reference: the chain owns the item, not the reverse
};

} // namespace orbis
