// The wizard and `orbis import` run the same import session, so the same file and choices give the
// same log and the same map database. Each case imports one file both ways, into two fresh
// databases, and compares the wizard's log with the command's standard output and the two dumps.

#include "ui/ShapeFileForm.h"

#include "HostTestSupport.h"
#include "WizardFixture.h"

#include "host/objects/HostApplication.h"

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <limits>
#include <thread>

namespace orbis::test
{
namespace
{

// NaN and Inf go into header bounds below, so the import sees extents that are not finite numbers:
// an infinite XMax in one case, four NaNs in another.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

class WizardCliParityTest : public ::testing::Test
{
protected:
    /// Imports aShp with the wizard into wizard.sqlite, style "Точки"; returns the log.
    /// With aStopAt, presses "Прервать" once the counter shows that text.
    std::string ImportWithWizard(const std::string& aShp, const QString& aStopAt = QString())
    {
        // Each call builds its own host and database, so the wizard's run shares no state with the
        // command run that follows.
        TComPtr<THostApplication> host(new THostApplication);
        host->OpenDatabase(Folder.File("wizard.sqlite"), TOpenMode::omCreateNew);
        TZ7CustomAddon addon{TestAddonClsID, "Test", "Test", 0};
        addon.Initialize(static_cast<IZ7AddOnManager*>(host.Get()));
        std::string log;
        {
            // The form lives in its own block, so it is destroyed before the add-on is
            // uninitialized and the database closed below.
            TShapeFileForm form(addon);
            {
                // The watch lives only for this block, around the one click that opens the file
                // dialog, so it cannot answer a later dialog.
                auto watch = ChooseInFileDialog(QString::fromStdString(aShp));
                form.findChild<QPushButton*>("BrowseBtn")->click();
            }
            form.findChild<QPushButton*>("NextBtn")->click();
            // Page index 1 is the style page; the style must be chosen there before the next click
            // on NextBtn runs the import.
            EXPECT_EQ(form.PageIndex(), 1);
            {
                auto watch = WhenModal(
                    [](QWidget* aModal)
                    {
                        // findItems(...).value(0) gives nullptr when no "Точки" item exists, so
                        // the picker is confirmed with no current item.
                        auto* tree = aModal->findChild<QTreeWidget*>("ProjectTree");
                        tree->setCurrentItem(
                            tree->findItems(QString::fromUtf8("Точки"), Qt::MatchRecursive).value(0));
                        aModal->findChild<QPushButton*>("OkButton")->click();
                    });
                form.findChild<QPushButton*>("SelectStyleButton")->click();
            }
            // With interval 0 the timer fires on every pass of the event loop that runs during the
            // import. It clicks CloseBtn only when the counter text is exactly aStopAt, for
            // example "500 из 200000".
            QTimer stopper;
            if (!aStopAt.isEmpty())
            {
                auto* counter = form.findChild<QLabel*>("CountLabel");
                auto* close = form.findChild<QPushButton*>("CloseBtn");
                stopper.setInterval(0);
                QObject::connect(&stopper, &QTimer::timeout,
                                 [=]
                                 {
                                     if (counter->text() == aStopAt)
                                         close->click();
                                 });
                stopper.start();
            }
            // The predicate limits this watch to message boxes, so only the box shown at the end
            // of the import is answered with Ok.
            auto watch = TModalWatch([](QWidget* aModal)
                                     { static_cast<QMessageBox*>(aModal)->button(QMessageBox::Ok)->click(); },
                                     [](QWidget* aModal) { return qobject_cast<QMessageBox*>(aModal) != nullptr; });
            // This click runs the import. The log is read right after it, so the test relies on
            // the click returning only after the import and its final box are done.
            form.findChild<QPushButton*>("NextBtn")->click();
            stopper.stop();
            // The trailing "\n" makes the log comparable to the command's standard output, which
            // is compared byte for byte.
            log = form.findChild<QPlainTextEdit*>("Memo")->toPlainText().toStdString() + "\n";
        }
        addon.Uninitialize();
        host->CloseDatabase();
        return log;
    }

    // Folder.File("") is the temporary folder itself, so the program runs with it as its working
    // directory.
    TRunResult Orbis(const std::vector<std::string>& anArgs) { return RunProgram(ORBIS_EXE, anArgs, Folder.File("")); }

    std::string Dump(const std::string& aDatabase)
    {
        // Comparing the text of two dumps stands in for comparing the two databases.
        const TRunResult dump = Orbis({"dump", "--db", Folder.File(aDatabase)});
        EXPECT_EQ(dump.Status, 0) << dump.Err;
        return dump.Out;
    }

