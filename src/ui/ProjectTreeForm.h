#pragma once

#include "ui/DllForm.h"
#include "ui/IDHolder.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <memory>
#include <unordered_map>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace orbis
{

class TIDHolderList;
class TOrbisAPIHelper;
class TZ7CustomAddon;

/// Role under which a tree item keeps its state index: 0 no check box, 1 unchecked, 2 checked,
/// 3 indeterminate.
constexpr int StateIndexRole = Qt::UserRole + 0x200;

/// The style picker: the host project as a tree of maps, their layers and the layers' styles,
/// from which one item of the requested kind is picked (or, with a preselected list, several are
/// checked). A failing host service call while the tree is filled raises with the host's message;
/// a style the layer lists but the host cannot return is left out.
class TProjectTreeForm : public TDllForm
{
    Q_OBJECT

public:
    TProjectTreeForm();
    ~TProjectTreeForm() override;

    /// Fills the tree. aSelected (may be null) lists the IDs shown checked and turns on check-box
    /// mode; aTextFilter narrows the styles by a part of their name (empty for none).
    void SetData(TOrbisAPIHelper& anAPIHelper, TZ7CustomAddon& anAddOn, TIDHolderKind aKind,
                 const TIDHolderList* aSelected, const QString& aTextFilter);
    /// Check-box mode: makes aSelected hold exactly the checked items of the requested kind;
    /// whether it changed anything. False at once for a null list.
    bool GetData(TIDHolderList* aSelected);
    /// Selects and reveals the first node (depth first) carrying anID; an empty ID does nothing.
    void SelectID(const TZ7ID& anID);
    /// The selected node's ID when it is of the requested kind (any kind in check-box mode).
    TZ7ID GetSelectedID() const;

    bool MultiSelect() const { return FMultiSelect; }
    /// The holder attached to a node (null for a node of another tree).
    const TIDHolder* HolderOf(const QTreeWidgetItem* aNode) const;

    QTreeWidget* Tree() const { return ProjectTree; }
    QLineEdit* FilterEdit() const { return FilterLabeledEdit; }
    QPushButton* ResetButton() const { return ResetFilterButton; }
    QPushButton* OkBtn() const { return OkButton; }
    QPushButton* CancelBtn() const { return CancelButton; }
    QAction* FindAction() const { return FindItem; }
    /// The state images: unchecked, unchecked, checked, indeterminate.
    const QList<QIcon>& StateImages() const { return ImageList; }

protected:
    bool eventFilter(QObject* aWatched, QEvent* anEvent) override;

private:
    void FillTree();
    bool AddLayerNode(QTreeWidgetItem& aMapNode, const TZ7ID& aLayerID);
    bool AddStyleNode(QTreeWidgetItem& aLayerNode, const TZ7ID& aStyleID);
    QTreeWidgetItem* AddNode(QTreeWidgetItem* aParent, const QString& aText, const TZ7ID& anID,
                             TIDHolderKind aKind);
    void DeleteNode(QTreeWidgetItem* aNode);
    void SetState(QTreeWidgetItem& aNode, int aState);
    void ClearTree();
    QTreeWidgetItem* SelectedNode() const;
    bool HitsStateIcon(QTreeWidgetItem* aNode, const QPoint& aPos) const;

    void ProjectTreeChange();
    void ProjectTreeDblClick();
    void ProjectTreeMouseDown(const QPoint& aPos);
    void ProjectTreeMouseMove(const QPoint& aPos);
    void FindItemClick();
    void FilterEnter();
    void ResetFilterButtonClick();

    TOrbisAPIHelper* FAPIHelper = nullptr;
    TZ7CustomAddon* FAddOn = nullptr;
    TIDHolderKind FKind = TIDHolderKind::idStyle;
    bool FMultiSelect = false;
    const TIDHolderList* FSelected = nullptr;
    QString FTextFilter;
    std::unordered_map<const QTreeWidgetItem*, std::unique_ptr<TIDHolder>> FHolders;

    QLabel* TreeLabel;
    QTreeWidget* ProjectTree;
    QLabel* FilterLabel;
    QLineEdit* FilterLabeledEdit;
    QPushButton* ResetFilterButton;
    QWidget* BottomPanel;
    QPushButton* CancelButton;
    QPushButton* OkButton;
    QMenu* PopupMenu;
    QAction* FindItem;
    QList<QIcon> ImageList;
};

/// Shows the style picker with anID preselected. True only when the user confirmed and the
/// picked ID differs from anID, which then holds it; otherwise anID is left as it was.
bool PickProjectID(TOrbisAPIHelper& anAPIHelper, TZ7CustomAddon& anAddOn, const QString& aCaption,
                   TZ7ID& anID, TIDHolderKind aKind);

} // namespace orbis
