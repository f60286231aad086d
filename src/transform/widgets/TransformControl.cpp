/*
 * Edits a transformation chain held in a TTransformData. The list shows one row per item, and the
 * side buttons, the context menu and its shortcuts each run a command through RunCommand, which
 * turns a std::exception into an error box. Commands change the chain inside a TControlUpdate
 * block. Each change the chain reports lands in DataChanged, which rebuilds all rows, and the
 * outermost block emits Changing at its start and, only if a change happened, Changed at its end.
 * Rows carry their item's address, so a selection survives a rebuild, and the selection after an
 * edit is posted to run once the block has closed.
 */
#include "transform/widgets/TransformControl.h"

#include "base/Error.h"
#include "transform/AffineDecomposition.h"
#include "transform/TransformItems.h"
#include "transform/widgets/ItemDialogs.h"
#include "transform/widgets/TransformClipboard.h"
#include "transform/widgets/WidgetMessages.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>

namespace orbis
{

namespace
{

// The role under which each row stores its chain item's address. UpdateList rewrites these
// addresses on every rebuild.
constexpr int ItemRole = Qt::UserRole + 1;
constexpr int FirstColumnWidth = 220;

QString Text(const char* aText)
{
    return QString::fromUtf8(aText);
}

const TTransformItem* ItemOfRow(const QTreeWidgetItem* aRow)
{
    return aRow ? static_cast<const TTransformItem*>(aRow->data(0, ItemRole).value<void*>()) : nullptr;
}

/// The row caption; an item whose caption cannot be formed (an angle beyond the integer range of
/// degrees) shows its stream form instead, so the list never stays half built.
QString CaptionOf(const TTransformItem& anItem)
{
    try
    {
        return QString::fromStdString(anItem.GetCaption());
    }
    catch (const std::exception&)
    {
        return QString::fromStdString(TransformItemTypeToString(anItem) + "(" + anItem.GetAsString() + ")");
    }
}

/// An update block of the control that also closes when an error passes.
class TControlUpdate
{
public:
    explicit TControlUpdate(TTransformControl& aControl) : FControl(aControl) { FControl.BeginUpdate(); }
    ~TControlUpdate() { FControl.EndUpdate(); }
    TControlUpdate(const TControlUpdate&) = delete;
    TControlUpdate& operator=(const TControlUpdate&) = delete;

private:
    TTransformControl& FControl;
};

} // namespace

// The chain reports each change through this callback, so DataChanged marks the block as changed
// and rebuilds the rows.
TTransformControl::TTransformControl(QWidget* aParent)
    : QWidget(aParent), FItems(std::make_unique<TTransformData>([this](TTransformData&) { DataChanged(); }))
{
    FTrLV = new QTreeWidget(this);
    FTrLV->setColumnCount(1);
    FTrLV->setHeaderLabels(QStringList(Text(widgetmessages::ColumnCaption)));
    FTrLV->header()->setSectionsClickable(false);
    FTrLV->header()->setStretchLastSection(true);
    FTrLV->setColumnWidth(0, FirstColumnWidth);
    FTrLV->setRootIsDecorated(false);
    FTrLV->setUniformRowHeights(true);
    FTrLV->setAllColumnsShowFocus(true);
    FTrLV->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTrLV->setSelectionMode(QAbstractItemView::SingleSelection);
    FTrLV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTrLV->setContextMenuPolicy(Qt::CustomContextMenu);
    // Double-click edits through RunCommand, so an error from reading a dialog shows as a message
    // box.
    connect(FTrLV, &QTreeWidget::itemDoubleClicked, this, [this] { RunCommand([this] { EditSelected(); }); });
    connect(FTrLV, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& aPos) { FPopupMenu->exec(FTrLV->viewport()->mapToGlobal(aPos)); });

