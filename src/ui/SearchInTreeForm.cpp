/*
 * Modal search over a hierarchy. Init copies the source's items once into a TNode tree under
 * FRoot, skipping those the source does not accept. Each filter pass (after the single-shot
 * timer's delay, or at once when the delay is 0) rebuilds the QStandardItemModel from that copy:
 * MarkAccepted flags matches and their ancestors, then AddAcceptedNodes creates one list item per
 * flagged node, each holding a raw pointer back to its TNode. Selected follows that pointer to the
 * source item, so FRoot must outlive every list item that points into it.
 */
#include "ui/SearchInTreeForm.h"

#include "ui/Messages.h"
#include "ui/WordsFilter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace orbis
{

namespace
{

// Role under which each list item keeps a raw pointer to its TNode inside FRoot's hierarchy.
constexpr int NodeRole = Qt::UserRole + 1;
constexpr int DefaultFilterDelay = 100;

// Null for an invalid index, such as the current index of an empty list.
TNode* NodeOf(const QModelIndex& anIndex)
{
    return anIndex.isValid() ? static_cast<TNode*>(anIndex.data(NodeRole).value<void*>()) : nullptr;
}

} // namespace

// The root stands for the source's top level: null data, which LoadNodes passes as the parent, and
// image -1, which IconOf turns into no icon.
TSearchInTreeForm::TSearchInTreeForm(QWidget* aParent)
    : QDialog(aParent), FRoot(std::make_unique<TNode>(QString(), -1, nullptr))
{
    setWindowTitle(QString::fromUtf8(MsgSearchCaption));
    setSizeGripEnabled(true);

    ObjectTreeBar = new QWidget(this);
    auto* treeLayout = new QVBoxLayout(ObjectTreeBar);
    treeLayout->setContentsMargins(8, 8, 8, 8);
    SearchTree = new QTreeView(ObjectTreeBar);
    FModel = new QStandardItemModel(this);
    SearchTree->setModel(FModel);
    treeLayout->addWidget(SearchTree);

    ButtonBar = new QWidget(this);
    ButtonBar->setFixedHeight(35);
    auto* barLayout = new QHBoxLayout(ButtonBar);
    barLayout->setContentsMargins(13, 4, 8, 6);
    barLayout->setSpacing(6);
    FilterLabel = new QLabel(QString::fromUtf8(MsgSearchFilterLabel), ButtonBar);
    Filter = new QLineEdit(ButtonBar);
    FilterLabel->setBuddy(Filter);
    OK = new QPushButton(QString::fromUtf8(MsgOk), ButtonBar);
    Cancel = new QPushButton(QString::fromUtf8(MsgCancel), ButtonBar);
    for (QPushButton* button : {OK, Cancel})
    {
        button->setFixedSize(61, 25);
        button->setAutoDefault(false);
    }
    OK->setDefault(true);
    barLayout->addWidget(FilterLabel);
    barLayout->addWidget(Filter, 1);
    barLayout->addWidget(OK);
    barLayout->addWidget(Cancel);

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);
    formLayout->addWidget(ObjectTreeBar, 1);
    formLayout->addWidget(ButtonBar);

    resize(411, 313);
    setMinimumSize(276, 89);

    // Single-shot: FilterChange restarts it on every keystroke, so only a pause as long as the
    // interval rebuilds the list.
    Timer = new QTimer(this);
    Timer->setSingleShot(true);
    Timer->setInterval(DefaultFilterDelay);

    connect(Filter, &QLineEdit::textChanged, this, &TSearchInTreeForm::FilterChange);
    connect(Timer, &QTimer::timeout, this, &TSearchInTreeForm::TimerTimer);
    connect(OK, &QPushButton::clicked, this, &TSearchInTreeForm::OKClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(SearchTree, &QTreeView::doubleClicked, this, &TSearchInTreeForm::OKClick);
    // Lets eventFilter pass the navigation keys pressed in the edit on to the list.
    Filter->installEventFilter(this);

    setTabOrder(Filter, OK);
    setTabOrder(OK, Cancel);
    setTabOrder(Cancel, SearchTree);
    Filter->setFocus();
    // The delay timer runs from creation: it applies the filter once more
    // shortly after the dialog opens, keeping the focused item.
    Timer->start();
}

TSearchInTreeForm::~TSearchInTreeForm() = default;

int TSearchInTreeForm::FilterDelay() const
{
    return Timer->interval();
}

// With 0, FilterChange skips the timer and rebuilds on every keystroke.
void TSearchInTreeForm::SetFilterDelay(int aMilliseconds)
{
    Timer->setInterval(aMilliseconds);
}

void TSearchInTreeForm::Init(std::shared_ptr<ITreeSource> aSource, void* aDefSelected, const QString& aFilter)
{
    SearchTree->setHeaderHidden(true);
    SearchTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SearchTree->setSelectionMode(QAbstractItemView::SingleSelection);
    SearchTree->setRootIsDecorated(true);
    SearchTree->setUniformRowHeights(true);
    SearchTree->setAutoScroll(true);
    // Off because a double click confirms the choice through OKClick.
    SearchTree->setExpandsOnDoubleClick(false);
    SearchTree->setDragDropMode(QAbstractItemView::NoDragDrop);

    // The list points into the copied hierarchy: drop the list before the copy.
    FModel->clear();
    FRoot->Clear();
    FSource = std::move(aSource);
    FImages = nullptr;
    // With no source the hierarchy stays empty, FImages stays null and the list stays empty.
    if (!FSource)
        return;
    FImages = FSource->GetImages();
    LoadNodes(*FRoot, nullptr);

    // Keeps the new text from starting FilterChange, which would focus by Selected() instead of
    // aDefSelected.
    const QSignalBlocker noRebuild(Filter);
    Filter->setText(aFilter);
    // Queued, so it runs only once events are processed, after this call returns; the text is then
    // unselected and the caret placed at its end.
    QMetaObject::invokeMethod(this, &TSearchInTreeForm::DeselectFilter, Qt::QueuedConnection);
    ApplyFilter(aDefSelected);
}

// Depth first; an item the source rejects is dropped with its whole subtree, whose children are
// never asked for. Text and image index are read before the check.
void TSearchInTreeForm::LoadNodes(TNode& aParent, void* aParentData)
{
    const int count = FSource->GetChildCount(aParentData);
    for (int i = 0; i < count; ++i)
    {
        void* item = FSource->GetChild(aParentData, i);
        QString caption;
        FSource->GetText(item, caption);
        const int imageIndex = FSource->GetImageIndex(item);
        if ((FSource->CheckNode(item) & cnfAccept) == 0)
            continue;
        TNode* node = aParent.Add(std::make_unique<TNode>(caption, imageIndex, item));
        LoadNodes(*node, item);
    }
}

// A node is Filtred when its own caption passes and Accepted when it or any descendant does. Each
// node is visited, also below a match, because every flag is rewritten on each pass. Example: with
// A holding B "river" and filter "ri", B is Filtred and Accepted, A is only Accepted, so A is
// shown in plain type and B in bold.
bool TSearchInTreeForm::MarkAccepted(TNode& aLevel, const TWordsFilter& aFilter)
{
    bool anyAccepted = false;
    for (int i = 0; i < aLevel.Count(); ++i)
    {
        TNode& node = *aLevel.Items(i);
        node.SetFiltred(aFilter.Check(node.Caption()));
        const bool childAccepted = MarkAccepted(node, aFilter);
        node.SetAccepted(childAccepted || node.Filtred());
        anyAccepted = anyAccepted || node.Accepted();
    }
    return anyAccepted;
}

QIcon TSearchInTreeForm::IconOf(int anImageIndex) const
{
    // Any index outside the list, such as -1, gives an empty icon.
    if (!FImages || anImageIndex < 0 || anImageIndex >= FImages->size())
        return QIcon();
    return FImages->at(anImageIndex);
}

// Adds the accepted children of aLevel under aListParent in source order. aKept becomes the item
// whose node carries aKeep; when several nodes carry it, the last one visited wins.
void TSearchInTreeForm::AddAcceptedNodes(const TNode& aLevel, QStandardItem& aListParent, void* aKeep,
                                         QStandardItem*& aKept, QStandardItem*& aFirstMatch)
{
    QFont boldFont = SearchTree->font();
    boldFont.setBold(true);
    for (int i = 0; i < aLevel.Count(); ++i)
    {
        TNode* node = aLevel.Items(i);
        if (!node->Accepted())
            continue;
        auto* item = new QStandardItem(IconOf(node->ImageIndex()), node->Caption());
        item->setData(QVariant::fromValue(static_cast<void*>(node)), NodeRole);
        if (node->Filtred())
            item->setFont(boldFont);
        aListParent.appendRow(item);
        // Children first: a matching descendant is met, and focused, before its matching ancestor.
        AddAcceptedNodes(*node, *item, aKeep, aKept, aFirstMatch);
        if (aKeep && node->Data() == aKeep)
            aKept = item;
        if (!aFirstMatch && node->Filtred())
            aFirstMatch = item;
    }
}

// Every pass clears the model first, which deletes all list items. A filter with no words leaves
// the list empty.
void TSearchInTreeForm::ApplyFilter(void* aKeep)
{
    const TWordsFilter filter(Filter->text());
    SearchTree->setUpdatesEnabled(false);
    FModel->clear();
    if (!filter.Filter().isEmpty())
    {
        MarkAccepted(*FRoot, filter);
        // Built off the model and attached in one step, so the view sees a single insertion.
        QStandardItem listRoot;
        QStandardItem* kept = nullptr;
        QStandardItem* firstMatch = nullptr;
        AddAcceptedNodes(*FRoot, listRoot, aKeep, kept, firstMatch);
        // takeColumn moves the rows out of the local root, so they survive its destruction at the
        // end of this block.
        if (listRoot.rowCount() > 0)
            FModel->invisibleRootItem()->appendRows(listRoot.takeColumn(0));
        SearchTree->expandAll();
        // Focus goes to the kept item, else the first match, else the first row; on an empty model
        // the index is invalid and nothing is focused.
        QStandardItem* focus = kept ? kept : firstMatch;
        QModelIndex index = focus ? FModel->indexFromItem(focus) : FModel->index(0, 0);
        if (index.isValid())
        {
            SearchTree->setCurrentIndex(index);
            SearchTree->scrollTo(index);
        }
    }
    SearchTree->setUpdatesEnabled(true);
}

void* TSearchInTreeForm::Selected() const
{
    const TNode* node = NodeOf(SearchTree->currentIndex());
    return node ? node->Data() : nullptr;
}

// Stopping before starting makes the countdown begin again from the latest keystroke.
void TSearchInTreeForm::FilterChange()
{
    if (Timer->interval() == 0)
    {
        // Passing the focused source item keeps it focused when it still passes the new filter.
        ApplyFilter(Selected());
        return;
    }
    Timer->stop();
    Timer->start();
}

void TSearchInTreeForm::TimerTimer()
{
    Timer->stop();
    ApplyFilter(Selected());
}

// Shared by the OK button and double clicks in the list. With nothing focused the dialog shows a
// notice and stays open.
void TSearchInTreeForm::OKClick()
{
    if (Selected())
    {
        accept();
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                    QString::fromUtf8(MsgSearchNothingSelected), QMessageBox::Ok, this);
    box.exec();
}

void TSearchInTreeForm::DeselectFilter()
{
    Filter->deselect();
    Filter->setCursorPosition(static_cast<int>(Filter->text().size()));
}

// Key presses are delivered synchronously to the list as copies; returning true keeps the edit
// from handling them too.
bool TSearchInTreeForm::eventFilter(QObject* aWatched, QEvent* anEvent)
{
    if (aWatched == Filter && anEvent->type() == QEvent::KeyPress)
    {
        auto* keyEvent = static_cast<QKeyEvent*>(anEvent);
        switch (keyEvent->key())
        {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        {
            // Lets the user move in the list while typing.
            QKeyEvent forwarded(keyEvent->type(), keyEvent->key(), keyEvent->modifiers(), keyEvent->text(),
                                keyEvent->isAutoRepeat(), static_cast<ushort>(keyEvent->count()));
            QCoreApplication::sendEvent(SearchTree, &forwarded);
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(aWatched, anEvent);
}

// Selected is read after exec returns while the form still exists; only OKClick accepts, so a
// cancel or close gives null.
void* SearchInTree(std::shared_ptr<ITreeSource> aSource, void* aDefSelected, const QString& aFilter,
                   QWidget* aParent)
{
    TSearchInTreeForm form(aParent ? aParent : QApplication::activeWindow());
    form.Init(std::move(aSource), aDefSelected, aFilter);
    return form.exec() == QDialog::Accepted ? form.Selected() : nullptr;
}

} // namespace orbis
