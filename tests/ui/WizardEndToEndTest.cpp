// The import as a user runs it: the host's desktop window on a fresh database with the module
// registered, the menu item "ImportShape", and the wizard driven through its pages. The wizard
// lives in the loaded module, so it is reached only through the window system: the active modal
// window, object names and captions.

#include "host/addons/AddonLoader.h"
#include "host/cli/DumpWriter.h"
#include "host/gui/HostMainWindow.h"
#include "host/gui/MapView.h"
#include "../host/PgTestSchema.h"

#include "dbf/DbfWriter.h"
#include "shape/ShapefileWriter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <sstream>

namespace orbis
{
namespace
{

class TTempFolder
{
public:
    // Random folder names are retried until create_directory returns true; it returns false when
    // the name already exists.
    TTempFolder()
    {
        std::random_device random;
        do
            FPath = std::filesystem::temp_directory_path() / ("orbis-e2e-" + std::to_string(random()));
        while (!std::filesystem::create_directory(FPath));
    }
    ~TTempFolder()
    {
        std::error_code error;
        // The error_code overload keeps cleanup from throwing out of the destructor.
        std::filesystem::remove_all(FPath, error);
    }
    // File("") yields the folder path itself, which tests pass as a working directory.
    std::string File(const std::string& aName) const { return (FPath / aName).string(); }

private:
    std::filesystem::path FPath;
};

/// Renders a widget into SCREENSHOT_DIR/<aName>.png for a person to look at.
void Shoot(QWidget* aWidget, const char* aName)
{
    // Processing events first lets pending layout and paint work land before the widget is
    // grabbed.
    QCoreApplication::processEvents();
    // ASSERT_* in a void function returns only from Shoot, so a failed screenshot does not stop
    // the test.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(SCREENSHOT_DIR)));
    const QImage image = aWidget->grab().toImage();
    ASSERT_FALSE(image.isNull()) << aName;
    EXPECT_TRUE(image.save(QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(QLatin1String(aName)))) << aName;
}

/// Steps that drive modal windows from inside their event loops: each waits until its condition
/// holds, then acts. An action that opens a modal window of its own must be deferred (Later), so
/// the script keeps running inside that window's loop.
class TScript
{
public:
    struct TStep
    {
        const char* Name;
        std::function<bool(QWidget* aModal)> Ready;
        std::function<void(QWidget* aModal)> Run;
    };

    // A zero-interval timer fires on every pass of whichever event loop is running, including a
    // modal window's nested loop, so steps can run while exec() is blocked inside that modal.
    explicit TScript(std::vector<TStep> aSteps) : FSteps(std::move(aSteps))
    {
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }
    /// The name of the step still waiting, or "" when all ran.
    std::string Pending() const { return FNext < FSteps.size() ? FSteps[FNext].Name : ""; }

    // singleShot(0) queues the action, so Run returns and FRunning is cleared before the action
    // opens its modal. Polling then continues inside that modal's loop.
    static void Later(std::function<void()> anAction) { QTimer::singleShot(0, std::move(anAction)); }

private:
    void Poll()
    {
        // While a Run is on the stack, nested loops still fire the timer, but this guard keeps
        // Poll from starting another step. A Run that opened a modal directly would therefore
        // stall the script.
        if (FNext >= FSteps.size() || FRunning)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        // Steps only ever look at the active modal widget; a step whose Ready fails keeps waiting
        // and later steps are not tried.
        if (!modal || !FSteps[FNext].Ready(modal))
            return;
        FRunning = true;
        // FNext advances before Run, so a step counts as done even when Run leaves early through a
        // failed ASSERT.
        const std::size_t step = FNext++;
        FSteps[step].Run(modal);
        FRunning = false;
    }

