/*
 * Main desktop window: the map view in the centre, a project tree on the left, an object panel on
 * the right and an attribute table at the bottom that stays hidden until a table is opened. FHost
 * owns the open database; Reload hands it to the map view, rebuilds the tree and updates the
 * caption, and is called after every database switch and every macro. Active registered add-ons
 * become menu actions whose macros run through RunMacro, which brackets each run with index
 * switching, import tracking and layer publishing. Table row counts arrive later from a pool
 * thread and are accepted only for the tree generation they were started for. The map viewport is
 * kept per database in QSettings.
 */
#include "host/gui/HostMainWindow.h"

#include "host/storage/ImportJournal.h"
#include "host/storage/LocalId.h"
#include "host/storage/MapIdentify.h"
#include "host/storage/postgres/OwnConnection.h"
#include "host/storage/postgres/PgAddress.h"
#include "host/storage/postgres/PgGeometry.h"
#include "host/storage/postgres/PgMessages.h"
#include "base/MessageFormat.h"
#include "host/gui/AddonMenus.h"
#include "host/gui/AttributeTableModel.h"
#include "host/gui/MapView.h"
#include "platform/CodePages.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QThreadPool>
#include <QTreeWidget>

#include <QHeaderView>
#include <QTreeWidgetItemIterator>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>