    FRightPanel = new QWidget(this);
    // CreatePopupMenu reads the button captions, so the buttons must exist first.
    CreateButtons();
    CreatePopupMenu();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FTrLV, 1);
    layout->addWidget(FRightPanel);
    resize(300, 265);
}

TTransformControl::~TTransformControl()
{
    // The dying chain must not rebuild the rows of a dying control.
    FPreventEvents = true;
    FItems.reset();
}

int TTransformControl::Scaled(int aPixels) const
{
    // The DPI floor keeps sizes from shrinking below their 96-DPI values, and +48 rounds to
    // nearest. For example, 23 at 120 DPI gives (2760 + 48) / 96 = 29.
    const int dpi = std::max(logicalDpiX(), 96);
    return (aPixels * dpi + 48) / 96;
}

void TTransformControl::CreateButtons()
{
    struct TButtonSpec
    {
        QPushButton** Button;
        const char* Caption;
        // The button's y in 96-DPI pixels, scaled when placed.
        int Top;
        std::function<void()> Action;
    };
    const TButtonSpec specs[] = {
        {&FAddTranslationBtn, widgetmessages::AddTranslation, 10,
         [this] { AddItem<TTransformTranslationItem>(); }},
        {&FAddScalingBtn, widgetmessages::AddScaling, 35, [this] { AddItem<TTransformScalingItem>(); }},
        {&FAddRotationBtn, widgetmessages::AddRotation, 60, [this] { AddItem<TTransformRotationItem>(); }},
        {&FAddShearBtn, widgetmessages::AddShear, 85, [this] { AddItem<TTransformShearItem>(); }},
        {&FChangeBtn, widgetmessages::Change, 120, [this] { EditSelected(); }},
        {&FDeleteBtn, widgetmessages::Delete, 145, [this] { DeleteSelected(false); }},
        {&FClearBtn, widgetmessages::Clear, 170, [this] { Clear(); }},
        {&FUpBtn, widgetmessages::Up, 205, [this] { MoveUp(); }},
        {&FDownBtn, widgetmessages::Down, 230, [this] { MoveDown(); }},
    };
    int buttonWidth = Scaled(72);
    for (const TButtonSpec& spec : specs)
    {
        auto* button = new QPushButton(Text(spec.Caption), FRightPanel);
        button->setAutoDefault(false);
        // The action is copied into the slot, so it outlives the specs array.
        connect(button, &QPushButton::clicked, this, [this, action = spec.Action] { RunCommand(action); });
        *spec.Button = button;
        // All buttons get the widest natural width, and never less than a scaled 72.
        buttonWidth = std::max(buttonWidth, button->sizeHint().width());
    }
    // A font wider than the one the layout was drawn for must not cut the captions.
    for (const TButtonSpec& spec : specs)
        (*spec.Button)->setGeometry(Scaled(4), Scaled(spec.Top), buttonWidth, Scaled(23));
    // The panel leaves a scaled 4-pixel margin on each side of the buttons and is never narrower
    // than a scaled 80.
    FRightPanel->setFixedWidth(std::max(Scaled(80), buttonWidth + 2 * Scaled(4)));
}

