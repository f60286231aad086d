#pragma once

#include "host/objects/HostApplication.h"
#include "host/addons/AddonLoader.h"
#include "platform/ComPtr.h"

#include <QMainWindow>
#include <QStringList>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QDockWidget;
class QLabel;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace orbis
{

class TMapView;
class TAttributeTableModel;
struct TIdentifyHit;

/// The reference host's desktop window: a menu bar that the active add-ons extend with their
/// macros, the project tree (maps, layers with their styles and attribute tables), the map view,
/// the panel of the selected object and the attribute table opened from the tree. The view of
/// each database is kept between runs. The window handles handed
/// to add-ons are this window's; an add-on's Invalidate redraws the map. An add-on that cannot
/// be loaded is left out and its reason kept (AddonErrors) and shown in the status bar; a macro
/// that fails shows the add-on's error report in a message box.
class THostMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    /// Opens the database aDbFile, creating it with the default project when it is missing.
    /// Raises when it cannot be opened.
    explicit THostMainWindow(const std::string& aDbFile);
    ~THostMainWindow() override;

    THostApplication& Host() const { return *FHost.Get(); }
    TMapView* MapView() const { return FMapView; }
    QTreeWidget* ProjectTree() const { return FProjectTree; }

    /// Loads the active add-ons of the registry (see RegisteredAddons) and adds their macros to
    /// the menus.
    void LoadAddons(const std::string& anAppKey = "orbis");
    const std::vector<std::unique_ptr<THostAddon>>& Addons() const { return FAddons; }
    const QStringList& AddonErrors() const { return FAddonErrors; }
    /// The menu action of a macro by its name (the action's object name), or null.
    QAction* MacroAction(const QString& aMacroName) const;

    /// Reads the project tree and the map again.
    void Reload();

    QTreeWidget* ObjectPanel() const { return FObjectPanel; }
    QTableView* TableView() const { return FTableView; }
    TAttributeTableModel* TableModel() const { return FTableModel; }
    /// Opens an attribute table (a host database table) in the table panel.
    void OpenTable(const std::string& aTableName);
    /// Shows an object in the object panel (0: clears it).
    void ShowObject(std::int64_t anObject);
    /// Shows what the last import in this window added; false when it added nothing.
    bool ZoomToLastImport();
    /// Tree items of a kind: "map", "layer", "style", "table"; their data(0, Qt::UserRole) is the
    /// number (or the table name).
    QList<QTreeWidgetItem*> TreeItems(const QString& aKind) const;
    /// The actions of a tree item's context menu.
    QList<QAction*> TreeItemActions(QTreeWidgetItem* anItem);
    /// How many times the tables' row counts (read on a pool thread) reached the tree.
    int RowCountsShown() const { return FRowCountsShown; }

protected:
    void closeEvent(QCloseEvent* anEvent) override;

private:
    void BuildMenus();
    void AddMacros(THostAddon& anAddon);
    void RunMacro(THostAddon& anAddon, std::int32_t aCommand);
    void OpenDatabase();
    /// Asks for the address of a map database on a PostgreSQL server and opens it.
    void OpenServerDatabase();
    /// Opens the map database at a file path or a server address in place of the open one.
    void OpenDatabaseAt(const std::string& aPath);
    void FillProjectTree();
    /// The journal's imports under "Импорты", each with the numbers of its objects kept aside.
    void FillImports(TMapDatabase& aDb);
    void UpdateCaption();
    void SaveView();
    void RestoreView();
    std::int64_t LastPartRow();
    /// The database tables of the project's attribute tables.
    std::set<std::string> AttributeTables() const;
    /// Makes the attribute tables created since aTablesBefore PostGIS layers (on PostgreSQL).
    void PublishNewLayers(const std::set<std::string>& aTablesBefore);
    void CountRowsInBackground(const std::string& aFile, std::vector<std::string> aTables);
    void ShowRowCounts(int aGeneration, const std::map<std::string, std::int64_t>& aCounts);

    TComPtr<THostApplication> FHost;
    std::vector<std::unique_ptr<THostAddon>> FAddons;
    QStringList FAddonErrors;
    TMapView* FMapView;
    QTreeWidget* FProjectTree;
    QLabel* FStatus;
    QLabel* FCoordinates;
    QTreeWidget* FObjectPanel;
    QDockWidget* FTableDock;
    QTableView* FTableView;
    TAttributeTableModel* FTableModel = nullptr;
    std::int64_t FLastImportAfterPart = -1;
    int FTreeGeneration = 0;
    std::map<std::int64_t, std::vector<std::pair<std::int64_t, std::int64_t>>> FImportObjects;
    int FRowCountsShown = 0;
};

} // namespace orbis