    std::vector<TStep> FSteps;
    std::size_t FNext = 0;
    bool FRunning = false;
    QTimer FTimer;
};

QPushButton* Button(QWidget* aWindow, const char* aName)
{
    return aWindow->findChild<QPushButton*>(aName);
}

QPushButton* ButtonWithText(QWidget* aWindow, const QString& aText)
{
    // Returns the first button whose caption matches exactly, or nullptr; callers that click the
    // result without a check assume it exists.
    for (QPushButton* button : aWindow->findChildren<QPushButton*>())
        if (button->text() == aText)
            return button;
    return nullptr;
}

QString LabelText(QWidget* aWindow, const char* aName)
{
    const auto* label = aWindow->findChild<QLabel*>(aName);
    // A missing label gives an empty string, which Ready predicates treat like a label not yet
    // filled.
    return label ? label->text() : QString();
}

bool IsWizard(QWidget* aModal)
{
    return aModal->objectName() == "ShapeFileForm";
}

int WizardPage(QWidget* aWizard)
{
    // Pages are TabSheet1 to TabSheet3; the 0-based index of the first visible one is returned, so
    // a visible TabSheet2 gives 1, and -1 means none is visible.
    for (int page = 0; page < 3; ++page)
        if (auto* sheet = aWizard->findChild<QWidget*>(QString("TabSheet%1").arg(page + 1));
            sheet && sheet->isVisible())
            return page;
    return -1;
}

/// The wizard after its import: only the close button is left.
bool Finished(QWidget* aModal)
{
    // The caption reads "Закрыть" only here; while an import runs, the same button reads
    // "Прервать", as the stop run checks.
    return IsWizard(aModal) && !Button(aModal, "NextBtn")->isEnabled() &&
           Button(aModal, "CloseBtn")->text() == QString::fromUtf8("Закрыть");
}

QStringList LogLines(QWidget* aWizard)
{
    const QString text = aWizard->findChild<QPlainTextEdit*>("Memo")->toPlainText();
    // An empty memo gives an empty list rather than one empty string; split keeps blank lines, so
    // they appear as "" entries in the expected logs.
    return text.isEmpty() ? QStringList() : text.split('\n');
}

/// The first steps of an import from the host's menu: aShapeFile chosen, the territory grown and
/// the style "Полигоны" picked; the steps that run the import follow.
std::vector<TScript::TStep> ChooseFileAndPolygonStyle(const std::string& aShapeFile)
{
    // Order matters: each step waits for its own modal. "next" waits for FeatureCountLabel to be
    // filled, which means the file has been read. Clicks that open modals are deferred with Later.
    return {
        {"wizard", IsWizard,
         [](QWidget* aWizard) { TScript::Later([aWizard] { Button(aWizard, "BrowseBtn")->click(); }); }},
        {"file dialog", [](QWidget* m) { return qobject_cast<QFileDialog*>(m) != nullptr; },
         [aShapeFile](QWidget* aDialog)
         {
             aDialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(aShapeFile));
             // accept is queued so the dialog closes after this Run returns, not from inside the
             // step.
             QMetaObject::invokeMethod(aDialog, "accept", Qt::QueuedConnection);
         }},
        {"next", [](QWidget* m) { return IsWizard(m) && !LabelText(m, "FeatureCountLabel").isEmpty(); },
         [](QWidget* aWizard) { TScript::Later([aWizard] { Button(aWizard, "NextBtn")->click(); }); }},
        {"territory question", [](QWidget* m) { return qobject_cast<QMessageBox*>(m) != nullptr; },
         [](QWidget* aBox) { static_cast<QMessageBox*>(aBox)->button(QMessageBox::Yes)->click(); }},
        {"style", [](QWidget* m) { return IsWizard(m) && WizardPage(m) == 1; },
         [](QWidget* aWizard)
         { TScript::Later([aWizard] { Button(aWizard, "SelectStyleButton")->click(); }); }},
        {"style picker", [](QWidget* m) { return m->objectName() == "ProjectTreeForm"; },
         [](QWidget* aPicker)
         {
             auto* tree = aPicker->findChild<QTreeWidget*>("ProjectTree");
             tree->setCurrentItem(
                 tree->findItems(QString::fromUtf8("Полигоны"), Qt::MatchRecursive).value(0));
             Button(aPicker, "OkButton")->click();
         }},
    };
}

/// A polygon shapefile with a .cpg: four squares, the second with a vertex that is not a number;
/// a table with a UTF-8 name per record.
std::string WriteParcels(const TTempFolder& aFolder, const std::string& aName, int aCount, bool aBadSecond)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string shp = aFolder.File(aName + ".shp");
    {
        TShapefileWriter writer(shp, shtPolygon);
        // The header bounds are set apart from the shapes: for 4 squares XMax is 10+10*4 = 50,
        // while the last square ends at 48.
        writer.Overrides().Bounds = TDRect{10, 10, 10.0 + 10 * aCount, 20};
        for (int i = 0; i < aCount; ++i)
        {
            const double x = 10.0 + 10 * i;
            // Square i spans x from 10+10i to 18+10i and y from 10 to 20, so the squares are 8
            // wide with gaps of 2.
            TShpPart ring = {{x, 10}, {x, 20}, {x + 8, 20}, {x + 8, 10}, {x, 10}};
            if (aBadSecond && i == 1)
                ring[2].X = nan;
            const TShpPart rings[] = {ring};
            writer.AddPolygon(rings);
        }
        writer.Close();
    }
    TDbfWriter table(aFolder.File(aName + ".dbf"), {{"NAME", 'C', 40, 0}});
    for (int i = 0; i < aCount; ++i)
        table.AddRow({"Участок №" + std::to_string(i + 1)});
    table.Close();
    // The .cpg next to the .shp says UTF-8, so the names in the table can be read as UTF-8.
    WriteCodePageFile(shp, "UTF-8");
    return shp;
}

