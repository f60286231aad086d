/*
 * Drives the shapefile import wizard TShapeFileForm against the fake host of WizardFixture: each
 * test writes a small shapefile into a temporary folder, browses to it through a scripted file
 * dialog and checks page one's summary, the code page combo, the territory check made by Next,
 * style picking and the state after an import. Message boxes and modal pickers are answered by
 * watcher objects armed before the click that raises them; they pass a box's text back through
 * pointers and are kept in locals for the length of that click. The fixture fixes the decimal
 * separator and gives the host one map, layer and style. The later block adds the code-page
 * advisor, the table preview, the Z and M notes and saved screenshots.
 */
#include "ui/ShapeFileForm.h"

#include "WizardFixture.h"

#include "base/NumberFormat.h"
#include "platform/CodePages.h"
#include "shape/ShapeFile.h"
#include "shape/ShapefileWriter.h"
#include "ui/TablePreviewDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QSet>
#include <QTableWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace orbis::test
{
namespace
{

// Stands for a territory or header bound that holds no number.
const double NaN = std::numeric_limits<double>::quiet_NaN();

QString Text(const QWidget& aForm, const char* aName)
{
    // Tries a label, then a button, then a line edit of that name; a missing widget yields a "<no
    // name>" string so the comparison fails showing the name rather than on a null pointer.
    if (const auto* label = aForm.findChild<QLabel*>(aName))
        return label->text();
    if (const auto* button = aForm.findChild<QPushButton*>(aName))
        return button->text();
    if (const auto* edit = aForm.findChild<QLineEdit*>(aName))
        return edit->text();
    return "<no " + QString(aName) + ">";
}

QPushButton* Button(const QWidget& aForm, const char* aName)
{
    return aForm.findChild<QPushButton*>(aName);
}

QComboBox* CodePages(const QWidget& aForm)
{
    return aForm.findChild<QComboBox*>("CodePageComboBox");
}

/// The project the fake host shows: one map, one layer, one style.
void OneStyleProject(TFakeHost& aHost)
{
    // Nesting is map, layers, styles, each entry an id and a name; the style Реки with id
    // STYLE0000001 is what the style tests pick.
    aHost.Maps = {{"MAP000000001", "Карта", {{"LAYER0000001", "Слой", {{"STYLE0000001", "Реки"}}}}}};
}

class ShapeFileFormTest : public ::testing::Test
{
protected:
    ShapeFileFormTest()
    {
        // Fixed so labels such as XMin followed by a tab and 0 read the same whatever the locale;
        // the destructor restores it for later tests.
        SetDecimalSeparator('.');
        OneStyleProject(Host());
    }
    ~ShapeFileFormTest() override { ResetDecimalSeparator(); }

    TFakeHost& Host() { return *Fixture.Host.Get(); }

    /// Browses to aFileName in the form's file dialog; returns the error box's text, if one came.
    QString Browse(TShapeFileForm& aForm, const std::string& aFileName)
    {
        QString error;
        // Both watchers are armed before the click: the file dialog gets aFileName and any message
        // box is answered Ok with its text stored, so an empty result means no box came; an empty
        // name stands for a cancelled browse.
        auto watch1 = ChooseInFileDialog(QString::fromStdString(aFileName));
        auto watch2 = AnswerMessageBox(QMessageBox::Ok, &error);
        Button(aForm, "BrowseBtn")->click();
        // Lets work queued by the click finish before the result is read.
        QApplication::processEvents();
        return error;
    }
    /// Clicks Next; returns the text of the error box it raised, if any.
    QString NextExpectingError(TShapeFileForm& aForm)
    {
        QString error;
        auto watch3 = AnswerMessageBox(QMessageBox::Ok, &error);
        Button(aForm, "NextBtn")->click();
        QApplication::processEvents();
        return error;
    }

    // Supplies the addon the form is built on and the fake host behind it; Folder holds the files
    // each test writes.
    TConnectedAddon Fixture;
    TTempFolder Folder;
};

TEST_F(ShapeFileFormTest, StartsOnPageOneWithItsButtons)
{
    TShapeFileForm form(Fixture.Addon);
    // A fresh form is on page one with Prev off, code page item 0, error writing on and a count of
    // "0 из 0".
    EXPECT_EQ(form.PageIndex(), 0);
    EXPECT_TRUE(form.windowTitle().startsWith(QString::fromUtf8("Импорт Shape-файла (")));
    EXPECT_FALSE(Button(form, "PrevBtn")->isEnabled());
    EXPECT_EQ(Text(form, "NextBtn"), QString::fromUtf8("Далее >"));
    EXPECT_EQ(Text(form, "CloseBtn"), QString::fromUtf8("Закрыть"));
    EXPECT_EQ(CodePages(form)->currentIndex(), 0);
    EXPECT_TRUE(form.findChild<QCheckBox*>("WriteErrorCheckBox")->isChecked());
    EXPECT_EQ(Text(form, "SelectStyleButton"), QString::fromUtf8("Задать стиль..."));
    EXPECT_EQ(Text(form, "CountLabel"), QString::fromUtf8("0 из 0"));
}

TEST_F(ShapeFileFormTest, BrowsingShowsTheSummary)
{
    // Three points, so the feature count label must read 3.
    const std::string shp = WriteShapefile(Folder, "points.shp", {.Points = 3});
    TShapeFileForm form(Fixture.Addon);
    EXPECT_TRUE(Browse(form, shp).isEmpty());
    ASSERT_NE(form.ShapeFile(), nullptr);
    EXPECT_EQ(Text(form, "FileNameEdit").toStdString(), shp);
    // The size label is the file's size in bytes as the file system reports it, followed by the
    // word for bytes.
    EXPECT_EQ(Text(form, "FileSizeLabel").toStdString(),
              std::to_string(std::filesystem::file_size(shp)) + " байт");
    EXPECT_EQ(Text(form, "FeatureCountLabel"), "3");
    EXPECT_EQ(Text(form, "ShapeTypeLabel"), QString::fromUtf8("Точечные"));
    EXPECT_EQ(Text(form, "FieldCountLabel"), "1");
    // Points (1,2)..(3,6), grown by 1 on every side.
    EXPECT_EQ(Text(form, "XMinLabel"), "XMin\t0");
    EXPECT_EQ(Text(form, "YMinLabel"), "YMin\t1");
    EXPECT_EQ(Text(form, "XMaxLabel"), "XMax\t4");
    EXPECT_EQ(Text(form, "YMaxLabel"), "YMax\t7");
}

TEST_F(ShapeFileFormTest, UnknownCountAndUnknownShapeTypeKeepTheirTexts)
{
    const std::string points = WriteShapefile(Folder, "points.shp");
    const std::string pointsZ =
        WriteShapefile(Folder, "pointsz.shp", {.ShapeType = shtPointZ, .IndexWithoutEntries = true});
    TShapeFileForm form(Fixture.Addon);
    // The first browse fills every label from a point file, so the second shows which texts a
    // PointZ file with an empty index replaces and which it leaves.
    Browse(form, points);
    Browse(form, pointsZ);
    EXPECT_EQ(Text(form, "FeatureCountLabel"), QString::fromUtf8("Не определено"));
    EXPECT_EQ(Text(form, "ShapeTypeLabel"), QString::fromUtf8("Точечные")) << "type 11 sets no text";
}

TEST_F(ShapeFileFormTest, CodePageFileRules)
{
    struct TCase
    {
        const char* Name;
        const char* File;
        const char* CodePageText;
        int Expected; // combo item after the browse, starting from item 1 chosen by hand
        const char* CodePageFile = nullptr; // where the .cpg goes; beside the file with its name otherwise
    };
    // Taken together, 1251 leads to item 0, 866 to item 1 and UTF-8 in either case to item 2; text
    // after a line break is ignored, and texts that name none of them exactly, such as a leading
    // space, UTF8 or CP1251, leave the hand-chosen item 1 alone. An upper-case .SHP still finds
    // its .cpg, and for x.shp.shp the file read is x.cpg, not x.shp.cpg.
    const TCase cases[] = {
        {"lower-case utf-8", "a.shp", "utf-8", 2},
        {"1251", "b.shp", "1251\r\nignored", 0},
        {"866", "c.shp", "866", 1},
        {"leading space", "d.shp", " UTF-8", 1},
        {"UTF8", "e.shp", "UTF8", 1},
        {"CP1251", "f.shp", "CP1251", 1},
        {"empty", "g.shp", "", 1},
        {"upper-case extension", "roads.SHP", "UTF-8", 2},
        {"doubled extension", "x.shp.shp", "UTF-8", 2, "x.cpg"},
        {"doubled extension, other name", "y.shp.shp", "UTF-8", 1, "y.shp.cpg"},
    };
    for (const TCase& c : cases)
    {
        std::string shp;
        if (c.CodePageFile)
        {
            shp = WriteShapefile(Folder, c.File);
            // Written under the case's own name, in binary so the bytes land exactly as given.
            std::ofstream(Folder.File(c.CodePageFile), std::ios::binary) << c.CodePageText;
        }
        else
            shp = WriteShapefile(Folder, c.File, {.CodePageText = c.CodePageText});
        TShapeFileForm form(Fixture.Addon);
        // Item 1 is chosen first so each case shows whether the .cpg moved the combo.
        CodePages(form)->setCurrentIndex(1);
        EXPECT_TRUE(Browse(form, shp).isEmpty()) << c.Name;
        ASSERT_NE(form.ShapeFile(), nullptr) << c.Name;
        EXPECT_EQ(CodePages(form)->currentIndex(), c.Expected) << c.Name;
        // The open file must use the encoding the combo now shows.
        EXPECT_EQ(form.ShapeFile()->Encoding(), form.GetEncoding()) << c.Name;
    }
}

TEST_F(ShapeFileFormTest, CancelledBrowseRestoresTheCodePageOfTheCpg)
{
    const std::string shp = WriteShapefile(Folder, "dos.shp", {.CodePageText = "866"});
    TShapeFileForm form(Fixture.Addon);
    Browse(form, shp);
    // The .cpg's 866 has put the combo on item 1.
    ASSERT_EQ(CodePages(form)->currentIndex(), 1);
    CodePages(form)->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, so the signal is raised by hand to stand for
    // the user's own pick, which switches the open file to UTF-8.
    emit CodePages(form)->activated(2);
    EXPECT_EQ(form.ShapeFile()->Encoding(), TEncoding::enUtf8);
    // A browse that picks no file puts the combo and the open file back to the .cpg's 866.
    Browse(form, "");
    EXPECT_EQ(CodePages(form)->currentIndex(), 1);
    EXPECT_EQ(form.ShapeFile()->Encoding(), TEncoding::enMsDos866);
}

TEST_F(ShapeFileFormTest, AFileThatFailsToOpenLeavesNoOpenFileAndNextRefuses)
{
    const std::string good = WriteShapefile(Folder, "good.shp");
    const std::string bad = WriteShapefile(Folder, "bad.shp");
    {
        // A foreign file code.
        std::fstream file(bad, std::ios::in | std::ios::out | std::ios::binary);
        file.write("\x00\x00\x00\x01", 4);
    }
    TShapeFileForm form(Fixture.Addon);
    Browse(form, good);
    // The failed open closes the previous file but leaves the name edit and the summary of
    // good.shp on screen.
    EXPECT_EQ(Browse(form, bad), QString::fromUtf8("Неизвестный код файла"));
    EXPECT_EQ(form.ShapeFile(), nullptr);
    EXPECT_EQ(Text(form, "FileNameEdit").toStdString(), good);
    EXPECT_EQ(Text(form, "FeatureCountLabel"), "3");
    // With no file open, Next still asks for a file name and stays on page one.
    EXPECT_EQ(NextExpectingError(form), QString::fromUtf8("Задайте имя файла"));
    EXPECT_EQ(form.PageIndex(), 0);
}

TEST_F(ShapeFileFormTest, NextWithoutAFileAsksForOne)
{
    TShapeFileForm form(Fixture.Addon);
    EXPECT_EQ(NextExpectingError(form), QString::fromUtf8("Задайте имя файла"));
    EXPECT_EQ(form.PageIndex(), 0);
}

TEST_F(ShapeFileFormTest, WithoutAnOpenDatabaseOrAHostTheWizardDoesNotOpen)
{
    Host().HasDb = false;
    try
    {
        // The constructor itself throws, so FAIL is reached only if the form gets built.
        TShapeFileForm form(Fixture.Addon);
        FAIL() << "the wizard opened";
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ(e.what(), "Ошибка доступа, закрыта база данных");
    }
    // An uninitialised addon gives a different message from a closed database.
    Fixture.Addon.Uninitialize();
    try
    {
        TShapeFileForm form(Fixture.Addon);
        FAIL() << "the wizard opened";
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ(e.what(), "сервис Орбис не подключен");
    }
}

TEST_F(ShapeFileFormTest, FileInsideTheTerritoryAsksNothingYetTheAreaIsStillWritten)
{
    const std::string shp = WriteShapefile(Folder, "points.shp"); // bounds 0,1 .. 4,7
    // Corners are given swapped; the test expects them written back ordered, X1 = min(50, -10) =
    // -10 and so on, with one update and one invalidate even though the file fits.
    TFakeArea& area = Host().AddArea(50, 60, -10, -20);           // reversed
    TShapeFileForm form(Fixture.Addon);
    Browse(form, shp);
    EXPECT_TRUE(NextExpectingError(form).isEmpty());
    EXPECT_EQ(form.PageIndex(), 1);
    EXPECT_EQ(area.X1, -10);
    EXPECT_EQ(area.Y1, -20);
    EXPECT_EQ(area.X2, 50);
    EXPECT_EQ(area.Y2, 60);
    EXPECT_EQ(area.UpdateCalls, 1);
    EXPECT_EQ(Host().InvalidateCalls, 1);
    // Page two makes Prev usable and Next read as finishing.
    EXPECT_TRUE(Button(form, "PrevBtn")->isEnabled());
    EXPECT_EQ(Text(form, "NextBtn"), QString::fromUtf8("Готово"));
    EXPECT_EQ(Text(form, "CloseBtn"), QString::fromUtf8("Закрыть"));
    Button(form, "PrevBtn")->click();
    EXPECT_EQ(form.PageIndex(), 0);
    EXPECT_FALSE(Button(form, "PrevBtn")->isEnabled());
}

TEST_F(ShapeFileFormTest, TerritoryQuestionNoChangesNothingYesGrowsTheArea)
{
    const std::string shp = WriteShapefile(Folder, "points.shp"); // bounds 0,1 .. 4,7
    // Territory 1..3 on both axes; the file's 0..4 by 1..7 sticks out, so Next asks before going
    // on.
    Host().TerritoryXMin = 1, Host().TerritoryYMin = 1, Host().TerritoryXMax = 3, Host().TerritoryYMax = 3;
    TFakeArea& area = Host().AddArea(1, 1, 3, 3);
    TShapeFileForm form(Fixture.Addon);
    Browse(form, shp);

    QString question, title;
    auto watch4 = AnswerMessageBox(QMessageBox::No, &question, &title);
    // Answered No: the wizard stays on page one and neither the area nor the view is touched.
    Button(form, "NextBtn")->click();
    EXPECT_EQ(title, QString::fromUtf8("Внимание"));
    EXPECT_EQ(question, QString::fromUtf8("Объекты из файла не умещаются в территорию проекта\r\nПродолжить "
                                          "(размеры территории будут расширены под импортируемые данные)?"));
    EXPECT_EQ(form.PageIndex(), 0);
    EXPECT_EQ(area.SetCalls, 0);
    EXPECT_EQ(area.UpdateCalls, 0);
    EXPECT_EQ(Host().InvalidateCalls, 0);

    auto watch5 = AnswerMessageBox(QMessageBox::Yes);
    Button(form, "NextBtn")->click();
    EXPECT_EQ(form.PageIndex(), 1);
    // Yes grows the area to the union of (1,1)-(3,3) and (0,1)-(4,7), which is (0,1)-(4,7).
    EXPECT_EQ(area.X1, 0);
    EXPECT_EQ(area.Y1, 1);
    EXPECT_EQ(area.X2, 4);
    EXPECT_EQ(area.Y2, 7);
    EXPECT_EQ(Host().InvalidateCalls, 1);
}

TEST_F(ShapeFileFormTest, WithoutExactlyOneAreaTheActiveMapsAreaGrows)
{
    const std::string shp = WriteShapefile(Folder, "points.shp");
    // With two areas no single one is chosen, so the active map's area is the one written.
    Host().AddArea(0, 0, 1, 1);
    Host().AddArea(0, 0, 1, 1);
    TFakeArea& mapArea = *Host().MapArea.Get();
    mapArea.X1 = mapArea.Y1 = mapArea.X2 = mapArea.Y2 = NaN; // a territory never set
    TShapeFileForm form(Fixture.Addon);
    Browse(form, shp);
    EXPECT_TRUE(NextExpectingError(form).isEmpty());
    // An area with no numbers takes the file's box (0,1)-(4,7) as it is.
    EXPECT_EQ(mapArea.X1, 0);
    EXPECT_EQ(mapArea.Y1, 1);
    EXPECT_EQ(mapArea.X2, 4);
    EXPECT_EQ(mapArea.Y2, 7);
}

TEST_F(ShapeFileFormTest, HeaderBoundsThatAreNotNumbersNeverReachTheArea)
{
    const std::string shp = WriteShapefile(Folder, "nan.shp", {.Bounds = TDRect{NaN, NaN, NaN, NaN}});
    TFakeArea& area = Host().AddArea(1, 2, 3, 4);
    TShapeFileForm form(Fixture.Addon);
    Browse(form, shp);
    EXPECT_TRUE(NextExpectingError(form).isEmpty()) << "not a number counts as inside: no question";
    EXPECT_EQ(form.PageIndex(), 1);
    // The area keeps 1,2,3,4: bounds that are not numbers are neither asked about nor merged.
    EXPECT_EQ(area.X1, 1);
    EXPECT_EQ(area.Y1, 2);
    EXPECT_EQ(area.X2, 3);
    EXPECT_EQ(area.Y2, 4);
}

TEST_F(ShapeFileFormTest, AnUnsetTerritoryStaysUnsetWhenTheFileGivesNoNumbersEither)
{
    const std::string shp = WriteShapefile(Folder, "nan.shp", {.Bounds = TDRect{NaN, NaN, NaN, NaN}});
    TFakeArea& area = Host().AddArea(NaN, NaN, NaN, NaN);
    TShapeFileForm form(Fixture.Addon);
    Browse(form, shp);
    EXPECT_TRUE(NextExpectingError(form).isEmpty());
    EXPECT_EQ(form.PageIndex(), 1);
    // Neither side has numbers, so the area is neither set nor updated, unlike the file-inside
    // case, which still updates once.
    EXPECT_EQ(area.SetCalls, 0);
    EXPECT_EQ(area.UpdateCalls, 0);
}

TEST_F(ShapeFileFormTest, StyleButtonShowsThePickedStylesName)
{
    const std::string shp = WriteShapefile(Folder, "points.shp");
    // Wide enough to hold the file, so Next asks nothing.
    Host().AddArea(-100, -100, 100, 100);
    TShapeFileForm form(Fixture.Addon);
    Browse(form, shp);
    Button(form, "NextBtn")->click();
    ASSERT_EQ(form.PageIndex(), 1);

    // Page two refuses to go on until a style is picked.
    EXPECT_EQ(NextExpectingError(form),
              QString::fromUtf8("Задайте стиль, в который будет производится импорт"));
    EXPECT_EQ(form.PageIndex(), 1);

    // Returns the watcher from WhenModal; its callback picks Реки in the style picker, sets
    // whether style names fail, then confirms.
    auto pick = [this](bool aFailNames)
    {
        return WhenModal(
            [this, aFailNames](QWidget* aModal)
            {
                EXPECT_EQ(aModal->windowTitle(), QString::fromUtf8("Выберите стиль"));
                auto* tree = aModal->findChild<QTreeWidget*>("ProjectTree");
                tree->setCurrentItem(tree->findItems(QString::fromUtf8("Реки"), Qt::MatchRecursive).value(0));
                Host().FailStyleNames = aFailNames;
                aModal->findChild<QPushButton*>("OkButton")->click();
            });
    };
    {
        // Each watcher lives in its own block so it is gone before the next pick arms another.
        auto watch = pick(false);
        Button(form, "SelectStyleButton")->click();
    }
    EXPECT_EQ(form.StyleID().Bytes(), "STYLE0000001");
    EXPECT_EQ(Text(form, "SelectStyleButton"), QString::fromUtf8("Импортировать в Реки"));

    // Picking the same style again changes nothing, even when its name could not be read now.
    {
        // The second pick chooses the same style with names failing; the caption still names Реки.
        auto watch = pick(true);
        Button(form, "SelectStyleButton")->click();
    }
    EXPECT_EQ(Text(form, "SelectStyleButton"), QString::fromUtf8("Импортировать в Реки"));
}

TEST_F(ShapeFileFormTest, AStyleWhoseNameCannotBeReadLeavesTheCaptionEmptyAfterTheWords)
{
    Host().FailStyleNames = false;
    TShapeFileForm form(Fixture.Addon);
    auto watch7 = WhenModal(
        [this](QWidget* aModal)
        {
            auto* tree = aModal->findChild<QTreeWidget*>("ProjectTree");
            tree->setCurrentItem(tree->findItems(QString::fromUtf8("Реки"), Qt::MatchRecursive).value(0));
            // Set after the choice and before OK, so only the name lookup made after confirming
            // fails.
            Host().FailStyleNames = true;
            aModal->findChild<QPushButton*>("OkButton")->click();
        });
    Button(form, "SelectStyleButton")->click();
    // The caption keeps its fixed words with an empty name after them.
    EXPECT_EQ(Text(form, "SelectStyleButton"), QString::fromUtf8("Импортировать в "));
}

TEST_F(ShapeFileFormTest, AnImportErrorSkipsTheSummaryButFinishes)
{
    // The fake host cannot give a style's layer, so the import fails while it prepares.
    const std::string shp = WriteShapefile(Folder, "points.shp");
    Host().AddArea(-100, -100, 100, 100);
    TShapeFileForm form(Fixture.Addon);
    Browse(form, shp);
    Button(form, "NextBtn")->click();
    auto watch8 = WhenModal(
        [](QWidget* aModal)
        {
            auto* tree = aModal->findChild<QTreeWidget*>("ProjectTree");
            tree->setCurrentItem(tree->findItems(QString::fromUtf8("Реки"), Qt::MatchRecursive).value(0));
            aModal->findChild<QPushButton*>("OkButton")->click();
        });
    Button(form, "SelectStyleButton")->click();
    // The failed import still shows an error box, then lands on the last page marked finished,
    // with an empty summary and both Next and Prev off.
    EXPECT_FALSE(NextExpectingError(form).isEmpty());
    EXPECT_EQ(form.PageIndex(), 2);
    EXPECT_TRUE(form.Finished());
    EXPECT_TRUE(form.findChild<QPlainTextEdit*>("Memo")->toPlainText().isEmpty());
    EXPECT_EQ(Text(form, "CloseBtn"), QString::fromUtf8("Закрыть"));
    EXPECT_EQ(Text(form, "NextBtn"), QString::fromUtf8("Готово"));
    EXPECT_FALSE(Button(form, "NextBtn")->isEnabled());
    EXPECT_FALSE(Button(form, "PrevBtn")->isEnabled());
}

} // namespace
} // namespace orbis::test