void TTransformControl::CreatePopupMenu()
{
    FPopupMenu = new QMenu(this);
    const auto addAction = [this](QMenu* aMenu, const QString& aCaption,
                                  const QList<QKeySequence>& aShortcuts, std::function<void()> anAction)
    {
        QAction* action = aMenu->addAction(aCaption);
        connect(action, &QAction::triggered, this, [this, anAction] { RunCommand(anAction); });
        if (!aShortcuts.isEmpty())
        {
            // The shortcuts act while the list has the keyboard focus.
            action->setShortcuts(aShortcuts);
            action->setShortcutContext(Qt::WidgetShortcut);
            FTrLV->addAction(action);
        }
        return action;
    };

    FAddMenu = FPopupMenu->addMenu(Text(widgetmessages::AddMenu));
    QAction* addMenuAction = FAddMenu->menuAction();
    // Insert opens the add submenu at the current row through ShowAddMenu.
    addMenuAction->setShortcut(QKeySequence(Qt::Key_Insert));
    addMenuAction->setShortcutContext(Qt::WidgetShortcut);
    FTrLV->addAction(addMenuAction);
    connect(addMenuAction, &QAction::triggered, this, &TTransformControl::ShowAddMenu);
    addAction(FAddMenu, FAddTranslationBtn->text(), {}, [this] { AddItem<TTransformTranslationItem>(); });
    addAction(FAddMenu, FAddScalingBtn->text(), {}, [this] { AddItem<TTransformScalingItem>(); });
    addAction(FAddMenu, FAddRotationBtn->text(), {}, [this] { AddItem<TTransformRotationItem>(); });
    addAction(FAddMenu, FAddShearBtn->text(), {}, [this] { AddItem<TTransformShearItem>(); });
    FPopupMenu->addSeparator();
    FChangeAction =
        addAction(FPopupMenu, FChangeBtn->text(), {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                  [this] { EditSelected(); });
    // Unlike the side button, the menu entry and the Delete key ask before deleting.
    FDeleteAction = addAction(FPopupMenu, FDeleteBtn->text(), {QKeySequence(Qt::Key_Delete)},
                              [this] { DeleteSelected(true); });
    addAction(FPopupMenu, FClearBtn->text(), {}, [this] { Clear(); });
    FPopupMenu->addSeparator();
    addAction(FPopupMenu, FUpBtn->text(), {QKeySequence(Qt::CTRL | Qt::Key_Up)}, [this] { MoveUp(); });
    addAction(FPopupMenu, FDownBtn->text(), {QKeySequence(Qt::CTRL | Qt::Key_Down)}, [this] { MoveDown(); });
    FPopupMenu->addSeparator();
    FCopyAction = addAction(FPopupMenu, Text(widgetmessages::CopyToClipboard),
                            {QKeySequence(Qt::CTRL | Qt::Key_C)}, [this] { CopyToClipboard(); });
    FPasteAction = addAction(FPopupMenu, Text(widgetmessages::PasteFromClipboard),
                             {QKeySequence(Qt::CTRL | Qt::Key_P)}, [this] { PasteFromClipboard(); });
}

void TTransformControl::ShowAddMenu()
{
    // The shortcut of the "Добавить" entry opens its submenu at the focused row.
    QPoint at = FTrLV->viewport()->rect().topLeft();
    if (QTreeWidgetItem* row = FTrLV->currentItem())
        at = FTrLV->visualItemRect(row).bottomLeft();
    FAddMenu->exec(FTrLV->viewport()->mapToGlobal(at));
}

// Only std::exception and its subclasses are caught, and the message box shows what() read as
// UTF-8.
void TTransformControl::RunCommand(const std::function<void()>& aCommand)
{
    try
    {
        aCommand();
    }
    catch (const std::exception& e)
    {
        QMessageBox::critical(this, QGuiApplication::applicationDisplayName(), QString::fromUtf8(e.what()));
    }
}

void TTransformControl::BeginUpdate()
{
    // Blocks nest. Only the outermost call emits Changing, stops repainting, opens the chain's own
    // update block and resets FChanged.
    if (FUpdateCount == 0)
    {
        emit Changing();
        FTrLV->setUpdatesEnabled(false);
        FItems->BeginUpdate();
        FChanged = false;
    }
    ++FUpdateCount;
}

void TTransformControl::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate does nothing.
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount > 0)
        return;
    FItems->EndUpdate();
    FTrLV->setUpdatesEnabled(true);
    // Changed is emitted only if DataChanged ran during the block.
    if (FChanged)
        emit Changed();
}

void TTransformControl::DataChanged()
{
    FChanged = true;
    // Only the destructor sets FPreventEvents, so from then on a change is still recorded but the
    // rows are left alone.
    if (!FPreventEvents)
        UpdateList();
}

