/*
 * Drives the shapefile import wizard form from start to finish against a host whose map database
 * is a new SQLite file in a per-test temporary folder. Each test writes a shapefile with the
 * fixture writer and fills pages 1 and 2 through PrepareImport, where modal watchers answer the
 * file dialog and the style dialog. It then presses Next through RunImport, which samples the
 * counter label and progress bar while the import runs and answers the closing message box.
 * Results are read from the counter texts seen, the log memo, the final box and the row count of
 * orbis_objects.
 */
#include "ui/ShapeFileForm.h"

#include "WizardFixture.h"

#include "host/objects/HostApplication.h"
#include "host/storage/SqliteDatabase.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace orbis::test
{
namespace
{

/// The wizard over the reference host's real map database, in this process.
class WizardImportTest : public ::testing::Test
{
protected:
    WizardImportTest()
    {
        // omCreateNew on a file in the fixture's own fresh folder means every test starts with an
        // empty orbis_objects table.
        Host->OpenDatabase(Folder.File("map.sqlite"), TOpenMode::omCreateNew);
        // The add-on is initialized only after the database exists, with the host serving as its
        // add-on manager.
        Addon.Initialize(static_cast<IZ7AddOnManager*>(Host.Get()));
    }
    ~WizardImportTest() override
    {
        // The teardown runs in the reverse order of the constructor, so the add-on is released
        // while the database is still open.
        Addon.Uninitialize();
        Host->CloseDatabase();
    }

    std::int64_t ObjectCount()
    {
        TSqliteStatement count(Host->MapDb().Sql().Handle(), "SELECT count(*) FROM orbis_objects");
        // A statement that yields no row gives -1, which can never equal an expected object count.
        return count.Step() ? count.Int64(0) : -1;
    }

    /// Opens aShp on page 1 and goes on to page 2 (the fresh territory is unset, so no question),
    /// then picks the style "Точки".
    void PrepareImport(TShapeFileForm& aForm, const std::string& aShp)
    {
        {
            // The watch is scoped to this block, so it is destroyed before the style dialog's
            // watch below is set up.
            auto watch = ChooseInFileDialog(QString::fromStdString(aShp));
            aForm.findChild<QPushButton*>("BrowseBtn")->click();
        }
        aForm.findChild<QPushButton*>("NextBtn")->click();
        // ASSERT_EQ only returns from this helper. The calling test goes on even if page 2 was not
        // reached.
        ASSERT_EQ(aForm.PageIndex(), 1);
        auto watch = WhenModal(
            [](QWidget* aModal)
            {
                auto* tree = aModal->findChild<QTreeWidget*>("ProjectTree");
                // value(0) yields null when no item has that name, instead of indexing an empty
                // list.
                tree->setCurrentItem(
                    tree->findItems(QString::fromUtf8("Точки"), Qt::MatchRecursive).value(0));
                aModal->findChild<QPushButton*>("OkButton")->click();
            });
        // The click opens the style dialog modally. The watch above picks the style and presses OK
        // before click() returns.
        aForm.findChild<QPushButton*>("SelectStyleButton")->click();
    }

    /// Runs the import; returns the counter texts seen while it ran, in order, and records the
    /// final message box. anOnCounter runs at each new counter text.
    QStringList RunImport(TShapeFileForm& aForm, std::function<void(const QString&)> anOnCounter = {})
    {
        QStringList seen;
        auto* counter = aForm.findChild<QLabel*>("CountLabel");
        auto* bar = aForm.findChild<QProgressBar*>("ProgressBar");
        // A zero-interval timer fires whenever the event loop runs. Samples are therefore taken
        // only while the import lets events through.
        QTimer observer;
        observer.setInterval(0);
        QObject::connect(&observer, &QTimer::timeout,
                         [&]
                         {
                             // A text is recorded only when it differs from the last one, so each
                             // distinct counter text appears once, in order.
                             if (!seen.isEmpty() && seen.last() == counter->text())
                                 return;
                             seen << counter->text();
                             // The bar value is stored with each new text, so BarValues[i] belongs
                             // to seen[i].
                             BarValues << bar->value();
                             if (anOnCounter)
                                 anOnCounter(counter->text());
                         });
        observer.start();
        auto watch = TModalWatch(
            [this](QWidget* aModal)
            {
                // The predicate below lets only QMessageBox modals reach this handler, which is
                // what makes the static_cast valid.
                auto* box = static_cast<QMessageBox*>(aModal);
                FinalBoxText = box->text();
                FinalBoxIcon = box->icon();
                // Pressing Ok ends the box's modal loop, which lets the Next click below return.
                box->button(QMessageBox::Ok)->click();
            },
            [](QWidget* aModal) { return qobject_cast<QMessageBox*>(aModal) != nullptr; });
        // This click starts the import and returns only after it ends and its message box has been
        // answered.
        aForm.findChild<QPushButton*>("NextBtn")->click();
        observer.stop();
        return seen;
    }

    QStringList LogLines(const TShapeFileForm& aForm) const
    {
        const QString text = aForm.findChild<QPlainTextEdit*>("Memo")->toPlainText();
        // Splitting an empty string would give one empty item, so an empty memo maps to an empty
        // list.
        return text.isEmpty() ? QStringList() : text.split('\n');
    }

    // Declared first, so it is destroyed last, after the destructor body has closed the database
    // file inside it.
    TTempFolder Folder;
    TComServer Server;
    TComPtr<THostApplication> Host{new THostApplication};
    TZ7CustomAddon Addon{TestAddonClsID, "Test", "Test", 0};
    QString FinalBoxText;
    // Starts as Critical so that a NoIcon check fails when no final box appeared at all.
    QMessageBox::Icon FinalBoxIcon = QMessageBox::Critical;
    QList<int> BarValues;
};

// Three records never reach a refresh point, so only the initial "0 из 0" and the final "3 из 3"
// are seen.
TEST_F(WizardImportTest, FewerThan500RecordsKeepTheCounterAtZeroUntilTheLast)
{
    const std::string shp = WriteShapefile(Folder, "points.shp", {.Points = 3});
    TShapeFileForm form(Addon);
    PrepareImport(form, shp);
    EXPECT_EQ(RunImport(form), QStringList({"0 из 0", "3 из 3"}));
    EXPECT_EQ(LogLines(form), QStringList({"", "Импорт завершен", "", "Обработано объектов: 3",
                                           "Импортировано объектов: 3"}));
    EXPECT_EQ(FinalBoxText, QString::fromUtf8("Импорт завершен"));
    EXPECT_EQ(FinalBoxIcon, QMessageBox::NoIcon);
    EXPECT_EQ(ObjectCount(), 3);
    EXPECT_TRUE(form.Finished());
    // After the import finishes, the bar is back at 0 while the counter keeps the final text.
    EXPECT_EQ(form.findChild<QProgressBar*>("ProgressBar")->value(), 0);
    EXPECT_EQ(form.findChild<QPushButton*>("CloseBtn")->text(), QString::fromUtf8("Закрыть"));
    EXPECT_EQ(form.findChild<QPushButton*>("NextBtn")->text(), QString::fromUtf8("Готово"));
    EXPECT_FALSE(form.findChild<QPushButton*>("NextBtn")->isEnabled());
}

// 1200 records give refreshes at 500 and 1000 plus the final one at 1200.
TEST_F(WizardImportTest, CounterMovesEvery500RecordsAndAtTheEnd)
{
    const std::string shp = WriteShapefile(Folder, "many.shp", {.Points = 1200});
    TShapeFileForm form(Addon);
    PrepareImport(form, shp);
    EXPECT_EQ(RunImport(form), QStringList({"0 из 0", "500 из 1200", "1000 из 1200", "1200 из 1200"}));
    // value(1) is the bar at "500 из 1200". It returns 0 if that sample is missing, which also
    // fails the check.
    EXPECT_GT(BarValues.value(1), 0);
    EXPECT_EQ(ObjectCount(), 1200);
}

// With an index without entries, the total is shown as 0. Every record then refreshes the counter,
// and the bar never moves from 0.
TEST_F(WizardImportTest, UnknownCountRefreshesAtEveryRecordWithAnEmptyBar)
{
    const std::string shp = WriteShapefile(Folder, "nocount.shp", {.Points = 3, .IndexWithoutEntries = true});
    TShapeFileForm form(Addon);
    PrepareImport(form, shp);
    EXPECT_EQ(RunImport(form), QStringList({"0 из 0", "1 из 0", "2 из 0", "3 из 0"}));
    EXPECT_EQ(BarValues, QList<int>({0, 0, 0, 0}));
    EXPECT_EQ(ObjectCount(), 3);
}

// The callback runs from RunImport's timer during the import. At "500 из 3000" it presses the
// Close button, which at that moment reads "Прервать".
TEST_F(WizardImportTest, StopEndsTheImportBeforeTheNextRecordAndTheDialogStaysOpen)
{
    const std::string shp = WriteShapefile(Folder, "long.shp", {.Points = 3000});
    TShapeFileForm form(Addon);
    PrepareImport(form, shp);
    // The form is shown so that the visibility checks at the end mean something.
    form.show();
    QString stopCaption;
    RunImport(form,
              [&](const QString& aCounter)
              {
                  if (aCounter != QString::fromUtf8("500 из 3000"))
                      return;
                  auto* close = form.findChild<QPushButton*>("CloseBtn");
                  stopCaption = close->text();
                  close->click();
              });
    EXPECT_EQ(stopCaption, QString::fromUtf8("Прервать"));
    EXPECT_EQ(LogLines(form), QStringList({"", "Импорт прерван пользователем", "", "Обработано объектов: 500",
                                           "Импортировано объектов: 500"}));
    EXPECT_EQ(FinalBoxText, QString::fromUtf8("Импорт завершен"));
    // The stop takes effect before record 501, so exactly 500 rows reach the database.
    EXPECT_EQ(ObjectCount(), 500);
    EXPECT_TRUE(form.isVisible());
    // Once the import has stopped, the same button closes the form.
    form.findChild<QPushButton*>("CloseBtn")->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(WizardImportTest, EscapeOrClosingTheWindowDuringTheImportStopsItToo)
{
    // Each pass builds a new form and rewrites long.shp in the same folder. The database keeps the
    // rows of both passes, so no object count is checked here.
    for (const bool useEscapeKey : {true, false})
    {
        TShapeFileForm form(Addon);
        PrepareImport(form, WriteShapefile(Folder, "long.shp", {.Points = 1500}));
        form.show();
        RunImport(form,
                  [&](const QString& aCounter)
                  {
                      if (aCounter != QString::fromUtf8("500 из 1500"))
                          return;
                      // Both the Escape key and a window close request must stop the import
                      // instead of hiding the form.
                      if (useEscapeKey)
                          QTest::keyClick(&form, Qt::Key_Escape);
                      else
                          form.close();
                  });
        EXPECT_EQ(LogLines(form).value(1), QString::fromUtf8("Импорт прерван пользователем")) << useEscapeKey;
        EXPECT_TRUE(form.isVisible()) << useEscapeKey;
    }
}

TEST_F(WizardImportTest, UncheckedErrorBoxLeavesTheLogEmpty)
{
    const std::string shp = WriteShapefile(Folder, "points.shp", {.Points = 3});
    TShapeFileForm form(Addon);
    PrepareImport(form, shp);
    // With the box unchecked, not even the summary lines reach the memo, yet the import itself
    // still runs.
    form.findChild<QCheckBox*>("WriteErrorCheckBox")->setChecked(false);
    RunImport(form);
    EXPECT_TRUE(LogLines(form).isEmpty());
    EXPECT_EQ(FinalBoxText, QString::fromUtf8("Импорт завершен"));
    EXPECT_EQ(ObjectCount(), 3);
}

} // namespace
} // namespace orbis::test