namespace orbis
{

namespace
{

// Add-on strings arrive as code-page bytes; they are converted to UTF-8 first and then read as
// UTF-8.
QString FromAnsi(const std::string& aBytes)
{
    return QString::fromStdString(AnsiToUtf8(aBytes));
}

// The pixmap is cleared to transparent because its initial contents are undefined. A rectangle
// from 0 to 11 with a one-pixel pen covers exactly the 12×12 pixels, with an outline darker than
// the fill (darker(140) divides the brightness by 1.4).
QIcon Swatch(const QColor& aColor)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(aColor.darker(140));
    painter.setBrush(aColor);
    painter.drawRect(0, 0, 11, 11);
    return QIcon(pixmap);
}

const QString KindRole = QStringLiteral("kind");

// Tree items keep their key under Qt::UserRole and their kind under Qt::UserRole + 1. TreeItems,
// TreeItemActions and the activation handler read both back by these roles; Qt::UserRole + 2 holds
// a name set separately by callers.
QTreeWidgetItem* TreeItem(QTreeWidgetItem* aParent, const QString& aText, const QString& aKind, const QVariant& aKey)
{
    auto* item = new QTreeWidgetItem(aParent, {aText});
    item->setData(0, Qt::UserRole, aKey);
    item->setData(0, Qt::UserRole + 1, aKind);
    return item;
}

// File paths are made absolute so that a relative and an absolute name of the same file share one
// entry; server addresses are used as given. Hashing turns any path into 40 hex digits, so slashes
// and other characters cannot act as QSettings group separators; the key looks like "views/"
// followed by those digits.
QString SettingsKey(const std::string& aFile)
{
    // One entry per database file or server address, whatever characters it holds.
    const QString path = IsPostgresAddress(aFile) ? QString::fromStdString(aFile)
                                                  : QFileInfo(QString::fromStdString(aFile)).absoluteFilePath();
    return "views/" + QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// A NULL cell gets a placeholder word, so it is not confused with an empty string.
QString CellText(const TSqlStatement& aRow, int aColumn)
{
    if (aRow.IsNull(aColumn))
        return QString::fromUtf8("(пусто)");
    return QString::fromStdString(aRow.Text(aColumn));
}

} // namespace

// The database is opened before any widget exists, so the Reload and RestoreView at the end
// already see it; an open failure propagates out of the constructor.
THostMainWindow::THostMainWindow(const std::string& aDbFile) : FHost(new THostApplication)
{
    setObjectName("HostMainWindow");
    resize(900, 600);
    FHost->OpenDatabase(aDbFile, TOpenMode::omCreateIfMissing);

    FMapView = new TMapView(this);
    setCentralWidget(FMapView);
    auto* dock = new QDockWidget(QString::fromUtf8("Проект"), this);
    dock->setObjectName("ProjectDock");
    // The project dock can be moved but not closed; the object dock can also be closed.
    dock->setFeatures(QDockWidget::DockWidgetMovable);
    FProjectTree = new QTreeWidget(dock);
    FProjectTree->setObjectName("ProjectTree");
    FProjectTree->setHeaderHidden(true);
    FProjectTree->setContextMenuPolicy(Qt::CustomContextMenu);
    dock->setWidget(FProjectTree);
    addDockWidget(Qt::LeftDockWidgetArea, dock);

    auto* objectDock = new QDockWidget(QString::fromUtf8("Объект"), this);
    objectDock->setObjectName("ObjectDock");
    objectDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    FObjectPanel = new QTreeWidget(objectDock);
    FObjectPanel->setObjectName("ObjectPanel");
    FObjectPanel->setColumnCount(2);
    FObjectPanel->setHeaderLabels({QString::fromUtf8("Поле"), QString::fromUtf8("Значение")});
    FObjectPanel->setRootIsDecorated(false);
    objectDock->setWidget(FObjectPanel);
    addDockWidget(Qt::RightDockWidgetArea, objectDock);
    resizeDocks({dock, objectDock}, {220, 240}, Qt::Horizontal);

    FTableDock = new QDockWidget(QString::fromUtf8("Таблица"), this);
    FTableDock->setObjectName("TableDock");
    FTableView = new QTableView(FTableDock);
    FTableView->setObjectName("AttributeTable");
    // With sorting enabled, a click on a header calls the model's sort, which reorders the table's
    // row keys.
    FTableView->setSortingEnabled(true);
    FTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    FTableDock->setWidget(FTableView);
    addDockWidget(Qt::BottomDockWidgetArea, FTableDock);
    // The table dock stays hidden until OpenTable fills and shows it.
    FTableDock->hide();

    FStatus = new QLabel(this);
    statusBar()->addWidget(FStatus, 1);
    FCoordinates = new QLabel(this);
    FCoordinates->setObjectName("Coordinates");
    FCoordinates->setMinimumWidth(220);
    statusBar()->addPermanentWidget(FCoordinates);
    // The menus are built after FMapView exists, because the View actions connect straight to its
    // slots.
    BuildMenus();

    connect(FMapView, &TMapView::CursorMoved, this,
            [this](const QPointF& aWorld)
            {
                FCoordinates->setText(QString::fromUtf8("X: %1  Y: %2")
                                          .arg(aWorld.x(), 0, 'f', 3)
                                          .arg(aWorld.y(), 0, 'f', 3));
            });
    // A click on empty map space gives no hit, and ShowObject(0) then clears the object panel.
    connect(FMapView, &TMapView::ObjectSelected, this,
            [this](const std::optional<TIdentifyHit>& aHit) { ShowObject(aHit ? aHit->Object : 0); });
    connect(FProjectTree, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& aPosition)
            {
                QTreeWidgetItem* item = FProjectTree->itemAt(aPosition);
                // TreeItemActions creates its actions with the window as their parent.
                const QList<QAction*> actions = TreeItemActions(item);
                if (actions.isEmpty())
                    return;
                QMenu menu(this);
                for (QAction* action : actions)
                {
                    // Reparenting to the menu on the stack deletes the actions and their
                    // connections when the menu goes, so right-clicks do not pile up actions on
                    // the window.
                    action->setParent(&menu);
                    menu.addAction(action);
                }
                menu.exec(FProjectTree->viewport()->mapToGlobal(aPosition));
            });
    connect(FProjectTree, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* anItem)
            {
                // Activation (double-click or Enter) opens only table items, whose key is the
                // database table name.
                if (anItem && anItem->data(0, Qt::UserRole + 1).toString() == "table")
                    OpenTable(anItem->data(0, Qt::UserRole).toString().toStdString());
            });

    // Add-ons get this window as the owner of their windows; here a handle is the window's id,
    // which the UI library maps back to the window.
    const auto handle = static_cast<HWND>(winId());
    FHost->SetWindows(handle, handle);
    // When the host reports invalidation, the map view reloads its contents.
    FHost->SetInvalidateHandler([this] { FMapView->Reload(); });
    // The viewport is restored only after Reload has given the map view its database, and indexing
    // is allowed only once both steps are done.
    Reload();
    RestoreView();
    FMapView->SetIndexingAllowed(true);
}

THostMainWindow::~THostMainWindow()
{
    // The view is saved first, while the database is still open, because its settings key comes
    // from the database's file name.
    SaveView();
    // Add-ons go while the services they hold still work; then nothing may call back here.
    FAddons.clear();
    FMapView->SetIndexingAllowed(false);
    // The model holds a reference to the database connection; deleting it now, rather than leaving
    // it to Qt's parent cleanup, happens before CloseDatabase.
    delete FTableModel;
    FTableModel = nullptr;
    FHost->SetInvalidateHandler({});
    FHost->SetWindows(0, 0);
    FHost->CloseDatabase();
}

void THostMainWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QString::fromUtf8("&Файл"));
    QAction* open = file->addAction(QString::fromUtf8("&Открыть базу данных..."));
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, &THostMainWindow::OpenDatabase);
    QAction* openServer = file->addAction(QString::fromUtf8("Открыть базу на &сервере..."));
    openServer->setObjectName("OpenServerDatabase");
    connect(openServer, &QAction::triggered, this, &THostMainWindow::OpenServerDatabase);
    file->addSeparator();
    QAction* quit = file->addAction(QString::fromUtf8("В&ыход"));
    // Quitting goes through close(), so closeEvent still saves the view.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QString::fromUtf8("&Вид"));
    QAction* all = view->addAction(QString::fromUtf8("Показать &все объекты"));
    all->setObjectName("ZoomToAll");
    all->setShortcut(Qt::CTRL | Qt::Key_0);
    connect(all, &QAction::triggered, FMapView, &TMapView::ZoomToAll);
    QAction* territory = view->addAction(QString::fromUtf8("Показать &территорию"));
    territory->setObjectName("ZoomToTerritory");
    connect(territory, &QAction::triggered, FMapView, &TMapView::ZoomToTerritory);
    QAction* last = view->addAction(QString::fromUtf8("Показать последний &импорт"));
    last->setObjectName("ZoomToLastImport");
    connect(last, &QAction::triggered, this, [this] { ZoomToLastImport(); });
}

// A failed registry read is recorded and no add-on loads. Each active registration loads in its
// own try block, so one failing add-on does not stop the others. Failures are collected in
// FAddonErrors, which UpdateCaption shows in the status bar, and are also printed to stderr.
void THostMainWindow::LoadAddons(const std::string& anAppKey)
{
    std::vector<TAddonRegistration> registrations;
    try
    {
        registrations = RegisteredAddons({.AppKey = anAppKey, .EveryApplication = false});
    }
    catch (const std::exception& e)
    {
        FAddonErrors << QString::fromUtf8(e.what());
    }
    for (const TAddonRegistration& registration : registrations)
    {
        if (!registration.Active())
            continue;
        try
        {
            auto addon =
                std::make_unique<THostAddon>(registration, static_cast<IZ7AddOnManager*>(FHost.Get()));
            // Macros are added before the add-on is stored in FAddons.
            AddMacros(*addon);
            FAddons.push_back(std::move(addon));
        }
        catch (const std::exception& e)
        {
            const QString text =
                QString::fromStdString(registration.Title + ": ") + QString::fromUtf8(e.what());
            FAddonErrors << text;
            std::cerr << text.toStdString() << "\n";
        }
    }
    UpdateCaption();
}

// Each macro becomes an action at its menu path; a path for which AddMenuAction gives no action is
// skipped. The action's object name is the macro's name, which is what MacroAction searches by.
// The lambda keeps a raw pointer to the add-on, which stays valid while FAddons owns it.
void THostMainWindow::AddMacros(THostAddon& anAddon)
{
    for (const TZ7MacroAttrs& macro : anAddon.Macros())
    {
        QAction* action = AddMenuAction(*menuBar(), SplitMenuPath(FromAnsi(macro.MenuPath.Bytes())));
        if (!action)
            continue;
        action->setObjectName(FromAnsi(macro.Name.Bytes()));
        action->setStatusTip(FromAnsi(macro.Hint.Bytes()));
        action->setToolTip(FromAnsi(macro.Hint.Bytes()));
        action->setShortcut(ShortCutToKeySequence(macro.MenuShortCut));
        const std::int32_t command = macro.Command;
        THostAddon* addon = &anAddon;
        connect(action, &QAction::triggered, this, [this, addon, command] { RunMacro(*addon, command); });
    }
}

// findChildren searches recursively, so actions in submenus are found too; when names repeat, the
// first action found wins, and nullptr means there is no such macro.
QAction* THostMainWindow::MacroAction(const QString& aMacroName) const
{
    for (QAction* action : menuBar()->findChildren<QAction*>())
        if (action->objectName() == aMacroName)
            return action;
    return nullptr;
}

