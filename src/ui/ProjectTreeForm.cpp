/*
 * Shows the host project's maps, layers and styles as a tree for picking one item of a kind, or,
 * when given a selection list, checking several. SetData records the host helpers and kind.
 * FillTree then asks the host for maps, their layers and styles, keeps a branch only when
 * something beneath it was kept, and attaches a TIDHolder to each node through FHolders. Node
 * check state lives in StateIndexRole, and presses on the state picture toggle a node with its
 * subtree. GetData and GetSelectedID read the result back; the filter edit and the reset button
 * rebuild the tree through SetData.
 */
#include "ui/ProjectTreeForm.h"

#include "addon/OrbisAPIHelper.h"
#include "addon/Z7CustomAddon.h"
#include "platform/CodePages.h"
#include "platform/OleCheck.h"
#include "platform/WideString.h"
#include "ui/FindInTreeView.h"
#include "ui/IDHolderList.h"
#include "ui/Messages.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace orbis
{

namespace
{

QString FromAnsi(const std::string& aBytes)
{
    // The host's names arrive as ANSI bytes and are converted to UTF-8 before becoming a QString.
    return QString::fromStdString(AnsiToUtf8(aBytes));
}

/// A check-box picture of the current style in the given state.
QIcon CheckBoxImage(QWidget* aWidget, QStyle::State aState)
{
    QStyle* style = aWidget->style();
    // The indicator size comes from the style, so the pictures have the style's own check-box
    // size.
    const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, aWidget);
    const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, aWidget);
    QPixmap pixmap(width, height);
    // A transparent fill keeps only the drawn box visible over the tree's background.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.initFrom(aWidget);
    option.rect = QRect(0, 0, width, height);
    option.state = QStyle::State_Enabled | aState;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, aWidget);
    painter.end();
    return QIcon(pixmap);
}

void ForEachNode(QTreeWidgetItem* aNode, const std::function<void(QTreeWidgetItem*)>& anAction)
{
    // Pre-order: a node is visited before its children, so in SelectID the first match is the one
    // shown first in the tree.
    anAction(aNode);
    for (int i = 0; i < aNode->childCount(); ++i)
        ForEachNode(aNode->child(i), anAction);
}

void ForEachNode(QTreeWidget* aTree, const std::function<void(QTreeWidgetItem*)>& anAction)
{
    for (int i = 0; i < aTree->topLevelItemCount(); ++i)
        ForEachNode(aTree->topLevelItem(i), anAction);
}

int StateOf(const QTreeWidgetItem* aNode)
{
    // A node never given a state reads 0, the value that shows no state picture.
    return aNode->data(0, StateIndexRole).toInt();
}

} // namespace

