/*
 * Tests of TProjectTreeForm, the dialog that shows the project's maps, layers and styles as a
 * tree, and of PickProjectID, which opens it modally to pick one ID. FillProject loads the fake
 * host with four maps, and SetData builds the tree through the helper, keeping only branches that
 * end in a node of the requested kind. With no preselection list the dialog picks a single node;
 * given a list, it shows check boxes whose state is held in StateIndexRole. Modal runs are driven
 * by WhenModal callbacks that press the dialog's buttons, and the filter edit rebuilds the tree on
 * Enter.
 */
#include "ui/ProjectTreeForm.h"

#include "AddonFixture.h"

#include "addon/OrbisAPIHelper.h"
#include "ui/IDHolderList.h"
#include "ui/SearchInTreeForm.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace orbis::test
{
namespace
{

// Two shown maps; a layer without styles, a map without layers and a layer whose only style the
// host cannot return are left out.
void FillProject(TFakeHost& aHost)
{
    // The first style name has leading and trailing spaces, which the tree keeps and the filter
    // ignores.
    aHost.Maps = {
        {"MAP000000001",
         "Карта 1",
         {{"LAYER0000001", "Дорожный слой", {{"STYLE0000001", "  Дороги "}, {"STYLE0000002", "Пути"}}},
          {"LAYER0000002", "Пустой", {}}}},
        {"MAP000000002", "Карта 2", {{"LAYER0000003", "Гидрография", {{"STYLE0000003", "Реки"}}}}},
        {"MAP000000003", "Карта 3", {}},
        {"MAP000000004", "Карта 4", {{"LAYER0000004", "Сломанный", {{"STYLE0000009", "-"}}}}},
    };
    // The host cannot return STYLE0000009, so Карта 4 and its only layer are dropped.
    aHost.MissingStyles = {"STYLE0000009"};
}

/// The tree as lines: two blanks per level, then the text; '+' after an expanded node, '>' before
/// the selected one.
QStringList Dump(const QTreeWidget& aTree)
{
    // Walks each top-level node depth first, so the lines come out in display order.
    QStringList lines;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* aNode, int aDepth)
    {
        // The indent comes before the '>' mark, so a selected node at depth 2 reads as four spaces
        // and then '>'.
        QString line = QString(aDepth * 2, QLatin1Char(' '));
        if (aNode->isSelected())
            line += '>';
        line += aNode->text(0);
        // A node with no children never gets '+', whatever its expanded flag says.
        if (aNode->childCount() > 0 && aNode->isExpanded())
            line += '+';
        lines << line;
        for (int i = 0; i < aNode->childCount(); ++i)
            walk(aNode->child(i), aDepth + 1);
    };
    for (int i = 0; i < aTree.topLevelItemCount(); ++i)
        walk(aTree.topLevelItem(i), 0);
    return lines;
}

QTreeWidgetItem* FindNode(const QTreeWidget& aTree, const QString& aText)
{
    // Searches every level and returns the first exact match, or null.
    const QList<QTreeWidgetItem*> found = aTree.findItems(aText, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void PressEnter(QWidget* aWidget)
{
    QTest::keyClick(aWidget, Qt::Key_Return);
}

class ProjectTreeFormTest : public ::testing::Test
{
protected:
    // The helper wraps the fixture add-on's Orbis interface, and the project is loaded into the
    // fake host before any test fills a form.
    ProjectTreeFormTest() : Helper(Fixture.Addon.GetOrbis()) { FillProject(*Fixture.Host.Get()); }

    void Fill(TProjectTreeForm& aForm, const TIDHolderList* aSelected = nullptr)
    {
        // Always asks for styles; a null aSelected keeps single-pick mode, and a list switches the
        // form to check boxes.
        aForm.SetData(Helper, Fixture.Addon, TIDHolderKind::idStyle, aSelected, QString());
    }

    TConnectedAddon Fixture;
    TOrbisAPIHelper Helper;
};

TEST_F(ProjectTreeFormTest, ShowsOnlyMapsAndLayersThatLeadToAStyle)
{
    TProjectTreeForm form;
    Fill(form);
    // "Дороги" gets six spaces, four of indent and two from its own name. "Пустой", Карта 3 and
    // Карта 4 lead to no style and do not appear.
    EXPECT_EQ(Dump(*form.Tree()), QStringList({"Карта 1", "  Дорожный слой", "      Дороги ", "    Пути",
                                               "Карта 2", "  Гидрография", "    Реки"}));
    EXPECT_EQ(form.findChild<QLabel*>("TreeLabel")->text(), QString::fromUtf8("&Список стилей:"));
    EXPECT_FALSE(form.MultiSelect());
    EXPECT_TRUE(form.OkBtn()->isEnabled());
    QTreeWidgetItem* style = FindNode(*form.Tree(), "Пути");
    ASSERT_NE(style, nullptr);
    // In single-pick mode a node's state index is 0 and it shows no state icon.
    EXPECT_EQ(style->data(0, StateIndexRole).toInt(), 0);
    EXPECT_TRUE(style->icon(0).isNull());
    const TIDHolder* holder = form.HolderOf(style);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->ID.Bytes(), "STYLE0000002");
    EXPECT_EQ(holder->Kind, TIDHolderKind::idStyle);
    // Every node carries a holder, maps included, each with its own kind.
    EXPECT_EQ(form.HolderOf(FindNode(*form.Tree(), "Карта 2"))->Kind, TIDHolderKind::idMap);
}

TEST_F(ProjectTreeFormTest, FilterOnEnterMatchesTrimmedNamesInAnyCaseAndExpands)
{
    TProjectTreeForm form;
    Fill(form);
    form.show();
    // The text is trimmed and compared without regard to case. The style "  Дороги " matches but
    // "Пути" does not, and the matching branch is shown expanded.
    form.FilterEdit()->setText(QString::fromUtf8("  ДОР "));
    PressEnter(form.FilterEdit());
    EXPECT_EQ(Dump(*form.Tree()), QStringList({"Карта 1+", "  Дорожный слой+", "      Дороги "}));
    EXPECT_TRUE(form.isVisible()) << "Enter in the filter must not press the default button";
    EXPECT_FALSE(form.MultiSelect());
}

TEST_F(ProjectTreeFormTest, BlankFilterDoesNotRebuildOnEnter)
{
    TProjectTreeForm form;
    Fill(form);
    form.show();
    // A filter of spaces only leaves the tree as it was: GetMaps is not called again and both maps
    // remain.
    const int calls = Fixture.Host->GetMapsCalls;
    form.FilterEdit()->setText("   ");
    PressEnter(form.FilterEdit());
    EXPECT_EQ(Fixture.Host->GetMapsCalls, calls);
    EXPECT_EQ(form.Tree()->topLevelItemCount(), 2);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ProjectTreeFormTest, ResetEmptiesTheFilterAndShowsTheWholeTreeCollapsed)
{
    TProjectTreeForm form;
    Fill(form);
    form.FilterEdit()->setText(QString::fromUtf8("реки"));
    PressEnter(form.FilterEdit());
    ASSERT_EQ(Dump(*form.Tree()), QStringList({"Карта 2+", "  Гидрография+", "    Реки"}));
    // Reset clears the text and rebuilds the full tree with nothing expanded.
    QTest::mouseClick(form.ResetButton(), Qt::LeftButton);
    EXPECT_TRUE(form.FilterEdit()->text().isEmpty());
    EXPECT_EQ(Dump(*form.Tree()), QStringList({"Карта 1", "  Дорожный слой", "      Дороги ", "    Пути",
                                               "Карта 2", "  Гидрография", "    Реки"}));
}

TEST_F(ProjectTreeFormTest, SelectIDRevealsTheNodeAndEnablesOk)
{
    TProjectTreeForm form;
    Fill(form);
    // OK is disabled first so that the test sees SelectID enable it again.
    form.OkBtn()->setEnabled(false);
    form.SelectID(TZ7ID("STYLE0000003"));
    // mid(4) skips the four lines of Карта 1; the selected style's branch is expanded.
    EXPECT_EQ(Dump(*form.Tree()).mid(4), QStringList({"Карта 2+", "  Гидрография+", "    >Реки"}));
    EXPECT_TRUE(form.OkBtn()->isEnabled());
    EXPECT_EQ(form.GetSelectedID().Bytes(), "STYLE0000003");
}

TEST_F(ProjectTreeFormTest, EmptyOrUnknownIDSelectsNothingAndLeavesOkEnabled)
{
    // An empty ID and an ID that is not in the tree both leave no selection and an empty selected
    // ID, and OK stays enabled.
    for (const char* id : {"", "STYLE0000077"})
    {
        TProjectTreeForm form;
        Fill(form);
        form.SelectID(TZ7ID(id));
        EXPECT_TRUE(form.Tree()->selectedItems().isEmpty()) << id;
        EXPECT_TRUE(form.OkBtn()->isEnabled()) << id;
        EXPECT_EQ(form.GetSelectedID().Length, 0) << id;
    }
}

TEST_F(ProjectTreeFormTest, OnlyANodeOfTheRequestedKindCanBeConfirmed)
{
    TProjectTreeForm form;
    Fill(form);
    // A layer is not of the requested kind, so OK is disabled and no ID is given.
    form.Tree()->setCurrentItem(FindNode(*form.Tree(), "Гидрография"));
    EXPECT_FALSE(form.OkBtn()->isEnabled());
    EXPECT_EQ(form.GetSelectedID().Length, 0);
    form.Tree()->setCurrentItem(FindNode(*form.Tree(), "Реки"));
    EXPECT_TRUE(form.OkBtn()->isEnabled());
}

TEST_F(ProjectTreeFormTest, FilteredRebuildDropsTheSelection)
{
    TProjectTreeForm form;
    Fill(form);
    // The rebuild after Enter clears the earlier selection and disables OK until a style is chosen
    // again.
    form.SelectID(TZ7ID("STYLE0000002"));
    form.FilterEdit()->setText(QString::fromUtf8("пут"));
    PressEnter(form.FilterEdit());
    EXPECT_TRUE(form.Tree()->selectedItems().isEmpty());
    EXPECT_FALSE(form.OkBtn()->isEnabled());
    form.Tree()->setCurrentItem(FindNode(*form.Tree(), "Пути"));
    EXPECT_TRUE(form.OkBtn()->isEnabled());
}

TEST_F(ProjectTreeFormTest, DoubleClickOnAStyleConfirms)
{
    TProjectTreeForm form;
    Fill(form);
    form.show();
    QTreeWidgetItem* style = FindNode(*form.Tree(), "Пути");
    form.Tree()->expandAll();
    form.Tree()->setCurrentItem(style);
    // The double-click signal is emitted directly, and the dialog accepts and closes.
    emit form.Tree()->itemDoubleClicked(style, 0);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ProjectTreeFormTest, PickProjectIDReportsOnlyAChangedPick)
{
    struct TCase
    {
        const char* Name;
        const char* Before;
        const char* Pick; // node text to select before OK; null: confirm as opened; "-": cancel
        bool Result;
        const char* After;
    };
    // PickProjectID returns true only when the ID it leaves differs from the one passed in.
    // Picking the same style or cancelling returns false, and confirming with nothing selected
    // turns an unknown ID into an empty one and returns true.
    const TCase cases[] = {
        {"new style", "", "Реки", true, "STYLE0000003"},
        {"same style", "STYLE0000003", "Реки", false, "STYLE0000003"},
        {"other style", "STYLE0000003", "Пути", true, "STYLE0000002"},
        {"cancel", "STYLE0000003", "-", false, "STYLE0000003"},
        {"unknown id confirmed empty", "STYLE0000077", nullptr, true, ""},
        {"empty confirmed empty", "", nullptr, false, ""},
    };
    for (const TCase& c : cases)
    {
        // The callback captures a std::string copy because the case's pointer may be null.
        const std::string pick = c.Pick ? c.Pick : "";
        auto watch1 = WhenModal(
            [pick](QWidget* aModal)
            {
                auto* tree = aModal->findChild<QTreeWidget*>("ProjectTree");
                // "-" presses Cancel; an empty pick presses OK with whatever node was preselected
                // from Before.
                if (pick == "-")
                    return aModal->findChild<QPushButton*>("CancelButton")->click();
                if (!pick.empty())
                    tree->setCurrentItem(FindNode(*tree, QString::fromStdString(pick)));
                aModal->findChild<QPushButton*>("OkButton")->click();
            });
        TZ7ID id(c.Before);
        EXPECT_EQ(PickProjectID(Helper, Fixture.Addon, "Выберите стиль", id, TIDHolderKind::idStyle),
                  c.Result)
            << c.Name;
        EXPECT_EQ(id.Bytes(), c.After) << c.Name;
    }
}

TEST_F(ProjectTreeFormTest, PickerShowsTheCallersCaptionAndPreselection)
{
    QString caption;
    QString selected;
    auto watch2 = WhenModal(
        [&](QWidget* aModal)
        {
            // The dialog's title comes from the caption argument, and the node for the passed ID
            // is already selected when the dialog opens.
            caption = aModal->windowTitle();
            auto* tree = aModal->findChild<QTreeWidget*>("ProjectTree");
            // value(0) yields null when nothing is selected, so text is read only from a real
            // node.
            selected = tree->selectedItems().value(0) ? tree->selectedItems().value(0)->text(0) : QString();
            aModal->findChild<QPushButton*>("CancelButton")->click();
        });
    TZ7ID id("STYLE0000002");
    PickProjectID(Helper, Fixture.Addon, QString::fromUtf8("Выберите стиль"), id, TIDHolderKind::idStyle);
    EXPECT_EQ(caption, QString::fromUtf8("Выберите стиль"));
    EXPECT_EQ(selected, QString::fromUtf8("Пути"));
}

TEST_F(ProjectTreeFormTest, FailingServiceEndsTheFillWithTheHostsMessage)
{
    // The fake host's GetMaps fails with this message, which reaches the caller inside the thrown
    // exception, and the ID passed in stays unchanged.
    Fixture.Host->GetMapsError = "Проект закрыт";
    TZ7ID id("STYLE0000001");
    try
    {
        PickProjectID(Helper, Fixture.Addon, "x", id, TIDHolderKind::idStyle);
        FAIL() << "no error";
    }
    catch (const std::exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("Проект закрыт"), std::string::npos) << e.what();
    }
    EXPECT_EQ(id.Bytes(), "STYLE0000001");
}

TEST_F(ProjectTreeFormTest, FindItemSelectsTheNodePickedInTheSearchDialog)
{
    TProjectTreeForm form;
    Fill(form);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto watch3 = WhenModal(
        [](QWidget* aModal)
        {
            auto* search = qobject_cast<TSearchInTreeForm*>(aModal);
            ASSERT_NE(search, nullptr);
            // With the delay set to 0 the search filter applies at once, so OK sees the match for
            // "пут".
            search->SetFilterDelay(0);
            search->FilterEdit()->setText(QString::fromUtf8("пут"));
            search->OkButton()->click();
        });
    // Ctrl+F on the tree opens the search dialog, and the node picked there becomes the form's
    // selection and enables OK.
    QTest::keyClick(form.Tree(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(form.FindAction()->text(), QString::fromUtf8("Найти ..."));
    EXPECT_EQ(form.GetSelectedID().Bytes(), "STYLE0000002");
    EXPECT_TRUE(form.OkBtn()->isEnabled());
}

QPoint StateIconPoint(QTreeWidget& aTree, QTreeWidgetItem* aNode)
{
    // The test clicks the state icon six pixels in from the row's left edge, at mid height; a
    // click at the row's centre lands on the text instead.
    const QRect cell = aTree.visualItemRect(aNode);
    return QPoint(cell.left() + 6, cell.center().y());
}

TEST_F(ProjectTreeFormTest, CheckBoxModeShowsPreselectedItemsCheckedAndTogglesSubtrees)
{
    TIDHolderList selected;
    selected.Add(std::make_unique<TIDHolder>("STYLE0000003", TIDHolderKind::idStyle));
    selected.Add(std::make_unique<TIDHolder>("STYLE0000077", TIDHolderKind::idStyle));
    TProjectTreeForm form;
    Fill(form, &selected);
    form.show();
    form.Tree()->expandAll();
    EXPECT_TRUE(form.MultiSelect());
    QTreeWidget& tree = *form.Tree();
    // Preselected styles start at 2 and the others at 1, each with a state icon; the unknown
    // STYLE0000077 matches no node.
    EXPECT_EQ(FindNode(tree, "Реки")->data(0, StateIndexRole).toInt(), 2);
    EXPECT_EQ(FindNode(tree, "Пути")->data(0, StateIndexRole).toInt(), 1);
    EXPECT_FALSE(FindNode(tree, "Пути")->icon(0).isNull());

    // A click on the layer's check box checks it and its styles; a click on its text does not.
    QTreeWidgetItem* layer = FindNode(tree, "Дорожный слой");
    // A click at the row's centre leaves the layer at 1.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(layer).center());
    EXPECT_EQ(layer->data(0, StateIndexRole).toInt(), 1);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, StateIconPoint(tree, layer));
    EXPECT_EQ(FindNode(tree, "Пути")->data(0, StateIndexRole).toInt(), 2);
    // FindNode matches exactly, so the name is given with its own spaces.
    EXPECT_EQ(FindNode(tree, "  Дороги ")->data(0, StateIndexRole).toInt(), 2);

    // Indeterminate becomes checked; checked becomes unchecked.
    QTreeWidgetItem* rivers = FindNode(tree, "Реки");
    rivers->setData(0, StateIndexRole, 3);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, StateIconPoint(tree, rivers));
    EXPECT_EQ(rivers->data(0, StateIndexRole).toInt(), 2);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, StateIconPoint(tree, rivers));
    EXPECT_EQ(rivers->data(0, StateIndexRole).toInt(), 1);

    // Only checked styles are taken: the layer's own check does not count.
    EXPECT_TRUE(form.GetData(&selected));
    ASSERT_EQ(selected.Count(), 2);
    EXPECT_EQ(selected.Items(0).ID.Bytes(), "STYLE0000001");
    EXPECT_EQ(selected.Items(1).ID.Bytes(), "STYLE0000002");
    // A second call, with the list already holding those IDs, returns false, and so does a null
    // list.
    EXPECT_FALSE(form.GetData(&selected));
    EXPECT_FALSE(form.GetData(nullptr));
}

TEST_F(ProjectTreeFormTest, CheckBoxModeConfirmsAnySelectedKind)
{
    TIDHolderList selected;
    TProjectTreeForm form;
    Fill(form, &selected);
    // In check-box mode the current node may be of any kind, so a map's ID is given and OK is
    // enabled.
    form.Tree()->setCurrentItem(FindNode(*form.Tree(), "Карта 2"));
    EXPECT_EQ(form.GetSelectedID().Bytes(), "MAP000000002");
    EXPECT_TRUE(form.OkBtn()->isEnabled());
}

} // namespace
} // namespace orbis::test