class WizardEndToEndTest : public ::testing::Test
{
protected:
    WizardEndToEndTest()
    {
        // The registry variable is set before RegisterAddOnModule so that call sees it. Folder, a
        // member, already exists when the constructor body runs.
        setenv("ORBIS_REGISTRY", Folder.File("registry.reg").c_str(), 1);
        RegisterAddOnModule(MODULE_FILE, "", true);
    }
    ~WizardEndToEndTest() override { unsetenv("ORBIS_REGISTRY"); }

    TTempFolder Folder;
};

TEST_F(WizardEndToEndTest, ImportFromTheHostMenuStopAndScreenshots)
{
    THostMainWindow window(Folder.File("map.sqlite"));
    window.LoadAddons();
    ASSERT_TRUE(window.AddonErrors().isEmpty()) << window.AddonErrors().join("; ").toStdString();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TMapDatabase& db = window.Host().MapDb();
    const std::int64_t territory = db.Project().Area;
    // Shrinking the territory to 0,0,1,1 makes the file's objects fall outside it, which brings up
    // the territory question.
    db.UpdateArea(territory, 0, 0, 1, 1);

    // The menu the macro's path builds.
    QAction* importAction = window.MacroAction("ImportShape");
    ASSERT_NE(importAction, nullptr);
    EXPECT_EQ(importAction->text(), "Shape...");
    QMenu* service = nullptr;
    for (QAction* action : window.menuBar()->actions())
        if (action->menu() && action->text() == QString::fromUtf8("&Сервис"))
            service = action->menu();
    ASSERT_NE(service, nullptr);
    // The Service menu must hold exactly one entry, "&Импорт", whose submenu starts with the
    // import action itself.
    ASSERT_EQ(service->actions().size(), 1);
    EXPECT_EQ(service->actions().first()->text(), QString::fromUtf8("&Импорт"));
    EXPECT_EQ(service->actions().first()->menu()->actions().value(0), importAction);

    const std::string shp = WriteParcels(Folder, "parcels", 4, true);
    // The reload count before the import is compared with the count after it, to show that the
    // view was redrawn.
    const int reloadsBefore = window.MapView()->ReloadCount();
    QString question;
    QString styleButton;
    QStringList summary;
    int codePageItem = -1;
    QStringList log;
    QString finalBox;
    QWidget* wizardOwner = nullptr;
    QString wizardCaption;
    // Step results go into locals captured by reference and are checked after trigger returns.
    TScript script({
        {"wizard", IsWizard,
         [&](QWidget* aWizard)
         {
             wizardOwner = aWizard->parentWidget();
             wizardCaption = aWizard->windowTitle();
             Shoot(aWizard, "wizard-page1-empty");
             TScript::Later([aWizard] { Button(aWizard, "BrowseBtn")->click(); });
         }},
        {"file dialog", [](QWidget* m) { return qobject_cast<QFileDialog*>(m) != nullptr; },
         [&shp](QWidget* aDialog)
         {
             aDialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(shp));
             QMetaObject::invokeMethod(aDialog, "accept", Qt::QueuedConnection);
         }},
        {"summary", [](QWidget* m) { return IsWizard(m) && !LabelText(m, "FeatureCountLabel").isEmpty(); },
         [&](QWidget* aWizard)
         {
             for (const char* name : {"FileSizeLabel", "FeatureCountLabel", "ShapeTypeLabel",
                                      "FieldCountLabel", "XMinLabel", "YMinLabel", "XMaxLabel", "YMaxLabel"})
                 summary << LabelText(aWizard, name);
             codePageItem = aWizard->findChild<QComboBox*>("CodePageComboBox")->currentIndex();
             Shoot(aWizard, "wizard-page1");
             TScript::Later([aWizard] { Button(aWizard, "NextBtn")->click(); });
         }},
        {"territory question", [](QWidget* m) { return qobject_cast<QMessageBox*>(m) != nullptr; },
         [&](QWidget* aBox)
         {
             question = static_cast<QMessageBox*>(aBox)->text();
             Shoot(aBox, "territory-question");
             static_cast<QMessageBox*>(aBox)->button(QMessageBox::Yes)->click();
         }},
        {"page 2", [](QWidget* m) { return IsWizard(m) && WizardPage(m) == 1; },
         [](QWidget* aWizard)
         { TScript::Later([aWizard] { Button(aWizard, "SelectStyleButton")->click(); }); }},
        {"style picker", [](QWidget* m) { return m->objectName() == "ProjectTreeForm"; },
         [](QWidget* aPicker)
         {
             auto* tree = aPicker->findChild<QTreeWidget*>("ProjectTree");
             tree->setCurrentItem(
                 tree->findItems(QString::fromUtf8("Полигоны"), Qt::MatchRecursive).value(0));
             Shoot(aPicker, "style-picker");
             Button(aPicker, "OkButton")->click();
         }},
        {"translation", [](QWidget* m) { return IsWizard(m) && WizardPage(m) == 1; },
         [&](QWidget* aWizard)
         {
             styleButton = Button(aWizard, "SelectStyleButton")->text();
             QPushButton* add = ButtonWithText(aWizard, QString::fromUtf8("Смещение"));
             ASSERT_NE(add, nullptr);
             TScript::Later([add] { add->click(); });
         }},
        {"translation dialog", [](QWidget* m) { return m->windowTitle() == QString::fromUtf8("Смещение"); },
         [](QWidget* aDialog)
         {
             aDialog->findChild<QLineEdit*>("X")->setText("5");
             aDialog->findChild<QLineEdit*>("Y")->setText("-5");
             ButtonWithText(aDialog, QString::fromUtf8("ОК"))->click();
         }},
        {"run", [](QWidget* m) { return IsWizard(m) && WizardPage(m) == 1; },
         [](QWidget* aWizard)
         {
             Shoot(aWizard, "wizard-page2");
             TScript::Later([aWizard] { Button(aWizard, "NextBtn")->click(); });
         }},
        {"finished box", [](QWidget* m) { return qobject_cast<QMessageBox*>(m) != nullptr; },
         [&](QWidget* aBox)
         {
             finalBox = static_cast<QMessageBox*>(aBox)->text();
             static_cast<QMessageBox*>(aBox)->button(QMessageBox::Ok)->click();
         }},
        {"close", Finished,
         [&](QWidget* aWizard)
         {
             log = LogLines(aWizard);
             Shoot(aWizard, "wizard-page3");
             TScript::Later([aWizard] { Button(aWizard, "CloseBtn")->click(); });
         }},
    });
    // trigger runs the whole script: the wizard's modal loop and the loops nested in it drive the
    // script's timer. A Pending() of "" afterwards means every step ran.
    importAction->trigger();
    EXPECT_EQ(script.Pending(), "");

    EXPECT_EQ(wizardOwner, &window) << "the host's main window owns the wizard";
    EXPECT_TRUE(wizardCaption.startsWith(QString::fromUtf8("Импорт Shape-файла (")))
        << wizardCaption.toStdString();
    EXPECT_EQ(summary.value(1), "4");
    EXPECT_EQ(summary.value(2), QString::fromUtf8("Площадные"));
    EXPECT_EQ(summary.value(3), "1");
    // Header XMin 10 grown by 1 gives 9; YMax 20 grown by 1 gives 21. The indices follow the order
    // of the label names collected above.
    EXPECT_EQ(summary.value(4), "XMin\t9");
    EXPECT_EQ(summary.value(7), "YMax\t21");
    // Index 2 is taken to be the combo's UTF-8 entry, chosen from the .cpg.
    EXPECT_EQ(codePageItem, 2) << "the .cpg says UTF-8";
    EXPECT_TRUE(question.startsWith(QString::fromUtf8("Объекты из файла не умещаются в территорию проекта")));
    EXPECT_EQ(styleButton, QString::fromUtf8("Импортировать в Полигоны"));
    EXPECT_EQ(finalBox, QString::fromUtf8("Импорт завершен"));
    ASSERT_EQ(log.size(), 6) << log.join(" | ").toStdString();
    // Only the second record fails, so the log opens with its read error and then reports 4
    // processed and 3 imported.
    EXPECT_TRUE(log[0].startsWith(QString::fromUtf8("Ошибка чтения объекта (2): "))) << log[0].toStdString();
    EXPECT_EQ(log.mid(1), QStringList({"", "Импорт завершен", "", "Обработано объектов: 4",
                                       "Импортировано объектов: 3"}));

    // The territory grew to the file's header bounds (grown by 1), untransformed.
    const TAreaRecord* area = db.FindArea(territory);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->X1, 0);
    EXPECT_EQ(area->Y1, 0);
    // The result 0,0,51,21 matches the old 0,0,1,1 joined with the header bounds 10,10,50,20 grown
    // by 1; the +5 translation is not applied, or X2 would be 56.
    EXPECT_EQ(area->X2, 51);
    EXPECT_EQ(area->Y2, 21);
    EXPECT_GT(window.MapView()->ReloadCount(), reloadsBefore) << "Invalidate and the finished macro redraw";

    // Three objects, moved by the translation, with their names read as UTF-8.
    std::ostringstream dump;
    WriteDump(db, dump);
    const std::string json = dump.str();
    // The first square's vertex (10,10), moved by X +5 and Y -5, becomes (15,5).
    EXPECT_NE(json.find("[15,5]"), std::string::npos) << json.substr(0, 400);
    EXPECT_NE(json.find("Участок №1"), std::string::npos);
    EXPECT_EQ(json.find("Участок №2"), std::string::npos) << "the failed record's object is gone";
    EXPECT_NE(json.find("Участок №4"), std::string::npos);
    EXPECT_EQ(window.MapView()->ObjectCount(), 3);
    Shoot(&window, "host-window-after-import");

    // A second import of a long file, stopped with "Прервать" at the first refresh.
    const std::string longFile = WriteParcels(Folder, "long", 1500, false);
    QString stopCaption;
    QStringList stopLog;
    QTimer stopper;
    stopper.setInterval(0);
    QObject::connect(&stopper, &QTimer::timeout,
                     [&]
                     {
                         // The stopper acts only on the wizard, and only when its counter reads
                         // exactly "500 из 1500".
                         QWidget* wizard = QApplication::activeModalWidget();
                         if (!wizard || !IsWizard(wizard) ||
                             LabelText(wizard, "CountLabel") != QString::fromUtf8("500 из 1500"))
                             return;
                         // The timer stops before the click, so the stop happens only once.
                         stopper.stop();
                         stopCaption = Button(wizard, "CloseBtn")->text();
                         Button(wizard, "CloseBtn")->click();
                     });
    std::vector<TScript::TStep> secondSteps = ChooseFileAndPolygonStyle(longFile);
    secondSteps.insert(secondSteps.end(), {
        {"run", [](QWidget* m) { return IsWizard(m) && WizardPage(m) == 1; },
         [&stopper](QWidget* aWizard)
         {
             // The stopper starts just before the import runs, so it cannot react to an earlier
             // state of the counter.
             stopper.start();
             TScript::Later([aWizard] { Button(aWizard, "NextBtn")->click(); });
         }},
        {"finished box", [](QWidget* m) { return qobject_cast<QMessageBox*>(m) != nullptr; },
         [](QWidget* aBox) { static_cast<QMessageBox*>(aBox)->button(QMessageBox::Ok)->click(); }},
        {"close", Finished,
         [&](QWidget* aWizard)
         {
             stopLog = LogLines(aWizard);
             TScript::Later([aWizard] { Button(aWizard, "CloseBtn")->click(); });
         }},
    });
    TScript second(std::move(secondSteps));
    importAction->trigger();
    EXPECT_EQ(second.Pending(), "");
    EXPECT_EQ(stopCaption, QString::fromUtf8("Прервать"));
    EXPECT_EQ(stopLog, QStringList({"", "Импорт прерван пользователем", "", "Обработано объектов: 500",
                                    "Импортировано объектов: 500"}));
    // The 503 objects are the 3 from the first import plus the 500 committed before the stop.
    EXPECT_EQ(window.MapView()->ObjectCount(), 503);
    // 15011 is the long file's header XMax 15010 grown by 1.
    EXPECT_EQ(db.FindArea(territory)->X2, 15011);
}