TProjectTreeForm::TProjectTreeForm()
{
    setObjectName("ProjectTreeForm");
    setWindowFlags(windowFlags() | Qt::WindowContextHelpButtonHint);
    resize(380, 377);

    TreeLabel = new QLabel(QString::fromUtf8("&Слои и стили:"), this);
    TreeLabel->setObjectName("TreeLabel");
    ProjectTree = new QTreeWidget(this);
    ProjectTree->setObjectName("ProjectTree");
    ProjectTree->setHeaderHidden(true);
    ProjectTree->setColumnCount(1);
    ProjectTree->setIndentation(19);
    ProjectTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ProjectTree->setSelectionMode(QAbstractItemView::SingleSelection);
    ProjectTree->setExpandsOnDoubleClick(true);
    // Mouse tracking delivers move events without a pressed button, which ProjectTreeMouseMove
    // needs to switch the cursor over state pictures.
    ProjectTree->setMouseTracking(true);
    ProjectTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewport, not the tree widget, receives mouse events, so presses and moves are caught
    // there in eventFilter.
    ProjectTree->viewport()->installEventFilter(this);
    TreeLabel->setBuddy(ProjectTree);

    FilterLabel = new QLabel(QString::fromUtf8(MsgFilterLabel), this);
    FilterLabel->setObjectName("FilterLabel");
    FilterLabeledEdit = new QLineEdit(this);
    FilterLabeledEdit->setObjectName("FilterLabeledEdit");
    FilterLabeledEdit->setPlaceholderText(QString::fromUtf8(MsgFilterHint));
    // The filter edit is watched for Enter in eventFilter.
    FilterLabeledEdit->installEventFilter(this);
    FilterLabel->setBuddy(FilterLabeledEdit);
    ResetFilterButton = new QPushButton(QString::fromUtf8(MsgResetFilter), this);
    ResetFilterButton->setObjectName("ResetFilterButton");
    // Not auto-default, so Enter in the dialog does not reset the filter.
    ResetFilterButton->setAutoDefault(false);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName("BottomPanel");
    CancelButton = new QPushButton(QString::fromUtf8(MsgCancel), BottomPanel);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setAutoDefault(false);
    OkButton = new QPushButton(QString::fromUtf8(MsgOk), BottomPanel);
    OkButton->setObjectName("OkButton");
    // OK is the default button: Enter outside the filter edit accepts the dialog.
    OkButton->setDefault(true);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    FindItem = PopupMenu->addAction(QString::fromUtf8(MsgFindItem));
    FindItem->setObjectName("FindItem");
    FindItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    FindItem->setShortcutContext(Qt::WindowShortcut);
    // The menu's shortcut works while the picker is active, not only while the menu is open.
    addAction(FindItem);

    auto* filterRow = new QHBoxLayout;
    filterRow->setSpacing(8);
    filterRow->addWidget(FilterLabel);
    filterRow->addWidget(FilterLabeledEdit, 1);
    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    resetRow->addWidget(ResetFilterButton);
    auto* bottom = new QHBoxLayout(BottomPanel);
    bottom->setContentsMargins(6, 8, 6, 8);
    bottom->addWidget(CancelButton);
    bottom->addStretch(1);
    bottom->addWidget(OkButton);
    auto* top = new QVBoxLayout;
    top->setContentsMargins(8, 4, 8, 0);
    top->setSpacing(4);
    top->addWidget(TreeLabel);
    top->addWidget(ProjectTree, 1);
    top->addLayout(filterRow);
    top->addLayout(resetRow);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addLayout(top, 1);
    root->addWidget(BottomPanel);

    // FormCreate: the state images, in their fixed order.
    ImageList = {CheckBoxImage(this, QStyle::State_Off), CheckBoxImage(this, QStyle::State_Off),
                 CheckBoxImage(this, QStyle::State_On), CheckBoxImage(this, QStyle::State_NoChange)};

    connect(ProjectTree, &QTreeWidget::itemSelectionChanged, this, &TProjectTreeForm::ProjectTreeChange);
    connect(ProjectTree, &QTreeWidget::itemDoubleClicked, this, &TProjectTreeForm::ProjectTreeDblClick);
    connect(ProjectTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& aPos) { PopupMenu->popup(ProjectTree->viewport()->mapToGlobal(aPos)); });
    connect(FindItem, &QAction::triggered, this, &TProjectTreeForm::FindItemClick);
    connect(ResetFilterButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { ResetFilterButtonClick(); }); });
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TProjectTreeForm::~TProjectTreeForm()
{
    // The nodes go before the holders they point at.
    ProjectTree->clear();
}

void TProjectTreeForm::SetData(TOrbisAPIHelper& anAPIHelper, TZ7CustomAddon& anAddOn, TIDHolderKind aKind,
                               const TIDHolderList* aSelected, const QString& aTextFilter)
{
    FAPIHelper = &anAPIHelper;
    FAddOn = &anAddOn;
    FKind = aKind;
    switch (aKind)
    {
    case TIDHolderKind::idMap:
        TreeLabel->setText(QString::fromUtf8(MsgMapList));
        break;
    case TIDHolderKind::idLayer:
        TreeLabel->setText(QString::fromUtf8(MsgLayerList));
        break;
    case TIDHolderKind::idStyle:
        TreeLabel->setText(QString::fromUtf8(MsgStyleList));
        break;
    }
    // A selection list switches the tree to check boxes. It is read only while FillTree runs, and
    // FSelected is then cleared because the caller keeps ownership of the list.
    FMultiSelect = aSelected != nullptr;
    FSelected = aSelected;
    FTextFilter = aTextFilter;
    // Updates are held back while many nodes are added and removed, and they are restored on both
    // the normal and the failing path.
    ProjectTree->setUpdatesEnabled(false);
    try
    {
        FillTree();
    }
    catch (...)
    {
        ProjectTree->setUpdatesEnabled(true);
        FSelected = nullptr;
        // The partly filled tree stays, and the error goes on to the caller.
        throw;
    }
    ProjectTree->setUpdatesEnabled(true);
    FSelected = nullptr;
}