void TTransformControl::UpdateList()
{
    // The selected item is remembered by address before the rows are cleared and looked up again
    // afterwards. If it is gone, the selection is cleared.
    const TTransformItem* selected = SelectedItem();
    const bool updatesEnabled = FTrLV->updatesEnabled();
    FTrLV->setUpdatesEnabled(false);
    FTrLV->clear();
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < FItems->Count(); ++i)
    {
        TTransformItem& item = FItems->GetItem(i);
        const QString caption = CaptionOf(item);
        auto* row = new QTreeWidgetItem(QStringList(caption));
        row->setToolTip(0, caption); // the column may be narrower than the caption
        row->setData(0, ItemRole, QVariant::fromValue(static_cast<void*>(&item)));
        rows.append(row);
    }
    FTrLV->addTopLevelItems(rows);
    // The previous repaint state is restored, so inside an update block repainting stays off until
    // EndUpdate.
    FTrLV->setUpdatesEnabled(updatesEnabled);
    SelectItem(selected);
}

void TTransformControl::SelectItem(const TTransformItem* anItem)
{
    // A null item skips the search and clears both the selection and the current row.
    for (int i = 0; anItem && i < FTrLV->topLevelItemCount(); ++i)
    {
        QTreeWidgetItem* row = FTrLV->topLevelItem(i);
        if (ItemOfRow(row) == anItem)
        {
            FTrLV->setCurrentItem(row);
            FTrLV->scrollToItem(row);
            return;
        }
    }
    FTrLV->clearSelection();
    FTrLV->setCurrentItem(nullptr);
}

void TTransformControl::PostSelectItem(const TTransformItem* anItem)
{
    // Runs after the current update block has rebuilt the rows.
    QMetaObject::invokeMethod(
        this, [this, anItem] { SelectItem(anItem); }, Qt::QueuedConnection);
}

TTransformItem* TTransformControl::SelectedItem() const
{
    const QList<QTreeWidgetItem*> selected = FTrLV->selectedItems();
    return selected.isEmpty() ? nullptr : const_cast<TTransformItem*>(ItemOfRow(selected.front()));
}

int TTransformControl::SelectedIndex() const
{
    const QList<QTreeWidgetItem*> selected = FTrLV->selectedItems();
    return selected.isEmpty() ? -1 : FTrLV->indexOfTopLevelItem(selected.front());
}

void TTransformControl::GetData(TTransformData& aData) const
{
    aData.Assign(*FItems);
}

void TTransformControl::SetData(const TTransformData& aData)
{
    // One update block, so replacing the whole chain emits a single Changing/Changed pair.
    const TControlUpdate update(*this);
    FItems->Assign(aData);
}

void TTransformControl::GetTransform(TCoordSpace& aTransform) const
{
    InitCoordSpace(aTransform);
    FItems->AddToCoordSpace(aTransform);
}

// There is no update block here, so this method itself emits neither Changing nor Changed.
void TTransformControl::LoadFromStream(std::istream& aStream)
{
    FItems->LoadFromStream(aStream);
}

void TTransformControl::SaveToStream(std::ostream& aStream) const
{
    FItems->SaveToStream(aStream);
}

void TTransformControl::Clear()
{
    const TControlUpdate update(*this);
    FItems->Clear();
}

TTransformItem* TTransformControl::AddItem(std::unique_ptr<TTransformItem> aScratch)
{
    const TControlUpdate update(*this);
    // The item is edited before it joins the chain. A null or cancelled item adds nothing and
    // returns null, and a dialog error leaves the chain untouched.
    if (!aScratch || !EditItem(*aScratch))
        return nullptr;
    // The chain stores a copy of the edited item, and the returned pointer refers to that copy.
    TTransformItem& added = FItems->Add(aScratch->CreateCopy());
    PostSelectItem(&added);
    return &added;
}

