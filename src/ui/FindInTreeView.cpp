/*
 * Wraps the tree in a search source, runs the search dialog over it parented to the tree's window,
 * and moves the tree to the item the user picked.
 */
#include "ui/FindInTreeView.h"

#include "ui/SearchInTreeForm.h"

namespace orbis
{

QTreeWidgetItem* FindInTreeView(QTreeWidget* aTreeView, const TTreeImages* anImages, const QString& aFilter,
                                TOnCheckNodeAddition anOnCheckNodeAddition, void* anOnCheckNodeData)
{
    if (!aTreeView)
        return nullptr;
    auto source = std::make_shared<TTreeViewSearchSource>(aTreeView, anImages, anOnCheckNodeAddition,
                                                          anOnCheckNodeData);
    auto* item = static_cast<QTreeWidgetItem*>(SearchInTree(source, nullptr, aFilter, aTreeView->window()));
    if (item)
    {
        // The picked item becomes current and is scrolled to, so it is visible when the dialog has
        // closed.
        aTreeView->setCurrentItem(item);
        aTreeView->scrollToItem(item);
    }
    return item;
}

} // namespace orbis