namespace orbis::test
{
namespace
{

/// Saves a widget's picture to SCREENSHOT_DIR/<aName>.png for a person to look at, and answers
/// how many different colours it has (a blank grab has one).
int ShootAndCountColours(QWidget* aWidget, const char* aName)
{
    // Lets pending layout and paint run before the grab.
    QApplication::processEvents();
    const QImage image = aWidget->grab().toImage();
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    // SCREENSHOT_DIR expands to a string literal, joined with "/%1.png" at compile time.
    image.save(QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(QLatin1String(aName)));
    QSet<QRgb> colours;
    // Samples every third pixel each way; a 300 by 200 grab gives 100 by 67 samples.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// The â makes the text depend on the code page its bytes are read with.
const char* const FrenchName = "Château de la Loire";

/// Points whose table has a 1252 text field and the language byte of 1252, without a .cpg.
std::string WriteFrenchPoints(const TTempFolder& aFolder, std::int32_t aShapeType = shtPoint)
{
    // The name depends on the type so the Z file is frz.shp, which a frz.prj written beside it
    // pairs with.
    const std::string shp = aFolder.File(aShapeType == shtPoint ? "fr.shp" : "frz.shp");
    TDbfWriterOptions options;
    // The table header's language byte; with no .cpg this is what the advisor is expected to go
    // by.
    options.LangId = 0x57;
    TShapefileWriter writer(shp, aShapeType, {{"NAME", 'C', 40, 0}}, options);
    // Three points at (1,1), (2,2) and (3,3); the Z variant gives them Z of 10, 20 and 30.
    for (int i = 1; i <= 3; ++i)
    {
        if (aShapeType == shtPoint)
            writer.AddPoint(i, i);
        else
            writer.AddPointZ(i, i, 10.0 * i);
        // The caption is stored as its 1252 bytes.
        writer.AddRow({Utf8ToCodePage(FrenchName, 1252)});
    }
    writer.Close();
    return shp;
}

TEST_F(ShapeFileFormTest, AdvisorLineAppliesItsCodePageAndThePreviewFollows)
{
    const std::string shp = WriteFrenchPoints(Folder);
    TShapeFileForm form(Fixture.Addon);
    form.resize(520, 520);
    form.show();
    ASSERT_TRUE(Browse(form, shp).isEmpty());
    // Without a .cpg the box keeps its choice; the advisor says what the file suggests.
    EXPECT_EQ(CodePages(form)->currentIndex(), 0);
    EXPECT_EQ(Text(form, "AdviceLabel"), QString::fromUtf8("Рекомендуемая кодировка: Windows 1252 (западноевропейская) — "
                                                           "так указано в заголовке таблицы (байт языка 0x57)"));
    // The combo lists over forty code pages, with UTF 8 as item 2.
    EXPECT_GT(CodePages(form)->count(), 40);
    EXPECT_EQ(CodePages(form)->itemText(2), "UTF 8");

    Button(form, "PreviewBtn")->click();
    // The preview is a child of the form, found by its object name.
    auto* dialog = form.findChild<TTablePreviewDialog*>("TablePreviewDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    QTableWidget* table = dialog->Table();
    ASSERT_EQ(table->columnCount(), 1);
    ASSERT_EQ(table->rowCount(), 3);
    // The header shows the field name, then its type and width on a second line.
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QString::fromUtf8("NAME\nC (строка), 40"));
    // Item 0 is still chosen, so the cell holds the 1252 bytes read as 1251, and the expected text
    // is built the same way.
    const QString as1251 = QString::fromStdString(CodePageToUtf8(Utf8ToCodePage(FrenchName, 1252), 1251));
    EXPECT_EQ(table->item(0, 0)->text(), as1251);

    // Applying the advice sets the combo, the form and the open file to 1252, and the open preview
    // follows: its cell, title and row count now reflect 1252.
    Button(form, "ApplyAdviceBtn")->click();
    EXPECT_EQ(CodePages(form)->currentText(), QString::fromUtf8("Windows 1252 (западноевропейская)"));
    EXPECT_EQ(form.GetCodePage(), 1252u);
    EXPECT_EQ(form.ShapeFile()->CodePage(), 1252u);
    EXPECT_EQ(table->item(0, 0)->text(), QString::fromUtf8(FrenchName));
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Таблица fr.shp в кодировке Windows 1252 (западноевропейская)"));
    EXPECT_EQ(dialog->findChild<QLabel*>("PreviewRowsLabel")->text(), QString::fromUtf8("Показаны первые строки: 3 из 3"));

    // More than three colours means the grab drew the page rather than coming out blank.
    EXPECT_GT(ShootAndCountColours(&form, "wizard-page1-advisor"), 3);
    dialog->resize(420, 200);
    EXPECT_GT(ShootAndCountColours(dialog, "wizard-table-preview"), 3);
}

TEST_F(ShapeFileFormTest, ZAndMBoxDecidesWhatTheNotesSayAndTheImportDoes)
{
    const std::string shp = WriteFrenchPoints(Folder, shtPointZ);
    TShapeFileForm form(Fixture.Addon);
    auto* box = form.findChild<QCheckBox*>("ImportZMCheckBox");
    ASSERT_NE(box, nullptr);
    // The Z and M box starts off.
    EXPECT_FALSE(box->isChecked());
    ASSERT_TRUE(Browse(form, shp).isEmpty());
    // With the box off, a PointZ file is opened without Z and M import, and the notes say such
    // records are skipped.
    EXPECT_FALSE(form.ShapeFile()->ImportZM());
    EXPECT_EQ(Text(form, "NotesLabel"), QString::fromUtf8("Тип PointZ содержит Z или M: такие записи пропускаются "
                                                          "(включите импорт Z и M, чтобы взять X и Y)"));
    // Ticking the box updates the file already open and rewrites the notes.
    box->setChecked(true);
    EXPECT_TRUE(form.ShapeFile()->ImportZM());
    EXPECT_EQ(Text(form, "NotesLabel"),
              QString::fromUtf8("Тип PointZ содержит Z или M: импортируются X и Y, Z и M отбрасываются"));
    // A file opened while the box is on takes it too.
    ASSERT_TRUE(Browse(form, shp).isEmpty());
    EXPECT_TRUE(form.ShapeFile()->ImportZM());

    // The coordinate system of a .prj joins the notes.
    std::ofstream(Folder.File("frz.prj")) << R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",)"
                                             R"(SPHEROID["WGS_1984",6378137,298.257223563]],)"
                                             R"(PRIMEM["Greenwich",0],UNIT["Degree",0.0174532925199433]])";
    // Browsing again picks up frz.prj and adds a second line with the system's name and its unit.
    ASSERT_TRUE(Browse(form, shp).isEmpty());
    EXPECT_EQ(Text(form, "NotesLabel"),
              QString::fromUtf8("Тип PointZ содержит Z или M: импортируются X и Y, Z и M отбрасываются\n"
                                "Система координат: GCS_WGS_1984, единицы: Degree"));
    // Shown at a set size so the screenshot has a laid-out page.
    form.resize(520, 520);
    form.show();
    EXPECT_GT(ShootAndCountColours(&form, "wizard-page1-zm-notes"), 3);
}

} // namespace
} // namespace orbis::test