void THostMainWindow::RunMacro(THostAddon& anAddon, std::int32_t aCommand)
{
    // The index is written only while no import writes the file; what an import commits is drawn
    // from the parts themselves until the index takes it in after the macro.
    FMapView->SetIndexingAllowed(false);
    // Snapshots taken before the macro show afterwards what it added: parts by their highest
    // rowid, tables by name.
    const std::int64_t partsBefore = LastPartRow();
    const std::set<std::string> tablesBefore = AttributeTables();
    const HRESULT result = anAddon.ExecuteMacro(aCommand);
    // Example: if the highest part rowid is 1200 before and 1500 after, FLastImportAfterPart
    // becomes 1200, and "show last import" zooms to the parts after row 1200. A macro that adds no
    // parts leaves the earlier boundary in place.
    if (LastPartRow() > partsBefore)
        FLastImportAfterPart = partsBefore;
    PublishNewLayers(tablesBefore);
    // What the macro changed is shown whether or not it ended well.
    Reload();
    FMapView->SetIndexingAllowed(true);
    if (SUCCEEDED(result))
        return;
    // The message is the host's pending error text when there is one, otherwise a generic macro
    // failure text.
    const std::optional<std::string> error = FHost->TakeError();
    QMessageBox box(QMessageBox::Critical, windowTitle(),
                    error ? QString::fromStdString(*error) : QString::fromUtf8("Ошибка выполнения макроса"),
                    QMessageBox::Ok, this);
    box.setObjectName("MacroErrorBox");
    box.exec();
}

// Gives an empty set when no database is open; only tables whose storage exists are listed.
std::set<std::string> THostMainWindow::AttributeTables() const
{
    std::set<std::string> tables;
    if (FHost->Database())
        for (const auto& table : FHost->MapDb().SemTables())
            if (table->Storage && table->Storage->Exists)
                tables.insert(table->Storage->Name);
    return tables;
}

void THostMainWindow::PublishNewLayers(const std::set<std::string>& aTablesBefore)
{
    // On a server, what a macro imported becomes a PostGIS layer as after `orbis import`; the
    // host does not know the shapefile's coordinate system, so the layer's SRID is 0.
    if (!FHost->Database() || FHost->MapDb().Connection().Engine() != TSqlEngine::sePostgres ||
        FHost->MapDb().Connection().InTransaction())
        return;
    // A false result means the server has no PostGIS, so the loop stops after that one message.
    // Other failures are recorded per table and the loop goes on. All problems show as a temporary
    // status bar message.
    QStringList problems;
    for (const std::string& table : AttributeTables())
    {
        if (aTablesBefore.contains(table))
            continue;
        try
        {
            if (!PgPublishGeometry(FHost->MapDb().Connection(), table, 0))
            {
                problems << QString::fromUtf8(PgMessages::NoPostgis);
                break;
            }
        }
        catch (const std::exception& e)
        {
            problems << QString::fromStdString(FormatMessage(PgMessages::GeometryNotWritten, {e.what()}));
        }
    }
    if (!problems.isEmpty())
        statusBar()->showMessage(problems.join("; "));
}

void THostMainWindow::OpenDatabase()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QString::fromUtf8("Открыть базу данных"), QString(),
                                     QString::fromUtf8("Базы данных Орбис (*.sqlite);;Все файлы (*)"));
    // A cancelled dialog returns an empty name, and nothing changes.
    if (!file.isEmpty())
        OpenDatabaseAt(file.toStdString());
}

void THostMainWindow::OpenServerDatabase()
{
    QInputDialog dialog(this);
    dialog.setObjectName("ServerAddressDialog");
    dialog.setWindowTitle(QString::fromUtf8("Открыть базу на сервере"));
    dialog.setLabelText(QString::fromUtf8("Адрес базы данных PostgreSQL (пароль задается в PGPASSWORD или "
                                          "~/.pgpass, не в адресе):"));
    dialog.setTextValue("postgresql://");
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Trimming keeps surrounding spaces from failing the prefix check.
    const std::string address = dialog.textValue().trimmed().toStdString();
    if (!IsPostgresAddress(address))
    {
        QMessageBox::critical(this, windowTitle(),
                              QString::fromUtf8("Адрес базы данных на сервере начинается с postgresql:// или "
                                                "postgres://"));
        return;
    }
    OpenDatabaseAt(address);
}

// The view is saved under the current database's key before the switch. If opening fails, the
// error is shown, but the reset below still runs and Reload shows whatever database the host then
// has.
void THostMainWindow::OpenDatabaseAt(const std::string& aPath)
{
    SaveView();
    try
    {
        FHost->OpenDatabase(aPath, TOpenMode::omExisting);
    }
    catch (const std::exception& e)
    {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
    }
    // The import boundary and the object panel belong to the old database, so they are cleared.
    FLastImportAfterPart = -1;
    ShowObject(0);
    FTableDock->hide();
    // The model is detached from the view before it is deleted, so the view never points at a
    // deleted model; the model also refers to the old connection.
    FTableView->setModel(nullptr);
    delete FTableModel;
    FTableModel = nullptr;
    Reload();
    RestoreView();
}