void TProjectTreeForm::FillTree()
{
    TZ7IDsList maps;
    // For each map the host lists, the node is added first and removed again when nothing beneath
    // it is kept.
    FAddOn->MapProject().GetMaps(maps);
    const std::int32_t mapCount = maps.GetCount();
    for (std::int32_t i = 0; i < mapCount; ++i)
    {
        TZ7ID mapID;
        maps.GetItem(i, mapID);
        TZ7MapInfo info{};
        FAddOn->GISDatabase().GetMapInfo(mapID.Bytes(), info);
        QTreeWidgetItem* mapNode = AddNode(nullptr, FromAnsi(info.Name.Bytes()), mapID, TIDHolderKind::idMap);
        bool keep = false;
        // Layers are visited only below the map level; a map node is kept only when some layer
        // under it was kept.
        if (FKind != TIDHolderKind::idMap)
        {
            TZ7IDsList layers;
            FAddOn->GISDatabase().GetMapLayers(mapID.Bytes(), layers);
            const std::int32_t layerCount = layers.GetCount();
            for (std::int32_t j = 0; j < layerCount; ++j)
            {
                TZ7ID layerID;
                layers.GetItem(j, layerID);
                if (AddLayerNode(*mapNode, layerID))
                    keep = true;
            }
        }
        if (!keep)
            DeleteNode(mapNode);
    }
}

bool TProjectTreeForm::AddLayerNode(QTreeWidgetItem& aMapNode, const TZ7ID& aLayerID)
{
    TZ7LayerInfo info{};
    FAddOn->GISDatabase().GetLayerInfo(aLayerID.Bytes(), info);
    QTreeWidgetItem* layerNode =
        AddNode(&aMapNode, FromAnsi(info.Name.Bytes()), aLayerID, TIDHolderKind::idLayer);
    bool keep = false;
    // Styles are read only for the style kind; the layer node stays only when at least one style
    // under it was added.
    if (FKind == TIDHolderKind::idStyle)
    {
        TZ7IDsList styles;
        FAddOn->GISDatabase().GetLayerStyles(aLayerID.Bytes(), styles);
        const std::int32_t styleCount = styles.GetCount();
        for (std::int32_t k = 0; k < styleCount; ++k)
        {
            TZ7ID styleID;
            styles.GetItem(k, styleID);
            if (AddStyleNode(*layerNode, styleID))
                keep = true;
        }
    }
    if (!keep)
        DeleteNode(layerNode);
    return keep;
}

bool TProjectTreeForm::AddStyleNode(QTreeWidgetItem& aLayerNode, const TZ7ID& aStyleID)
{
    // TryGetStyle is given the identifier converted from ANSI bytes to UTF-8.
    TComPtr<IOrbisStyle> style = FAPIHelper->TryGetStyle(AnsiToUtf8(aStyleID.Bytes()));
    // A style the layer lists but the host cannot return cannot be picked either; leaving it out
    // keeps the rest of the project pickable.
    if (!style)
        return false;
    TBStr name;
    OleCheck(style->get_Name(name.Out()));
    const QString text = QString::fromStdString(name.ToUtf8());
    const QString filter = FTextFilter.trimmed();
    // The filter is trimmed and matched case-insensitively as a substring: " Road " keeps "Main
    // roads" but drops "Rivers".
    if (!filter.isEmpty() && !text.trimmed().toLower().contains(filter.toLower()))
        return false;
    AddNode(&aLayerNode, text, aStyleID, TIDHolderKind::idStyle);
    return true;
}

QTreeWidgetItem* TProjectTreeForm::AddNode(QTreeWidgetItem* aParent, const QString& aText, const TZ7ID& anID,
                                           TIDHolderKind aKind)
{
    // Top-level nodes go straight into the tree; others become children of aParent.
    auto* node = aParent ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(ProjectTree);
    node->setText(0, aText);
    // The holder is keyed by the node's address so HolderOf can find it; DeleteNode and ClearTree
    // remove the entries again.
    FHolders[node] = std::make_unique<TIDHolder>(anID, aKind);
    int state = 0;
    if (FMultiSelect)
        state = FSelected->IndexOfID(anID) >= 0 ? 2 : 1;
    SetState(*node, state);
    return node;
}

void TProjectTreeForm::DeleteNode(QTreeWidgetItem* aNode)
{
    // Deleting an item deletes its children too, so every address in the subtree is gathered
    // before the delete. Afterwards the addresses serve only as map keys.
    std::vector<const QTreeWidgetItem*> nodes;
    ForEachNode(aNode, [&nodes](QTreeWidgetItem* aChild) { nodes.push_back(aChild); });
    delete aNode;
    for (const QTreeWidgetItem* node : nodes)
        FHolders.erase(node);
}

