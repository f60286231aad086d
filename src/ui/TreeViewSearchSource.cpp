/*
 * Adapts a QTreeWidget to ITreeSource, passing QTreeWidgetItem pointers as the opaque items and
 * the widget itself as the null root. Top-level items are reached through the widget and deeper
 * ones through their parent item. The optional callback decides which items the search may take.
 */
#include "ui/TreeViewSearchSource.h"

#include "base/Error.h"
#include "base/MessageFormat.h"
#include "ui/Messages.h"

#include <stdexcept>

namespace orbis
{

namespace
{

QTreeWidgetItem* AsItem(void* anItem)
{
    return static_cast<QTreeWidgetItem*>(anItem);
}

} // namespace

// A null or empty tree leaves FNodeList null, so the root then reports no children and GetChild on
// the root raises.
TTreeViewSearchSource::TTreeViewSearchSource(QTreeWidget* aTreeView, const TTreeImages* anImages,
                                             TOnCheckNodeAddition anOnCheckNodeAddition,
                                             void* anOnCheckNodeData)
    : FImages(anImages), FNodeList(aTreeView && aTreeView->topLevelItemCount() > 0 ? aTreeView : nullptr),
      FOnCheckNodeAddition(anOnCheckNodeAddition), FCallBackData(anOnCheckNodeData)
{
}

void TTreeViewSearchSource::GetText(void* anItem, QString& aCaption)
{
    if (anItem)
        aCaption = AsItem(anItem)->text(0);
}

int TTreeViewSearchSource::GetImageIndex(void* anItem)
{
    if (!anItem)
        return -1;
    bool ok = false;
    // An item without data under this role, or with data that does not convert to int, reports no
    // image.
    const int index = AsItem(anItem)->data(0, TreeImageIndexRole).toInt(&ok);
    return ok ? index : -1;
}

void* TTreeViewSearchSource::GetChild(void* aParent, int anIndex)
{
    if (!aParent && !FNodeList)
        throw std::invalid_argument("Invalid params");
    if (anIndex < 0)
        throw std::invalid_argument("Invalid index");
    const int count = GetChildCount(aParent);
    // Index 3 on a parent with 3 children raises EError with both numbers in the message.
    if (anIndex >= count)
        throw EError(FormatMessage(MsgTreeIndexOutOfBounds, {std::to_string(anIndex), std::to_string(count)}));
    return aParent ? AsItem(aParent)->child(anIndex) : FNodeList->topLevelItem(anIndex);
}

int TTreeViewSearchSource::GetChildCount(void* aParent)
{
    if (aParent)
        return AsItem(aParent)->childCount();
    return FNodeList ? FNodeList->topLevelItemCount() : 0;
}

TCheckNodeFlags TTreeViewSearchSource::CheckNode(void* anItem)
{
    // The root itself is never offered as an item.
    if (!anItem)
        return 0;
    if (!FOnCheckNodeAddition)
        return cnfAll;
    // The callback's answer is all or nothing: true grants both flags, false none; without a
    // callback every item but the root is accepted.
    return FOnCheckNodeAddition(FCallBackData, AsItem(anItem)) ? cnfAll : 0;
}

} // namespace orbis