void THostMainWindow::Reload()
{
    // Without a database the map view gets nullptr.
    FMapView->SetDatabase(FHost->Database() ? &FHost->MapDb() : nullptr);
    FillProjectTree();
    UpdateCaption();
}

void THostMainWindow::FillProjectTree()
{
    FProjectTree->clear();
    // Bumping the generation makes ShowRowCounts drop counts that were started for an earlier fill
    // of the tree.
    ++FTreeGeneration;
    if (!FHost->Database())
        return;
    TMapDatabase& db = FHost->MapDb();
    std::vector<std::string> countTables;
    // Each map walks all layers, and each layer walks all styles, so the fill costs maps×layers
    // plus layers×styles checks.
    for (const TMapRecord& map : db.Maps())
    {
        auto* mapNode = new QTreeWidgetItem(FProjectTree, {QString::fromStdString(map.Name)});
        mapNode->setData(0, Qt::UserRole, static_cast<qlonglong>(map.Number));
        mapNode->setData(0, Qt::UserRole + 1, "map");
        for (const TLayerRecord& layer : db.Layers())
        {
            if (layer.Map != map.Number)
                continue;
            auto* layerNode =
                TreeItem(mapNode, QString::fromStdString(layer.Name), "layer", static_cast<qlonglong>(layer.Number));
            for (const TStyleRecord& style : db.Styles())
                if (style.Layer == layer.Number)
                    TreeItem(layerNode, QString::fromStdString(style.Name), "style", static_cast<qlonglong>(style.Number))
                        ->setIcon(0, Swatch(FMapView->ColorOfStyle(style.Number)));
            const std::vector<TSemTableRecord*> tables = db.SemTablesOfLayer(layer.Number);
            if (tables.empty())
                continue;
            auto* tablesNode = TreeItem(layerNode, QString::fromUtf8("Таблицы"), "tables", {});
            for (const TSemTableRecord* table : tables)
            {
                // Table items show a placeholder until their row count arrives; the plain name is
                // kept under Qt::UserRole + 2 so ShowRowCounts can rebuild the text.
                QTreeWidgetItem* item = TreeItem(tablesNode, QString::fromStdString(table->Name) + QString::fromUtf8(" (…)"),
                                                 "table", QString::fromStdString(table->TableName));
                item->setData(0, Qt::UserRole + 2, QString::fromStdString(table->Name));
                countTables.push_back(table->TableName);
            }
        }
    }
    FillImports(db);
    FProjectTree->expandAll();
    // The worker gets the database's file name or address so it can open a connection of its own.
    CountRowsInBackground(db.FileName(), std::move(countTables));
}

void THostMainWindow::FillImports(TMapDatabase& aDb)
{
    // The object ranges per import number are rebuilt on every fill; the "show import" action
    // reads them.
    FImportObjects.clear();
    std::vector<TJournalEntry> imports;
    try
    {
        imports = TImportJournal(aDb).List();
    }
    catch (const std::exception& e)
    {
        // A journal that cannot be read becomes a single tree item carrying the error, and the
        // rest of the tree still shows.
        TreeItem(FProjectTree->invisibleRootItem(), QString::fromUtf8("Импорты: %1").arg(QString::fromUtf8(e.what())),
                 "imports", {});
        return;
    }
    if (imports.empty())
        return;
    auto* importsNode = TreeItem(FProjectTree->invisibleRootItem(), QString::fromUtf8("Импорты"), "imports", {});
    for (const TJournalEntry& entry : imports)
    {
        // Only the first file of an import names it, and an import without files gets an empty
        // name.
        const std::string file =
            entry.Files.empty() ? std::string() : std::filesystem::path(entry.Files.front().Path).filename().string();
        QTreeWidgetItem* item = TreeItem(importsNode,
                                         QString::fromUtf8("%1. %2: %3, объектов: %4")
                                             .arg(entry.Number)
                                             .arg(QString::fromStdString(file))
                                             .arg(QString::fromUtf8(JournalStatusText(entry.Status)))
                                             .arg(entry.Imported),
                                         "import", static_cast<qlonglong>(entry.Number));
        item->setToolTip(0, QString::fromUtf8("Начат %1, таблица %2")
                                .arg(QString::fromStdString(entry.Started), QString::fromStdString(entry.TableName)));
        item->setData(0, Qt::UserRole + 2, QString::fromStdString(entry.TableName));
        FImportObjects[entry.Number] = entry.Objects;
    }
}