TEST_F(WizardEndToEndTest, ImportFromTheHostMenuIntoAServerDatabase)
{
    test::TPgTestSchema schema("orbis_wizard");
    // Without a server address the test is skipped rather than failed.
    if (schema.Address().empty())
        GTEST_SKIP() << test::TPgTestSchema::SkipReason;
    THostMainWindow window(schema.Address());
    window.LoadAddons();
    ASSERT_TRUE(window.AddonErrors().isEmpty()) << window.AddonErrors().join("; ").toStdString();
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TMapDatabase& db = window.Host().MapDb();
    // The server database's territory is shrunk as well, so the same territory question appears
    // and ChooseFileAndPolygonStyle answers it.
    db.UpdateArea(db.Project().Area, 0, 0, 1, 1);

    const std::string shp = WriteParcels(Folder, "parcels", 4, true);
    QString finalBox;
    std::vector<TScript::TStep> scriptSteps = ChooseFileAndPolygonStyle(shp);
    scriptSteps.insert(scriptSteps.end(), {
        {"run", [](QWidget* m) { return IsWizard(m) && WizardPage(m) == 1; },
         [](QWidget* aWizard) { TScript::Later([aWizard] { Button(aWizard, "NextBtn")->click(); }); }},
        {"finished box", [](QWidget* m) { return qobject_cast<QMessageBox*>(m) != nullptr; },
         [&](QWidget* aBox)
         {
             finalBox = static_cast<QMessageBox*>(aBox)->text();
             static_cast<QMessageBox*>(aBox)->button(QMessageBox::Ok)->click();
         }},
        {"close", Finished,
         [](QWidget* aWizard) { TScript::Later([aWizard] { Button(aWizard, "CloseBtn")->click(); }); }},
    });
    TScript script(std::move(scriptSteps));
    window.MacroAction("ImportShape")->trigger();
    ASSERT_EQ(script.Pending(), "");
    EXPECT_EQ(finalBox, QString::fromUtf8("Импорт завершен"));

    // The server holds the three objects, and their table is a PostGIS layer as after `orbis import`.
    EXPECT_EQ(window.MapView()->ObjectCount(), 3);
    TSqlStatement& layer = db.Connection().Prepare(
        "SELECT count(*) || ' ' || count(orbis_geometry) || ' ' || ST_Extent(orbis_geometry)::text FROM parcels");
    ASSERT_TRUE(layer.Step());
    // Three rows, all with geometry. The extent covers squares 1, 3 and 4: x from 10 to 48 and y
    // from 10 to 20, with no translation in this run.
    EXPECT_EQ(layer.Text(0), "3 3 BOX(10 10,48 20)");
    layer.Reset();
    const QList<QTreeWidgetItem*> tables = window.TreeItems("table");
    ASSERT_EQ(tables.size(), 1);
    // The only table in the window's tree is named after the file, "parcels".
    EXPECT_EQ(tables.first()->data(0, Qt::UserRole).toString(), "parcels");

    // The window draws them from the server: the first parcel is filled, the failed second is not.
    TMapView& view = *window.MapView();
    // The view is zoomed to 0..60 by 0..30 so every square is on screen; drawing is then awaited
    // for up to 20 s.
    view.ZoomToWorld(QRectF(0, 0, 60, 30));
    QElapsedTimer timer;
    timer.start();
    while (!view.PictureIsCurrent() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(view.PictureIsCurrent());
    auto pixel = [&](double aX, double aY) { return view.Picture().pixel(view.Viewport().ToScreen(aX, aY).toPoint()); };
    // (14,15) lies inside square 1 and (24,15) inside the failed square 2. The point (44,15) lies
    // inside square 4 and must look like square 1.
    EXPECT_NE(pixel(14, 15), pixel(24, 15)) << "parcel 1 drawn, parcel 2 not imported";
    EXPECT_EQ(pixel(14, 15), pixel(44, 15));
}

} // namespace
} // namespace orbis
