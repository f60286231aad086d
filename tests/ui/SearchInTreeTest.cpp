/*
 * Exercises the tree search dialog over a small two-map QTreeWidget. TProjectTree builds the
 * items, TTreeViewSearchSource hands them to TSearchInTreeForm, and Dump turns the form's filtered
 * list into indented lines to compare with expected ones. The fixture opens the form with a filter
 * delay of zero, so the tests read the list right after typing; one test sets a delay and polls
 * instead. Tests of FindInTreeView and SearchInTree run those calls' modal loops and act inside
 * them from a zero-time QTimer. Further tests call the source directly for bounds and errors,
 * prune a subtree with a check function and save a screenshot.
 */
#include "ui/FindInTreeView.h"
#include "ui/SearchInTreeForm.h"

#include "base/Error.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace orbis
{
namespace
{

/// Types text of any script: QTest::keyClicks knows only ASCII keys.
void TypeText(QWidget* aWidget, const QString& aText)
{
    // Each character is sent as its own click whose event text carries it, with no key code, so
    // Cyrillic letters reach the line edit as typed input and trigger the same filtering as real
    // keystrokes.
    for (const QChar ch : aText)
        QTest::sendKeyEvent(QTest::Click, aWidget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

QTreeWidgetItem* AddItem(QTreeWidgetItem* aParent, const char* aText)
{
    // Passing the parent appends the item as its last child and gives ownership to it, so items
    // are freed with the tree and never deleted here.
    auto* item = new QTreeWidgetItem(aParent, QStringList(QString::fromUtf8(aText)));
    return item;
}

/// Maps, layers and styles as the style picker shows them.
class TProjectTree
{
public:
    // Builds Карта 1 holding Слой дорог (with Автомобильные дороги and Подорожник) and Реки, then
    // Карта 2 holding Дороги with Грунтовые дороги; rows keep this order.
    TProjectTree()
    {
        auto* map1 = new QTreeWidgetItem(&Tree, QStringList(QString::fromUtf8("Карта 1")));
        Roads = AddItem(map1, "Слой дорог");
        Highways = AddItem(Roads, "Автомобильные дороги");
        // Holds "дор" only inside a word, so the word-start tests expect it to stay out of every
        // list.
        AddItem(Roads, "Подорожник");
        AddItem(map1, "Реки");
        auto* map2 = new QTreeWidgetItem(&Tree, QStringList(QString::fromUtf8("Карта 2")));
        auto* layer = AddItem(map2, "Дороги");
        Tracks = AddItem(layer, "Грунтовые дороги");
    }

    // Owns all items; the pointers below point into it and are compared with the form's
    // Selected().
    QTreeWidget Tree;
    QTreeWidgetItem* Roads;
    QTreeWidgetItem* Highways;
    QTreeWidgetItem* Tracks;
};

/// The dialog's list as lines: two blanks per level, '*' after a bold caption, '>' before the current one.
QStringList Dump(const TSearchInTreeForm& aForm)
{
    QStringList lines;
    const QAbstractItemModel* model = aForm.Tree()->model();
    // Held in std::function so the lambda can call itself; it visits rows depth-first, parents
    // before children, which is the order in which the list shows them.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& aParent, int aDepth)
    {
        for (int row = 0; row < model->rowCount(aParent); ++row)
        {
            const QModelIndex index = model->index(row, 0, aParent);
            QString line = QString(aDepth * 2, QLatin1Char(' ')) + index.data().toString();
            // In these tests bold marks an item that matched every filter word; ancestors shown
            // only to place a match stay plain, as Карта 1 does.
            if (index.data(Qt::FontRole).value<QFont>().bold())
                line += QLatin1Char('*');
            // The marker goes in front of the indentation, so ">  Реки*" reads as the current item
            // at depth one, shown bold.
            if (index == aForm.Tree()->currentIndex())
                line.prepend(QLatin1Char('>'));
            lines << line;
            walk(index, aDepth + 1);
        }
    };
    walk(QModelIndex(), 0);
    return lines;
}

QStringList Lines(std::initializer_list<const char*> aLines)
{
    QStringList result;
    for (const char* line : aLines)
        result << QString::fromUtf8(line);
    return result;
}

class SearchInTreeTest : public ::testing::Test
{
protected:
    // Delay zero is set before Init so the given filter is applied while the form is set up;
    // aDefSelected is the item to keep current if the filter shows it.
    void Open(void* aDefSelected = nullptr, const char* aFilter = "")
    {
        Form.SetFilterDelay(0);
        Form.Init(std::make_shared<TTreeViewSearchSource>(&Project.Tree, nullptr, nullptr, nullptr),
                  aDefSelected, QString::fromUtf8(aFilter));
        Form.show();
    }
    void Type(const char* aText) { TypeText(Form.FilterEdit(), QString::fromUtf8(aText)); }

    // Declared before Form, so Form is destroyed first while the tree its source reads still
    // exists.
    TProjectTree Project;
    TSearchInTreeForm Form;
};

TEST_F(SearchInTreeTest, BlankFilterShowsNothingAndALetterFillsTheList)
{
    // A filter of spaces alone yields an empty list rather than the whole tree.
    Open(nullptr, "   ");
    EXPECT_TRUE(Dump(Form).isEmpty());
    Form.FilterEdit()->clear();
    Type("р");
    // Only Реки has a word starting with "р"; Карта 1 appears as its plain parent.
    EXPECT_EQ(Dump(Form), Lines({"Карта 1", ">  Реки*"}));
}

TEST_F(SearchInTreeTest, MatchesWordStartsShowsAncestorsAndFocusesTheDescendantFirst)
{
    Open();
    // Upper-case input matches lower-case captions; Слой дорог is the first match in row order,
    // yet the current item is its matching child.
    Type("ДОР");
    EXPECT_EQ(Dump(Form), Lines({"Карта 1", "  Слой дорог*", ">    Автомобильные дороги*", "Карта 2",
                                 "  Дороги*", "    Грунтовые дороги*"}));
    EXPECT_EQ(Form.Selected(), Project.Highways);
}

TEST_F(SearchInTreeTest, EveryWordMustMatchInAnyOrder)
{
    Open();
    // Both words must start some word of the same caption: only Автомобильные дороги qualifies,
    // and its layer is still shown but no longer bold.
    Type("дор авто");
    EXPECT_EQ(Dump(Form), Lines({"Карта 1", "  Слой дорог", ">    Автомобильные дороги*"}));
    Form.FilterEdit()->setText(QString::fromUtf8("авто дор"));
    EXPECT_EQ(Form.Selected(), Project.Highways);
    // "река" starts no word of "Реки", so no caption holds both words and nothing stays current.
    Form.FilterEdit()->setText(QString::fromUtf8("дор река"));
    EXPECT_TRUE(Dump(Form).isEmpty());
    EXPECT_EQ(Form.Selected(), nullptr);
}

TEST_F(SearchInTreeTest, KeepsTheFocusedItemWhileItIsShown)
{
    // The default item Tracks stays current although Highways would come first under this filter.
    Open(Project.Tracks, "дор");
    EXPECT_EQ(Form.Selected(), Project.Tracks);
    Form.FilterEdit()->selectAll();
    QCoreApplication::processEvents(); // the dialog then puts the caret after the given filter
    EXPECT_FALSE(Form.FilterEdit()->hasSelectedText());
    EXPECT_EQ(Form.FilterEdit()->cursorPosition(), 3);
    // Appended after the caret, the filter becomes "дор гр", which only Грунтовые дороги
    // satisfies.
    Type(" гр");
    EXPECT_EQ(Dump(Form), Lines({"Карта 2", "  Дороги", ">    Грунтовые дороги*"}));
}

TEST_F(SearchInTreeTest, UpAndDownInTheFilterMoveInTheList)
{
    Open(nullptr, "дор");
    ASSERT_EQ(Form.Selected(), Project.Highways);
    // Down steps to the next shown row, Карта 2, a plain ancestor rather than a match; the arrow
    // keys move in the list and leave the filter text alone.
    QTest::keyClick(Form.FilterEdit(), Qt::Key_Down);
    EXPECT_EQ(Form.Selected(), Project.Tracks->parent()->parent());
    QTest::keyClick(Form.FilterEdit(), Qt::Key_Up);
    EXPECT_EQ(Form.Selected(), Project.Highways);
    EXPECT_EQ(Form.FilterEdit()->text(), QString::fromUtf8("дор"));
}

TEST_F(SearchInTreeTest, RebuildsTheListAfterTheFilterDelay)
{
    Open();
    // Set after Open, so the next rebuild waits 100 ms and the list is still empty right after
    // typing.
    Form.SetFilterDelay(100);
    EXPECT_EQ(Form.FilterDelay(), 100);
    Type("реки");
    EXPECT_TRUE(Dump(Form).isEmpty());
    // Polls, processing events, until the timer's rebuild fills the list or two seconds pass.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Dump(Form).isEmpty(); }, 2000));
    EXPECT_EQ(Dump(Form), Lines({"Карта 1", ">  Реки*"}));
}

TEST_F(SearchInTreeTest, ConfirmingWithoutAnItemWarnsAndStaysOpen)
{
    Open();
    QString shownText;
    // The zero-time timer fires once the message box's own event loop runs; it reads the text and
    // accepts the box, letting click() return.
    QTimer::singleShot(0,
                       [&]
                       {
                           auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                           ASSERT_NE(box, nullptr);
                           shownText = box->text();
                           box->accept();
                       });
    Form.OkButton()->click();
    EXPECT_EQ(shownText, QString::fromUtf8("ВНИМАНИЕ! Необходимо выбрать элемент."));
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(Form.result(), QDialog::Rejected);
}

TEST(SearchInTreeDialogTest, EnterConfirmsThePickAndFindInTreeViewSelectsIt)
{
    TProjectTree project;
    // Runs inside the modal loop started by FindInTreeView; the form keeps its default filter
    // delay, so the callback waits for a selection before pressing Return.
    QTimer::singleShot(0,
                       [&]
                       {
                           auto* form = qobject_cast<TSearchInTreeForm*>(QApplication::activeModalWidget());
                           ASSERT_NE(form, nullptr);
                           EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Поиск"));
                           TypeText(form->FilterEdit(), QString::fromUtf8("грунт"));
                           EXPECT_TRUE(QTest::qWaitFor([&] { return form->Selected() != nullptr; }, 2000));
                           QTest::keyClick(form->FilterEdit(), Qt::Key_Return);
                       });
    // Returns the confirmed item and also makes it the tree's current item.
    QTreeWidgetItem* found = FindInTreeView(&project.Tree, nullptr, QString());
    EXPECT_EQ(found, project.Tracks);
    EXPECT_EQ(project.Tree.currentItem(), project.Tracks);
}

TEST(SearchInTreeDialogTest, EmptyTreeOffersAnEmptyListAndCancelGivesNull)
{
    QTreeWidget tree;
    int rows = -1;
    QTimer::singleShot(0,
                       [&]
                       {
                           auto* form = qobject_cast<TSearchInTreeForm*>(QApplication::activeModalWidget());
                           ASSERT_NE(form, nullptr);
                           // Delay zero here so the row count read right after typing is final.
                           form->SetFilterDelay(0);
                           QTest::keyClicks(form->FilterEdit(), QStringLiteral("a"));
                           rows = form->Tree()->model()->rowCount();
                           form->CancelButton()->click();
                       });
    EXPECT_EQ(FindInTreeView(&tree, nullptr, QStringLiteral("a")), nullptr);
    EXPECT_EQ(rows, 0);
    // No timer is armed for this call, so the test expects a null tree to give null without a
    // dialog waiting for input.
    EXPECT_EQ(FindInTreeView(nullptr, nullptr, QString()), nullptr);
}

// Reports one child at every level but throws EError when asked for it, so the first read of the
// tree fails.
class TBrokenSource : public ITreeSource
{
public:
    const TTreeImages* GetImages() override { return nullptr; }
    void GetText(void*, QString&) override {}
    int GetImageIndex(void*) override { return -1; }
    void* GetChild(void*, int) override { throw EError("source is gone"); }
    int GetChildCount(void*) override { return 1; }
    TCheckNodeFlags CheckNode(void*) override { return cnfAll; }
};

TEST(SearchInTreeDialogTest, SourceErrorsReachTheCaller)
{
    // The error must pass out of SearchInTree to its caller.
    EXPECT_THROW(SearchInTree(std::make_shared<TBrokenSource>(), nullptr, QString()), EError);
}

TEST(TreeViewSearchSourceTest, WalksTopLevelItemsAndRefusesBadIndexes)
{
    TProjectTree project;
    TTreeViewSearchSource source(&project.Tree, nullptr, nullptr, nullptr);
    // A null parent stands for the top level: the two maps here.
    EXPECT_EQ(source.GetChildCount(nullptr), 2);
    EXPECT_EQ(source.GetChild(nullptr, 1), project.Tree.topLevelItem(1));
    EXPECT_EQ(source.GetChild(project.Roads, 0), project.Highways);
    try
    {
        // An index past the end raises EError naming the index and the count, while a negative
        // index raises std::invalid_argument instead.
        source.GetChild(nullptr, 5);
        FAIL() << "expected an error";
    }
    catch (const EError& e)
    {
        EXPECT_STREQ(e.what(), "Index \"5\" out of bounds \"2\"");
    }
    EXPECT_THROW(source.GetChild(nullptr, -1), std::invalid_argument);

    QString caption = QStringLiteral("kept");
    // For a null node GetText leaves the caption as it was, the image index is -1 and the check
    // flags are zero.
    source.GetText(nullptr, caption);
    EXPECT_EQ(caption, QStringLiteral("kept"));
    EXPECT_EQ(source.GetImageIndex(nullptr), -1);
    EXPECT_EQ(source.CheckNode(nullptr), 0u);
    // The image index comes from TreeImageIndexRole in column 0; an item without that role gives
    // -1.
    project.Highways->setData(0, TreeImageIndexRole, 3);
    EXPECT_EQ(source.GetImageIndex(project.Highways), 3);
    EXPECT_EQ(source.GetImageIndex(project.Roads), -1);

    QTreeWidget empty;
    EXPECT_EQ(TTreeViewSearchSource(&empty, nullptr, nullptr, nullptr).GetChildCount(nullptr), 0);
}

TEST(TreeViewSearchSourceTest, CheckFunctionLeavesOutWholeSubtrees)
{
    TProjectTree project;
    // Returns false only for the node passed as data, Roads here; unary plus turns the captureless
    // lambda into the plain function pointer the source takes.
    const auto skipRoadLayer = [](void* aData, QTreeWidgetItem* aNode) { return aNode != aData; };
    TSearchInTreeForm form;
    form.SetFilterDelay(0);
    form.Init(std::make_shared<TTreeViewSearchSource>(&project.Tree, nullptr, +skipRoadLayer, project.Roads),
              nullptr, QString::fromUtf8("дор"));
    // Leaving out Слой дорог removes Автомобильные дороги with it, and Карта 1 goes too as nothing
    // under it is left to match.
    EXPECT_EQ(Dump(form), Lines({"Карта 2", "  Дороги*", ">    Грунтовые дороги*"}));
}

TEST(SearchInTreeScreenshotTest, DialogWithAFilterApplied)
{
    TProjectTree project;
    TSearchInTreeForm form;
    form.SetFilterDelay(0);
    form.Init(std::make_shared<TTreeViewSearchSource>(&project.Tree, nullptr, nullptr, nullptr), nullptr,
              QString::fromUtf8("дор"));
    form.show();
    // Lets the shown form lay out and paint before it is grabbed.
    QCoreApplication::processEvents();
    // Beside the test program in the build folder, for a person to look at.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(form.grab().toImage().save(folder + QStringLiteral("/search-dialog.png")));
}

} // namespace
} // namespace orbis