void THostMainWindow::CountRowsInBackground(const std::string& aFile, std::vector<std::string> aTables)
{
    if (aTables.empty())
        return;
    // Counting a table reads all of it (a million rows took some 80 ms): a connection of its own
    // on a pool thread counts, and the tree shows the numbers when they come.
    const int generation = FTreeGeneration;
    // The worker captures the window only through a QPointer, and the file name and table list by
    // value, because it may run after the window or this tree is gone.
    QPointer<THostMainWindow> window(this);
    QThreadPool::globalInstance()->start(
        [window, generation, file = aFile, tables = std::move(aTables)]
        {
            std::map<std::string, std::int64_t> counts;
            try
            {
                const std::unique_ptr<TSqlConnection> db = OpenOwnConnection(file);
                for (const std::string& table : tables)
                {
                    try
                    {
                        const auto count = db->NewStatement("SELECT count(*) FROM " + QuoteIdentifier(table));
                        // count(*) always returns one row; the 0 covers the case where no row
                        // comes back.
                        counts[table] = count->Step() ? count->Int64(0) : 0;
                    }
                    catch (const ESqlError&)
                    {
                        counts[table] = -1; // listed in the project, missing in the file
                    }
                }
            }
            catch (const std::exception&)
            {
                return; // the file went away: the tree keeps its placeholders
            }
            // The window may close meanwhile: the application carries the answer to the UI
            // thread, where the guarded pointer is asked.
            if (QCoreApplication* application = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    application,
                    [window, generation, counts]
                    {
                        if (window)
                            window->ShowRowCounts(generation, counts);
                    },
                    Qt::QueuedConnection);
        });
}

void THostMainWindow::ShowRowCounts(int aGeneration, const std::map<std::string, std::int64_t>& aCounts)
{
    // Example: counts started for fill 5 arrive after another database was opened and the tree
    // became fill 6, so they are dropped.
    if (aGeneration != FTreeGeneration)
        return; // the tree was filled again since
    for (QTreeWidgetItem* item : TreeItems("table"))
    {
        const auto found = aCounts.find(item->data(0, Qt::UserRole).toString().toStdString());
        // Tables missing from this answer keep their placeholder text.
        if (found == aCounts.end())
            continue;
        const QString name = item->data(0, Qt::UserRole + 2).toString();
        // A count of -1 means the table is absent from the database; any other count is shown as a
        // number of rows.
        item->setText(0, QString::fromUtf8("%1 (%2)")
                             .arg(name)
                             .arg(found->second < 0 ? QString::fromUtf8("нет таблицы")
                                                    : QString::fromUtf8("строк: %1").arg(found->second)));
    }
    // Counts how many row-count answers have been applied.
    ++FRowCountsShown;
}

QList<QTreeWidgetItem*> THostMainWindow::TreeItems(const QString& aKind) const
{
    QList<QTreeWidgetItem*> result;
    // The iterator visits every item in the tree, depth first.
    for (QTreeWidgetItemIterator it(FProjectTree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole + 1).toString() == aKind)
            result << *it;
    return result;
}

// Returns no actions for empty space or when no database is open. The actions are parented to the
// window, and the caller moves them into its menu. A style zooms to itself, a layer to its styles,
// and a map to the styles of its layers; an import item can zoom to its object ranges and open its
// table; a table item opens its table.
QList<QAction*> THostMainWindow::TreeItemActions(QTreeWidgetItem* anItem)
{
    QList<QAction*> actions;
    if (!anItem || !FHost->Database())
        return actions;
    const QString kind = anItem->data(0, Qt::UserRole + 1).toString();
    const QVariant key = anItem->data(0, Qt::UserRole);
    std::set<std::int64_t> styles;
    if (kind == "style")
        styles.insert(key.toLongLong());
    else if (kind == "layer" || kind == "map")
        for (const TStyleRecord& style : FHost->MapDb().Styles())
        {
            // The layer is looked up for every style but is used only for the map case; a style
            // whose layer is not found is skipped there.
            const TLayerRecord* layer = FHost->MapDb().FindLayer(style.Layer);
            if ((kind == "layer" && style.Layer == key.toLongLong()) ||
                (kind == "map" && layer && layer->Map == key.toLongLong()))
                styles.insert(style.Number);
        }
    if (!styles.empty())
    {
        auto* zoom = new QAction(kind == "style"   ? QString::fromUtf8("Показать стиль")
                                 : kind == "layer" ? QString::fromUtf8("Показать слой")
                                                   : QString::fromUtf8("Показать карту"),
                                 this);
        zoom->setObjectName("ZoomToItem");
        connect(zoom, &QAction::triggered, this, [this, styles] { FMapView->ZoomToStyles(styles); });
        actions << zoom;
    }
    if (kind == "import")
    {
        const auto objects = FImportObjects.find(key.toLongLong());
        if (objects != FImportObjects.end() && !objects->second.empty())
        {
            auto* zoom = new QAction(QString::fromUtf8("Показать импорт"), this);
            zoom->setObjectName("ZoomToImport");
            connect(zoom, &QAction::triggered, this,
                    [this, ranges = objects->second] { FMapView->ZoomToObjectRanges(ranges); });
            actions << zoom;
        }
        const std::string table = anItem->data(0, Qt::UserRole + 2).toString().toStdString();
        // The table is offered only while it still exists in the database, since the journal can
        // name tables that were later removed.
        if (!table.empty() && FHost->MapDb().DbTableExists(table))
        {
            auto* open = new QAction(QString::fromUtf8("Открыть таблицу"), this);
            open->setObjectName("OpenTable");
            connect(open, &QAction::triggered, this, [this, table] { OpenTable(table); });
            actions << open;
        }
    }
    if (kind == "table")
    {
        auto* open = new QAction(QString::fromUtf8("Открыть таблицу"), this);
        open->setObjectName("OpenTable");
        const std::string table = key.toString().toStdString();
        connect(open, &QAction::triggered, this, [this, table] { OpenTable(table); });
        actions << open;
    }
    return actions;
}

