#pragma once

#include "ui/TreeSource.h"

#include <QPointer>
#include <QTreeWidget>

namespace orbis
{

/// Item data role under which a tree widget item keeps its index into the source's images.
constexpr int TreeImageIndexRole = Qt::UserRole + 0x100;

/// Decides whether a tree item (with its subtree) is offered in the search.
using TOnCheckNodeAddition = bool (*)(void* aCallBackData, QTreeWidgetItem* aNode);

/// Offers the items of a tree widget to the search dialog; the data items are the
/// QTreeWidgetItem pointers. Asking for a top-level index past the end raises EError; a negative
/// index or a parent-less call on an empty tree raises std::invalid_argument (a caller's bug).
class TTreeViewSearchSource : public ITreeSource
{
public:
    TTreeViewSearchSource(QTreeWidget* aTreeView, const TTreeImages* anImages,
                          TOnCheckNodeAddition anOnCheckNodeAddition, void* anOnCheckNodeData);

    const TTreeImages* GetImages() override { return FImages; }
    void GetText(void* anItem, QString& aCaption) override;
    int GetImageIndex(void* anItem) override;
    void* GetChild(void* aParent, int anIndex) override;
    int GetChildCount(void* aParent) override;
    TCheckNodeFlags CheckNode(void* anItem) override;

private:
    const TTreeImages* FImages;
    /// The tree whose top-level items are the root's children; null when it was empty at creation.
    QPointer<QTreeWidget> FNodeList;
    TOnCheckNodeAddition FOnCheckNodeAddition;
    void* FCallBackData;
};

} // namespace orbis