void TProjectTreeForm::SetState(QTreeWidgetItem& aNode, int aState)
{
    aNode.setData(0, StateIndexRole, aState);
    // State 0 and any value outside the picture list show no icon; 1 to 3 pick the matching
    // picture.
    aNode.setIcon(0, aState > 0 && aState < ImageList.size() ? ImageList[aState] : QIcon());
}

void TProjectTreeForm::ClearTree()
{
    // Nodes are removed before their holders, the same order the destructor keeps.
    ProjectTree->clear();
    FHolders.clear();
}

const TIDHolder* TProjectTreeForm::HolderOf(const QTreeWidgetItem* aNode) const
{
    const auto it = FHolders.find(aNode);
    return it == FHolders.end() ? nullptr : it->second.get();
}

QTreeWidgetItem* TProjectTreeForm::SelectedNode() const
{
    const QList<QTreeWidgetItem*> selected = ProjectTree->selectedItems();
    // Single selection mode makes this list hold at most one node.
    return selected.isEmpty() ? nullptr : selected.first();
}

bool TProjectTreeForm::GetData(TIDHolderList* aSelected)
{
    // Without a list there is nothing to update, and nothing changed.
    if (!aSelected)
        return false;
    TIDHolderList checked;
    ForEachNode(ProjectTree,
                [this, &checked](QTreeWidgetItem* aNode)
                {
                    const TIDHolder* holder = HolderOf(aNode);
                    // Only checked nodes of the asked kind count, so checked maps or layers above
                    // the styles are ignored when styles are picked.
                    if (holder && StateOf(aNode) == 2 && holder->Kind == FKind)
                        checked.Add(std::make_unique<TIDHolder>(*holder));
                });
    bool changed = false;
    // The index advances only when nothing was deleted, since Delete shifts the next holder into
    // slot i.
    for (int i = 0; i < aSelected->Count();)
    {
        if (checked.IndexOfID(aSelected->Items(i).ID) < 0)
        {
            aSelected->Delete(i);
            changed = true;
        }
        else
            ++i;
    }
    // Extract hands the holder over to aSelected and shifts the rest down, so i again stays put.
    // Example: aSelected {A, B} and checked {B, C} end as {B, C}, and the result is true.
    for (int i = 0; i < checked.Count();)
    {
        if (aSelected->IndexOfID(checked.Items(i).ID) < 0)
        {
            aSelected->Add(checked.Extract(i));
            changed = true;
        }
        else
            ++i;
    }
    return changed;
}

void TProjectTreeForm::SelectID(const TZ7ID& anID)
{
    // An empty ID selects nothing and leaves the tree as it is.
    if (anID.Length == 0)
        return;
    QTreeWidgetItem* found = nullptr;
    ForEachNode(ProjectTree,
                [this, &anID, &found](QTreeWidgetItem* aNode)
                {
                    const TIDHolder* holder = HolderOf(aNode);
                    // Only the first match counts; later nodes with the same ID are skipped.
                    if (!found && holder && SameID(holder->ID, anID))
                        found = aNode;
                });
    if (!found)
        return;
    // Every ancestor is expanded so the node is visible before it becomes current.
    for (QTreeWidgetItem* parent = found->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    ProjectTree->setCurrentItem(found);
    ProjectTree->scrollToItem(found);
}

TZ7ID TProjectTreeForm::GetSelectedID() const
{
    const QTreeWidgetItem* node = SelectedNode();
    const TIDHolder* holder = node ? HolderOf(node) : nullptr;
    // In single-select mode only a node of the asked kind is a result, so selecting a map while
    // picking a style yields an empty ID. Multi-select accepts any node.
    if (holder && (FMultiSelect || holder->Kind == FKind))
        return holder->ID;
    return TZ7ID();
}

void TProjectTreeForm::ProjectTreeChange()
{
    // OK is enabled only while the selection yields a non-empty ID.
    OkButton->setEnabled(GetSelectedID().Length != 0);
}

void TProjectTreeForm::ProjectTreeDblClick()
{
    // Double click accepts only a single pick that OK would also accept; otherwise it just expands
    // or collapses the node.
    if (!FMultiSelect && OkButton->isEnabled())
        accept();
}

bool TProjectTreeForm::HitsStateIcon(QTreeWidgetItem* aNode, const QPoint& aPos) const
{
    // Nodes without a state have no picture to hit.
    if (!aNode || StateOf(aNode) == 0)
        return false;
    // The state picture is the first thing in the item's cell, after the focus margin.
    const QRect cell = ProjectTree->visualItemRect(aNode);
    // The hit area spans the icon plus a margin on each side: a focus margin of 2 and a 16-pixel
    // icon give 3 * 2 + 16 = 22 pixels from the cell's left edge.
    const int margin =
        ProjectTree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ProjectTree) + 1;
    QSize size = ProjectTree->iconSize();
    // An icon size the tree does not set falls back to the style's small icon size.
    if (!size.isValid())
    {
        const int side = ProjectTree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, ProjectTree);
        size = QSize(side, side);
    }
    const QRect icon(cell.left(), cell.top(), margin * 2 + size.width(), cell.height());
    return icon.contains(aPos);
}