void THostMainWindow::OpenTable(const std::string& aTableName)
{
    if (!FHost->Database())
        return;
    TMapDatabase& db = FHost->MapDb();
    std::vector<std::string> columns;
    // The model's columns are the stored fields of the table, in their order.
    for (const TDbFieldRecord& field : db.DbTable(aTableName).Fields)
        columns.push_back(field.Name);
    TAttributeTableModel* model = nullptr;
    try
    {
        // The constructor reads the table's keys and can throw; in that case the previous table
        // stays open.
        model = new TAttributeTableModel(db.Connection(), aTableName, columns, this);
    }
    catch (const std::exception& e)
    {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
        return;
    }
    // The new model is set before the old one is deleted, so the view never refers to a deleted
    // model.
    FTableView->setModel(model);
    delete FTableModel;
    FTableModel = model;
    // Clears the sort arrow left on the header by the previous table.
    FTableView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    FTableDock->setWindowTitle(QString::fromUtf8("Таблица %1 (строк: %2)")
                                   .arg(QString::fromStdString(aTableName))
                                   .arg(model->rowCount()));
    FTableDock->show();
    // setModel replaces the view's selection model, so the connection is made again for each table
    // opened. Selecting a row zooms the map to its object and shows it in the object panel.
    connect(FTableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& aCurrent)
            {
                if (!FTableModel || !aCurrent.isValid())
                    return;
                const std::int64_t object = FTableModel->ObjectOfRow(aCurrent.row());
                FMapView->ZoomToObject(object);
                ShowObject(object);
            });
}

