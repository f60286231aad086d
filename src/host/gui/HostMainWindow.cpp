#include "host/gui/HostMainWindow.h"

#include "host/gui/AddonMenus.h"
#include "host/gui/MapView.h"
#include "platform/CodePages.h"

#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QTreeWidget>

#include <iostream>

namespace orbis
{

namespace
{

QString FromAnsi(const std::string& aBytes)
{
    return QString::fromStdString(AnsiToUtf8(aBytes));
}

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

} // namespace

THostMainWindow::THostMainWindow(const std::string& aDbFile) : FHost(new THostApplication)
{
    setObjectName("HostMainWindow");
    resize(900, 600);
    FHost->OpenDatabase(aDbFile, TOpenMode::omCreateIfMissing);

    FMapView = new TMapView(this);
    setCentralWidget(FMapView);
    auto* dock = new QDockWidget(QString::fromUtf8("Проект"), this);
    dock->setObjectName("ProjectDock");
    dock->setFeatures(QDockWidget::DockWidgetMovable);
    FProjectTree = new QTreeWidget(dock);
    FProjectTree->setObjectName("ProjectTree");
    FProjectTree->setHeaderHidden(true);
    dock->setWidget(FProjectTree);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    resizeDocks({dock}, {220}, Qt::Horizontal);
    FStatus = new QLabel(this);
    statusBar()->addWidget(FStatus, 1);
    BuildMenus();

    // Add-ons get this window as the owner of their windows; here a handle is the window's id,
    // which the UI library maps back to the window.
    const auto handle = static_cast<HWND>(winId());
    FHost->SetWindows(handle, handle);
    FHost->SetInvalidateHandler([this] { FMapView->Reload(); });
    Reload();
}

THostMainWindow::~THostMainWindow()
{
    // Add-ons go while the services they hold still work; then nothing may call back here.
    FAddons.clear();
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
    file->addSeparator();
    QAction* quit = file->addAction(QString::fromUtf8("В&ыход"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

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

QAction* THostMainWindow::MacroAction(const QString& aMacroName) const
{
    for (QAction* action : menuBar()->findChildren<QAction*>())
        if (action->objectName() == aMacroName)
            return action;
    return nullptr;
}

void THostMainWindow::RunMacro(THostAddon& anAddon, std::int32_t aCommand)
{
    const HRESULT result = anAddon.ExecuteMacro(aCommand);
    // What the macro changed is shown whether or not it ended well.
    Reload();
    if (SUCCEEDED(result))
        return;
    const std::optional<std::string> error = FHost->TakeError();
    QMessageBox box(QMessageBox::Critical, windowTitle(),
                    error ? QString::fromStdString(*error) : QString::fromUtf8("Ошибка выполнения макроса"),
                    QMessageBox::Ok, this);
    box.setObjectName("MacroErrorBox");
    box.exec();
}

void THostMainWindow::OpenDatabase()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QString::fromUtf8("Открыть базу данных"), QString(),
                                     QString::fromUtf8("Базы данных Орбис (*.sqlite);;Все файлы (*)"));
    if (file.isEmpty())
        return;
    try
    {
        FHost->OpenDatabase(file.toStdString(), TOpenMode::omExisting);
    }
    catch (const std::exception& e)
    {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
    }
    Reload();
}

void THostMainWindow::Reload()
{
    FMapView->SetDatabase(FHost->Database() ? &FHost->MapDb() : nullptr);
    FillProjectTree();
    UpdateCaption();
}

void THostMainWindow::FillProjectTree()
{
    FProjectTree->clear();
    if (!FHost->Database())
        return;
    const TMapDatabase& db = FHost->MapDb();
    for (const TMapRecord& map : db.Maps())
    {
        auto* mapNode = new QTreeWidgetItem(FProjectTree, {QString::fromStdString(map.Name)});
        for (const TLayerRecord& layer : db.Layers())
        {
            if (layer.Map != map.Number)
                continue;
            auto* layerNode = new QTreeWidgetItem(mapNode, {QString::fromStdString(layer.Name)});
            for (const TStyleRecord& style : db.Styles())
                if (style.Layer == layer.Number)
                {
                    auto* styleNode = new QTreeWidgetItem(layerNode, {QString::fromStdString(style.Name)});
                    styleNode->setIcon(0, Swatch(FMapView->ColorOfStyle(style.Number)));
                }
        }
    }
    FProjectTree->expandAll();
}

void THostMainWindow::UpdateCaption()
{
    QString caption = QString::fromUtf8("Орбис");
    if (FHost->Database())
    {
        const QString file = QString::fromStdString(FHost->MapDb().FileName());
        caption += " - " + QFileInfo(file).fileName();
        QString status = QString::fromUtf8("База данных: ") + file;
        status += QString::fromUtf8("   Расширений: %1").arg(FAddons.size());
        if (!FAddonErrors.isEmpty())
            status += QString::fromUtf8("   Не загружено: ") + FAddonErrors.join("; ");
        FStatus->setText(status);
    }
    setWindowTitle(caption);
}

} // namespace orbis