bool TTransformControl::EditItem(TTransformItem& anItem)
{
    const TControlUpdate update(*this);
    // Rotation is checked first. Among pair items, only translation, scaling and shear open a
    // dialog; any other item returns false unchanged.
    if (auto* rotation = dynamic_cast<TTransformRotationItem*>(&anItem))
    {
        double angle = rotation->Angle();
        if (!ExecuteRotationDialog(this, angle))
            return false;
        rotation->SetAngle(angle);
        return true;
    }
    auto* pair = dynamic_cast<TTransformPairItem*>(&anItem);
    if (!pair)
        return false;
    double x = pair->X();
    double y = pair->Y();
    bool accepted = false;
    if (dynamic_cast<TTransformTranslationItem*>(pair))
        accepted = ExecuteTranslationDialog(this, x, y);
    else if (dynamic_cast<TTransformScalingItem*>(pair))
        accepted = ExecuteScalingDialog(this, x, y);
    else if (dynamic_cast<TTransformShearItem*>(pair))
        accepted = ExecuteShearDialog(this, x, y);
    // The values are set only once the dialog was accepted and both fields were read.
    if (!accepted)
        return false;
    pair->SetX(x);
    pair->SetY(y);
    return true;
}

void TTransformControl::EditSelected()
{
    if (TTransformItem* item = SelectedItem())
        EditItem(*item);
}

void TTransformControl::DeleteSelected(bool aConfirm)
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    if (aConfirm)
    {
        QMessageBox question(QMessageBox::Warning, Text(widgetmessages::DeleteCaption),
                             Text(widgetmessages::DeleteQuestion), QMessageBox::Yes | QMessageBox::No, this);
        // No is the default answer, so Enter does not delete.
        question.setDefaultButton(QMessageBox::No);
        if (question.exec() != QMessageBox::Yes)
            return;
    }
    const TControlUpdate update(*this);
    FItems->Delete(index);
    if (FItems->Count() > 0)
        PostSelectItem(&FItems->GetItem(std::min(index, FItems->Count() - 1)));
}

void TTransformControl::MoveUp()
{
    const int index = SelectedIndex();
    // Nothing happens for the first row or when no row is selected.
    if (index <= 0)
        return;
    const TControlUpdate update(*this);
    FItems->Exchange(index, index - 1);
    PostSelectItem(&FItems->GetItem(index - 1));
}

void TTransformControl::MoveDown()
{
    const int index = SelectedIndex();
    // Nothing happens for the last row or when no row is selected.
    if (index < 0 || index >= FTrLV->topLevelItemCount() - 1)
        return;
    const TControlUpdate update(*this);
    FItems->Exchange(index, index + 1);
    PostSelectItem(&FItems->GetItem(index + 1));
}

void TTransformControl::CopyToClipboard() const
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(TransformDataClipboardFormat(), MakeTransformClipboardBlock(FItems->SaveToStreamText()));
    TAffineDecomposition decomposition;
    // The text form goes along only when the matrix decomposes, which gives other programs a
    // readable copy.
    if (DecomposeMatrix(FItems->ToMatrix(), decomposition))
        mime->setText(QString::fromStdString(AffineDecompositionToText(decomposition)));
    // The clipboard takes ownership of the released data.
    QGuiApplication::clipboard()->setMimeData(mime.release());
}

void TTransformControl::PasteFromClipboard()
{
    const TControlUpdate update(*this);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const QString format = TransformDataClipboardFormat();
    std::optional<std::string> stream;
    if (mime && mime->hasFormat(format))
        stream = ReadTransformClipboardBlock(mime->data(format));
    // A missing or malformed block raises EError, which RunCommand shows; the update block closes
    // as the error passes.
    if (!stream)
        throw EError(widgetmessages::PasteNoData);
    // The edited chain is replaced only by a completely read one.
    TTransformData scratch;
    scratch.LoadFromStreamText(*stream);
    FItems->Assign(scratch);
}

} // namespace orbis
