#pragma once

#include "host/objects/HostApplication.h"
#include "host/addons/AddonLoader.h"
#include "platform/ComPtr.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QTreeWidget;

namespace orbis
{

class TMapView;

/// The reference host's desktop window: a menu bar that the active add-ons extend with their
/// macros, the project tree (maps, layers, styles) and the map view. The window handles handed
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

private:
    void BuildMenus();
    void AddMacros(THostAddon& anAddon);
    void RunMacro(THostAddon& anAddon, std::int32_t aCommand);
    void OpenDatabase();
    void FillProjectTree();
    void UpdateCaption();

    TComPtr<THostApplication> FHost;
    std::vector<std::unique_ptr<THostAddon>> FAddons;
    QStringList FAddonErrors;
    TMapView* FMapView;
    QTreeWidget* FProjectTree;
    QLabel* FStatus;
};

} // namespace orbis