// An object number of 0, or no open database, leaves the panel empty, and so does an object that
// is not in orbis_objects. Otherwise the panel lists the identifier, the layer, the style names of
// the object's shapes in shape order, and then a bold heading with the fields of each of the
// layer's tables that has a row for the object.
void THostMainWindow::ShowObject(std::int64_t anObject)
{
    FObjectPanel->clear();
    if (!anObject || !FHost->Database())
        return;
    TMapDatabase& db = FHost->MapDb();
    auto add = [this](const QString& aName, const QString& aValue, bool aHeading = false)
    {
        auto* item = new QTreeWidgetItem(FObjectPanel, {aName, aValue});
        if (aHeading)
        {
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
        }
    };
    try
    {
        TSqlConnection& sql = db.Connection();
        const auto object = sql.NewStatement("SELECT layer FROM orbis_objects WHERE num = ?1");
        object->BindInt64(1, anObject);
        if (!object->Step())
            return;
        const std::int64_t layerNumber = object->Int64(0);
        add(QString::fromUtf8("Идентификатор"), QString::fromStdString(FormatLocalId(anObject)));
        if (const TLayerRecord* layer = db.FindLayer(layerNumber))
            add(QString::fromUtf8("Слой"), QString::fromStdString(layer->Name));
        const auto shapes = sql.NewStatement("SELECT style FROM orbis_shapes WHERE object = ?1 ORDER BY idx");
        shapes->BindInt64(1, anObject);
        QStringList styleNames;
        while (shapes->Step())
            if (const TStyleRecord* style = db.FindStyle(shapes->Int64(0)))
                styleNames << QString::fromStdString(style->Name);
        add(QString::fromUtf8("Стиль"), styleNames.join(", "));
        for (const TSemTableRecord* table : db.SemTablesOfLayer(layerNumber))
        {
            if (!table->Storage || !table->Storage->Exists || table->Storage->Fields.empty())
                continue;
            // Builds SELECT with every stored field quoted, FROM the quoted table, WHERE the
            // quoted link column equals ?1, so names from the database are never spliced in
            // unquoted.
            std::string text = "SELECT ";
            for (std::size_t i = 0; i < table->Storage->Fields.size(); ++i)
                text += (i ? ", " : "") + QuoteIdentifier(table->Storage->Fields[i].Name);
            text += " FROM " + QuoteIdentifier(table->Storage->Name) + " WHERE " + QuoteIdentifier(DbLinkColumn) +
                    " = ?1";
            const auto row = sql.NewStatement(text);
            row->BindInt64(1, anObject);
            // A layer's tables come from several imports; only those holding the object are shown.
            if (!row->Step())
                continue;
            add(QString::fromStdString(table->Name), {}, true);
            for (std::size_t i = 0; i < table->Storage->Fields.size(); ++i)
                add(QString::fromStdString(table->Storage->Fields[i].Name), CellText(*row, static_cast<int>(i)));
        }
    }
    catch (const std::exception& e)
    {
        // Rows added before the error stay in the panel, and the error text follows them.
        add(QString::fromUtf8("Ошибка"), QString::fromUtf8(e.what()));
    }
    FObjectPanel->resizeColumnToContents(0);
}

std::int64_t THostMainWindow::LastPartRow()
{
    if (!FHost->Database())
        return 0;
    // An empty table gives NULL, which counts as 0. The statement is a reference obtained from the
    // connection, so it is reset to leave it ready for the next call.
    TSqlStatement& last = FHost->MapDb().Connection().Prepare("SELECT max(rowid) FROM orbis_parts");
    const std::int64_t result = last.Step() && !last.IsNull(0) ? last.Int64(0) : 0;
    last.Reset();
    return result;
}

bool THostMainWindow::ZoomToLastImport()
{
    // Returns false when no import has been seen since the database was opened, or when the map
    // view finds nothing after that boundary.
    return FLastImportAfterPart >= 0 && FMapView->ZoomToPartsAfter(FLastImportAfterPart);
}

void THostMainWindow::SaveView()
{
    // Nothing is stored without a database or for a viewport that is not valid; the stored value
    // is the centre x, the centre y and the units per pixel.
    if (!FHost->Database() || !FMapView->Viewport().IsValid())
        return;
    QSettings settings("orbis", "orbis");
    const TMapViewport& view = FMapView->Viewport();
    settings.setValue(SettingsKey(FHost->MapDb().FileName()),
                      QVariantList{view.Center.x(), view.Center.y(), view.UnitsPerPixel});
}

void THostMainWindow::RestoreView()
{
    if (!FHost->Database())
        return;
    QSettings settings("orbis", "orbis");
    const QVariantList saved = settings.value(SettingsKey(FHost->MapDb().FileName())).toList();
    // A missing key reads as an empty list, so only an entry of exactly three values moves the
    // view.
    if (saved.size() == 3)
        FMapView->SetViewport(QPointF(saved[0].toDouble(), saved[1].toDouble()), saved[2].toDouble());
}

void THostMainWindow::closeEvent(QCloseEvent* anEvent)
{
    // The destructor saves again, which only rewrites the same entry.
    SaveView();
    QMainWindow::closeEvent(anEvent);
}

void THostMainWindow::UpdateCaption()
{
    QString caption = QString::fromUtf8("Орбис");
    if (FHost->Database())
    {
        const QString file = QString::fromStdString(FHost->MapDb().FileName());
        // Files show only their name in the title, and server addresses show in full. The status
        // bar holds the full path, the number of add-ons and any load errors; without a database
        // the status text is left as it was.
        caption += " - " + (IsPostgresAddress(FHost->MapDb().FileName()) ? file : QFileInfo(file).fileName());
        QString status = QString::fromUtf8("База данных: ") + file;
        status += QString::fromUtf8("   Расширений: %1").arg(FAddons.size());
        if (!FAddonErrors.isEmpty())
            status += QString::fromUtf8("   Не загружено: ") + FAddonErrors.join("; ");
        FStatus->setText(status);
    }
    setWindowTitle(caption);
}

} // namespace orbis
