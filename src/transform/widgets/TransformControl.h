#pragma once

#include "transform/TransformData.h"

#include <QWidget>

#include <functional>
#include <iosfwd>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace orbis
{

/// Edits a transformation chain: a list of its items, buttons and a context menu to add, edit,
/// delete, clear and reorder them, and copy and paste through the clipboard. Each outermost
/// change block raises Changing, and Changed when the chain changed. The public operations raise
/// on bad input (a dialog field without a number, a clipboard without a chain, a chain that does
/// not parse) and leave the chain as it was; the buttons, menu and shortcuts show such errors in
/// a message box.
class TTransformControl : public QWidget
{
    Q_OBJECT

public:
    explicit TTransformControl(QWidget* aParent = nullptr);
    ~TTransformControl() override;

    /// Makes aData a copy of the edited chain.
    void GetData(TTransformData& aData) const;
    /// Replaces the edited chain by a copy of aData, as one change.
    void SetData(const TTransformData& aData);
    /// The identity space with every item composed onto it.
    void GetTransform(TCoordSpace& aTransform) const;
    /// Replaces the chain from its stream form; the list follows, but Changed is not raised.
    void LoadFromStream(std::istream& aStream);
    void SaveToStream(std::ostream& aStream) const;
    /// Deletes every item, as one change.
    void Clear();
    const TTransformData& Items() const { return *FItems; }

    /// Nestable; the outermost block raises Changing at its start and Changed at its end when
    /// the chain changed in it.
    void BeginUpdate();
    void EndUpdate();

    /// Opens the dialog of aScratch's kind with its values; on "ОК" appends a copy and selects
    /// it. Returns the appended item, or null when cancelled.
    TTransformItem* AddItem(std::unique_ptr<TTransformItem> aScratch);
    template <class TItem> TTransformItem* AddItem() { return AddItem(std::make_unique<TItem>()); }
    /// Opens the dialog of the item's kind; on "ОК" stores the values. Returns whether it was "ОК".
    bool EditItem(TTransformItem& anItem);
    /// Edits the item of the selected row; nothing without a selection.
    void EditSelected();
    /// Deletes the item of the selected row; with aConfirm only after the user answers Yes to
    /// "Удалить элемент?".
    void DeleteSelected(bool aConfirm);
    void MoveUp();
    void MoveDown();
    /// Puts the chain on the clipboard in the private format, with its description as plain text.
    void CopyToClipboard() const;
    /// Replaces the chain from the clipboard; raises when the clipboard holds no chain.
    void PasteFromClipboard();

    /// The item of the selected row, or null.
    TTransformItem* SelectedItem() const;
    int SelectedIndex() const;

    QTreeWidget* List() const { return FTrLV; }
    QMenu* PopupMenu() const { return FPopupMenu; }
    QPushButton* AddTranslationButton() const { return FAddTranslationBtn; }
    QPushButton* AddScalingButton() const { return FAddScalingBtn; }
    QPushButton* AddRotationButton() const { return FAddRotationBtn; }
    QPushButton* AddShearButton() const { return FAddShearBtn; }
    QPushButton* ChangeButton() const { return FChangeBtn; }
    QPushButton* DeleteButton() const { return FDeleteBtn; }
    QPushButton* ClearButton() const { return FClearBtn; }
    QPushButton* UpButton() const { return FUpBtn; }
    QPushButton* DownButton() const { return FDownBtn; }
    QMenu* AddMenu() const { return FAddMenu; }
    QAction* ChangeAction() const { return FChangeAction; }
    QAction* DeleteAction() const { return FDeleteAction; }
    QAction* CopyAction() const { return FCopyAction; }
    QAction* PasteAction() const { return FPasteAction; }

signals:
    void Changing();
    void Changed();

private:
    void DataChanged();
    void UpdateList();
    void SelectItem(const TTransformItem* anItem);
    void PostSelectItem(const TTransformItem* anItem);
    void CreateButtons();
    void CreatePopupMenu();
    void ShowAddMenu();
    int Scaled(int aPixels) const;
    /// Runs a user command; an error it raises is shown in a message box.
    void RunCommand(const std::function<void()>& aCommand);

    std::unique_ptr<TTransformData> FItems;
    QTreeWidget* FTrLV;
    QMenu* FPopupMenu;
    QMenu* FAddMenu;
    QWidget* FRightPanel;
    QPushButton* FAddTranslationBtn;
    QPushButton* FAddScalingBtn;
    QPushButton* FAddRotationBtn;
    QPushButton* FAddShearBtn;
    QPushButton* FChangeBtn;
    QPushButton* FDeleteBtn;
    QPushButton* FClearBtn;
    QPushButton* FUpBtn;
    QPushButton* FDownBtn;
    QAction* FChangeAction = nullptr;
    QAction* FDeleteAction = nullptr;
    QAction* FCopyAction = nullptr;
    QAction* FPasteAction = nullptr;
    int FUpdateCount = 0;
    bool FChanged = false;
    bool FPreventEvents = false;
};

} // namespace orbis
