#pragma once

#include "ui/TreeViewSearchSource.h"

#include <QString>

namespace orbis
{

/// Lets the user search the items of aTreeView; the picked item becomes the tree's current item,
/// is scrolled into view and returned. Null for a null tree or a cancelled search.
QTreeWidgetItem* FindInTreeView(QTreeWidget* aTreeView, const TTreeImages* anImages, const QString& aFilter,
                                TOnCheckNodeAddition anOnCheckNodeAddition = nullptr,
                                void* anOnCheckNodeData = nullptr);

} // namespace orbis
