#pragma once

#include <QIcon>
#include <QList>
#include <QString>

namespace orbis
{

/// Icons of a tree's items, addressed by image index.
using TTreeImages = QList<QIcon>;

/// Accept flags of ITreeSource::CheckNode. The search dialog reads only the first one.
enum TCheckNodeFlag : unsigned
{
    cnfAccept = 0x1,
    cnfAcceptChildren = 0x2,
};
using TCheckNodeFlags = unsigned;
constexpr TCheckNodeFlags cnfAll = cnfAccept | cnfAcceptChildren;

/// A hierarchy the tree search dialog can copy. Items are opaque pointers owned by the source;
/// null stands for the invisible root. An implementation raises for an index it does not have.
class ITreeSource
{
public:
    virtual ~ITreeSource() = default;

    /// The icons that GetImageIndex refers to, or null.
    virtual const TTreeImages* GetImages() = 0;
    /// Sets aCaption to the item's caption; leaves it as it was for an item without one.
    virtual void GetText(void* anItem, QString& aCaption) = 0;
    /// Index into GetImages, -1 for none.
    virtual int GetImageIndex(void* anItem) = 0;
    virtual void* GetChild(void* aParent, int anIndex) = 0;
    virtual int GetChildCount(void* aParent) = 0;
    /// The dialog takes an item, and walks its children, only when cnfAccept is set.
    virtual TCheckNodeFlags CheckNode(void* anItem) = 0;
};

} // namespace orbis