    TTempFolder Folder;
    TComServer Server;
};

TEST_F(WizardCliParityTest, SameLogAndSameDatabaseForTheSameFile)
{
    struct TCase
    {
        const char* Name;
        TShapefileSpec Spec;
    };
    const TCase cases[] = {
        {"plain points", {.Points = 3}},
        {"an infinite XMax in the header", {.Points = 3, .Bounds = TDRect{0, 0, Inf, 10}}},
        {"no number in the header's bounds", {.Points = 3, .Bounds = TDRect{NaN, NaN, NaN, NaN}}},
        {"a .cpg selecting UTF-8", {.Points = 2, .CodePageText = std::string("UTF-8")}},
        {"a .cpg selecting nothing", {.Points = 2, .CodePageText = std::string("KOI8-R")}},
        {"a record that fails", {.Points = 2, .NaNPointLast = true}},
        {"records of a type not imported", {.Points = 2, .ShapeType = shtPointZ}},
        {"no index entries", {.Points = 2, .IndexWithoutEntries = true}},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Removing the databases and their -wal and -shm side files gives each case fresh
        // databases; std::filesystem::remove returns false for a file that is absent and does not
        // throw.
        for (const char* file : {"wizard.sqlite", "wizard.sqlite-wal", "wizard.sqlite-shm", "cli.sqlite",
                                 "cli.sqlite-wal", "cli.sqlite-shm"})
            std::filesystem::remove(Folder.File(file));
        const std::string shp = WriteShapefile(Folder, "data.shp", c.Spec);
        const std::string wizardLog = ImportWithWizard(shp);
        const TRunResult cli = Orbis({"import", shp, "--db", Folder.File("cli.sqlite"), "--style", "Точки"});
        EXPECT_EQ(cli.Status, 0) << cli.Err;
        // The command's standard output must equal the wizard's log exactly, including blank lines
        // and counts.
        EXPECT_EQ(cli.Out, wizardLog);
        EXPECT_NE(wizardLog.find("Импорт завершен"), std::string::npos) << wizardLog;
        EXPECT_EQ(Dump("cli.sqlite"), Dump("wizard.sqlite"));
    }
}

/// The objects committed to a map database so far, read as another process would; 0 while the
/// database does not exist yet.
std::int64_t CommittedObjects(const std::string& aDatabase)
{
    // Read-only open does not create the file, so a database that does not exist yet, or one
    // without orbis_objects, leaves count at 0.
    sqlite3* db = nullptr;
    std::int64_t count = 0;
    if (sqlite3_open_v2(aDatabase.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        // Waits up to 2000 ms for a lock held by the importing process instead of failing at once.
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM orbis_objects", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        // sqlite3_finalize and sqlite3_close accept null, so both run whatever happened above.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

/// Lines of a log that do not depend on where a stop fell: the count lines are left out.
std::string WithoutCounts(const std::string& aLog)
{
    std::string result;
    std::istringstream lines(aLog);
    // rfind(prefix, 0) == 0 tests whether the line starts with the prefix, so both count lines are
    // dropped and every other line is kept with its newline.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Обработано", 0) != 0 && line.rfind("Импортировано", 0) != 0)
            result += line + "\n";
    return result;
}

/// The stopped count of a log's "Импортировано объектов: N" line.
long ImportedOf(const std::string& aLog)
{
    const std::string key = "Импортировано объектов: ";
    const std::size_t at = aLog.find(key);
    // std::stol reads the digits after the key and stops at the newline: "Импортировано объектов:
    // 500\n" gives 500. It returns -1 when the line is missing.
    return at == std::string::npos ? -1 : std::stol(aLog.substr(at + key.size()));
}

TEST_F(WizardCliParityTest, AStoppedRunEndsAlikeAndKeepsWhatItCommitted)
{
    const std::string shp = WriteShapefile(Folder, "many.shp", {.Points = 200000});
    // The wizard is stopped when its counter reads exactly "500 из 200000", so its committed count
    // is known in advance.
    const std::string wizardLog = ImportWithWizard(shp, QString::fromUtf8("500 из 200000"));

    TChildProcess cli(ORBIS_EXE, {"import", shp, "--db", Folder.File("cli.sqlite"), "--style", "Точки"},
                      Folder.File(""), Folder.File("stopped"));
    // Stop once the import is under way: the first committed batch is in the database.
    for (int i = 0; i < 2000 && CommittedObjects(Folder.File("cli.sqlite")) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // SIGINT plays the part of "Прервать" for the command.
    cli.Signal(SIGINT);
    cli.Wait();
    const std::string cliLog = cli.Out();

    // The two runs stop at different points, so only the lines that do not hold counts are
    // compared.
    EXPECT_EQ(WithoutCounts(cliLog), WithoutCounts(wizardLog));
    EXPECT_NE(wizardLog.find("Импорт прерван пользователем"), std::string::npos) << wizardLog;
    EXPECT_EQ(ImportedOf(wizardLog), 500);
    EXPECT_EQ(CommittedObjects(Folder.File("wizard.sqlite")), 500);
    const long cliImported = ImportedOf(cliLog);
    EXPECT_GT(cliImported, 0);
    EXPECT_LT(cliImported, 200000);
    // Whatever the stop point, the command's database must hold exactly the number of objects its
    // log reports as imported.
    EXPECT_EQ(CommittedObjects(Folder.File("cli.sqlite")), cliImported);
}

} // namespace
} // namespace orbis::test
