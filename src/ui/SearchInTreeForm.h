#pragma once

#include "ui/TreeSearchNode.h"
#include "ui/TreeSource.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTimer;
class QTreeView;
class QWidget;

namespace orbis
{

class TWordsFilter;

/// Modal dialog that finds an item of a hierarchy by the starts of its words: the list shows the
/// items whose caption matches every filter word, with their ancestors, matches in bold. An error
/// raised by the source while the hierarchy is copied leaves Init and the list stays empty.
class TSearchInTreeForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSearchInTreeForm(QWidget* aParent = nullptr);
    ~TSearchInTreeForm() override;

    /// Copies the hierarchy of aSource once, puts aFilter into the edit and applies it, keeping
    /// aDefSelected focused when it is shown.
    void Init(std::shared_ptr<ITreeSource> aSource, void* aDefSelected, const QString& aFilter);
    /// The source item of the focused list entry, or null.
    void* Selected() const;

    /// Milliseconds between the last keystroke and the rebuild of the list; 0 rebuilds at once.
    int FilterDelay() const;
    void SetFilterDelay(int aMilliseconds);

    QLineEdit* FilterEdit() const { return Filter; }
    QTreeView* Tree() const { return SearchTree; }
    QPushButton* OkButton() const { return OK; }
    QPushButton* CancelButton() const { return Cancel; }

protected:
    bool eventFilter(QObject* aWatched, QEvent* anEvent) override;

private:
    void LoadNodes(TNode& aParent, void* aParentData);
    void ApplyFilter(void* aKeep);
    static bool MarkAccepted(TNode& aLevel, const TWordsFilter& aFilter);
    void AddAcceptedNodes(const TNode& aLevel, QStandardItem& aListParent, void* aKeep, QStandardItem*& aKept,
                          QStandardItem*& aFirstMatch);
    QIcon IconOf(int anImageIndex) const;

    void FilterChange();
    void TimerTimer();
    void OKClick();
    void DeselectFilter();

    std::shared_ptr<ITreeSource> FSource;
    const TTreeImages* FImages = nullptr;
    std::unique_ptr<TNode> FRoot;

    QWidget* ObjectTreeBar;
    QTreeView* SearchTree;
    QStandardItemModel* FModel;
    QWidget* ButtonBar;
    QLabel* FilterLabel;
    QLineEdit* Filter;
    QPushButton* OK;
    QPushButton* Cancel;
    QTimer* Timer;
};

/// Shows the search dialog over aSource and returns the picked item's data, or null when the
/// user cancelled. Errors of the source pass on to the caller. With no parent the dialog belongs
/// to the active window.
void* SearchInTree(std::shared_ptr<ITreeSource> aSource, void* aDefSelected, const QString& aFilter,
                   QWidget* aParent = nullptr);

} // namespace orbis