void TProjectTreeForm::ProjectTreeMouseDown(const QPoint& aPos)
{
    QTreeWidgetItem* node = ProjectTree->itemAt(aPos);
    if (!HitsStateIcon(node, aPos))
        return;
    // Unchecked (1) and partly checked (3) become checked; checked (2) becomes unchecked.
    int state = 0;
    switch (StateOf(node))
    {
    case 1:
    case 3:
        state = 2;
        break;
    case 2:
        state = 1;
        break;
    default:
        return;
    }
    // The new state goes to the node and its whole subtree, so checking a layer also checks its
    // styles.
    ForEachNode(node, [this, state](QTreeWidgetItem* aNode) { SetState(*aNode, state); });
}

void TProjectTreeForm::ProjectTreeMouseMove(const QPoint& aPos)
{
    // The pointing-hand cursor marks where a press toggles the state.
    if (HitsStateIcon(ProjectTree->itemAt(aPos), aPos))
        ProjectTree->viewport()->setCursor(Qt::PointingHandCursor);
    else
        ProjectTree->viewport()->unsetCursor();
}

void TProjectTreeForm::FindItemClick()
{
    // The search runs over the tree as shown, with no images and no addition check.
    FindInTreeView(ProjectTree, nullptr, QString(), nullptr, nullptr);
}

void TProjectTreeForm::FilterEnter()
{
    const QString filter = FilterLabeledEdit->text();
    // A blank filter leaves the tree unchanged; the reset button is the way back to the full tree.
    if (filter.trimmed().isEmpty())
        return;
    ClearTree();
    // The rebuild passes no selection list, so the filtered tree has no check boxes; all nodes are
    // expanded to show the matches.
    SetData(*FAPIHelper, *FAddOn, FKind, nullptr, filter);
    ProjectTree->expandAll();
    // Refreshes OK for whatever the rebuilt tree now selects.
    ProjectTreeChange();
}

void TProjectTreeForm::ResetFilterButtonClick()
{
    FilterLabeledEdit->clear();
    ClearTree();
    // Rebuilds with no filter and no selection list, then collapses back to the map level.
    SetData(*FAPIHelper, *FAddOn, FKind, nullptr, QString());
    ProjectTree->collapseAll();
    ProjectTreeChange();
}

bool TProjectTreeForm::eventFilter(QObject* aWatched, QEvent* anEvent)
{
    if (aWatched == ProjectTree->viewport())
    {
        if (anEvent->type() == QEvent::MouseButtonPress)
            ProjectTreeMouseDown(static_cast<QMouseEvent*>(anEvent)->position().toPoint());
        else if (anEvent->type() == QEvent::MouseMove)
            ProjectTreeMouseMove(static_cast<QMouseEvent*>(anEvent)->position().toPoint());
    }
    else if (aWatched == FilterLabeledEdit && anEvent->type() == QEvent::KeyPress)
    {
        const int key = static_cast<QKeyEvent*>(anEvent)->key();
        // Enter belongs to the filter here; it must not also press the dialog's default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
        {
            Guarded([this] { FilterEnter(); });
            return true;
        }
    }
    return TDllForm::eventFilter(aWatched, anEvent);
}

bool PickProjectID(TOrbisAPIHelper& anAPIHelper, TZ7CustomAddon& anAddOn, const QString& aCaption,
                   TZ7ID& anID, TIDHolderKind aKind)
{
    // The dialog is a local value, so its nodes and holders are freed when the function returns.
    TProjectTreeForm form;
    form.setWindowTitle(aCaption);
    form.SetData(anAPIHelper, anAddOn, aKind, nullptr, QString());
    // The current ID, if found, is preselected and scrolled into view.
    form.SelectID(anID);
    if (form.exec() != QDialog::Accepted)
        return false;
    const TZ7ID oldID = anID;
    anID = form.GetSelectedID();
    // True only for an accepted, different ID; accepting the same ID returns false even though
    // anID is rewritten.
    return !SameID(anID, oldID);
}

} // namespace orbis
