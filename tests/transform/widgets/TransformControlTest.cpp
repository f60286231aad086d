/*
 * Drives TTransformControl, a list of translation, rotation, scaling and shear items, as a user
 * would. Its buttons, menu action and shortcuts open modal dialogs, which WhenModal answers from a
 * timer armed before the triggering call, since that call blocks in the dialog's own event loop.
 * The fixture shows the control and runs each test once per decimal separator, checking rows,
 * selection, the Changing and Changed signals and the resulting transform. Further tests cover the
 * clipboard block, a length prefix followed by the chain's stream text, and loading and saving the
 * stream.
 */
#include "transform/widgets/TransformControl.h"

#include "ModalDriver.h"
#include "base/NumberFormat.h"
#include "transform/TransformItems.h"
#include "transform/widgets/AngleEdit.h"
#include "transform/widgets/FloatEdit.h"
#include "transform/widgets/TrPointForm.h"
#include "transform/widgets/TrRotationForm.h"
#include "transform/widgets/TransformClipboard.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <numbers>
#include <sstream>

namespace orbis
{
namespace
{

using test::WhenModal;

/// aText with the user's decimal separator between digits.
QString Localized(const char* aText)
{
    // Only a '.' between two digits is replaced, so "Увел./Сжатие" keeps its dot while "10.00"
    // becomes "10,00" under ','.
    return QString::fromUtf8(aText).replace(QRegularExpression(QStringLiteral("(\\d)\\.(\\d)")),
                                            QStringLiteral("\\1%1\\2").arg(QLatin1Char(DecimalSeparator())));
}

void TypeText(QWidget* aWidget, const QString& aText)
{
    // Key_unknown with the character as text delivers characters that have no key code, such as
    // '°', to the editor.
    for (const QChar ch : aText)
        QTest::sendKeyEvent(QTest::Click, aWidget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

QStringList Rows(const TTransformControl& aControl)
{
    QStringList rows;
    for (int i = 0; i < aControl.List()->topLevelItemCount(); ++i)
        rows << aControl.List()->topLevelItem(i)->text(0);
    return rows;
}

/// Activates the control's window and gives the list the keyboard focus, as after a click.
void FocusList(TTransformControl& aControl)
{
    // Shortcut tests need the window active and the list focused before keys are sent.
    aControl.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&aControl));
    aControl.List()->setFocus();
}

/// Lets the deferred selection run.
void Settle()
{
    QCoreApplication::processEvents();
}

/// Answers the next two-number dialog with the typed texts and the given button.
void AnswerPointDialog(QObject* aScope, const char* anX, const char* aY, bool anOk = true)
{
    // Arms the watcher before the caller opens the dialog; selecting all first makes the typed
    // numbers replace the dialog's defaults.
    WhenModal<TTrPointForm>(aScope,
                            [=](TTrPointForm& aForm)
                            {
                                aForm.XEdit()->selectAll();
                                QTest::keyClicks(aForm.XEdit(), QString::fromLatin1(anX));
                                aForm.YEdit()->selectAll();
                                QTest::keyClicks(aForm.YEdit(), QString::fromLatin1(aY));
                                (anOk ? aForm.OkButton() : aForm.CancelButton())->click();
                            });
}

void AnswerMessageBox(QObject* aScope, QMessageBox::StandardButton anAnswer, QString* aText = nullptr,
                      QMessageBox::StandardButton* aDefault = nullptr)
{
    // Title and text are joined as "title|text" so one string checks both.
    WhenModal<QMessageBox>(aScope,
                           [=](QMessageBox& aBox)
                           {
                               if (aText)
                                   *aText = aBox.windowTitle() + QLatin1Char('|') + aBox.text();
                               if (aDefault)
                                   *aDefault = aBox.standardButton(aBox.defaultButton());
                               aBox.button(anAnswer)->click();
                           });
}

/// A chain of translation (10, 20), rotation pi/2 and scaling (2, 3), set without dialogs.
void FillThree(TTransformControl& aControl)
{
    TTransformData chain;
    chain.Add(std::make_unique<TTransformTranslationItem>(10, 20));
    chain.Add(std::make_unique<TTransformRotationItem>(std::numbers::pi / 2));
    chain.Add(std::make_unique<TTransformScalingItem>(2, 3));
    aControl.SetData(chain);
}

class TransformControlTest : public ::testing::TestWithParam<char>
{
protected:
    void SetUp() override
    {
        SetDecimalSeparator(GetParam());
        Control = std::make_unique<TTransformControl>();
        Control->show();
    }
    void TearDown() override
    {
        // Destroyed before the separator is reset, so the control never outlives the separator it
        // was built with.
        Control.reset();
        ResetDecimalSeparator();
    }
    std::unique_ptr<TTransformControl> Control;
};

TEST_P(TransformControlTest, AddsItemsThroughTheirDialogsAndSelectsTheNewRow)
{
    QSignalSpy changing(Control.get(), &TTransformControl::Changing);
    QSignalSpy changed(Control.get(), &TTransformControl::Changed);
    // Each add fires Changing, then opens its dialog; after OK the item is added, Changed fires
    // and the new row is selected.
    AnswerPointDialog(Control.get(), "10", "20");
    Control->AddTranslationButton()->click();
    Settle();
    EXPECT_EQ(Rows(*Control), QStringList(Localized("Смещение: по X = 10.00; по Y = 20.00")));
    EXPECT_EQ(Control->SelectedIndex(), 0);

    WhenModal<TTrRotationForm>(Control.get(),
                               [](TTrRotationForm& aForm)
                               {
                                   EXPECT_EQ(aForm.AngleEdit()->ViewType(), TAngleViewType::avtDegree);
                                   aForm.AngleEdit()->DegreeEditor()->clear();
                                   aForm.AngleEdit()->DegreeEditor()->setCursorPosition(0);
                                   // Cleared and typed from position 0 so the degree editor holds
                                   // exactly "+090°".
                                   TypeText(aForm.AngleEdit()->DegreeEditor(), QString::fromUtf8("+090°"));
                                   aForm.OkButton()->click();
                               });
    Control->AddRotationButton()->click();
    Settle();
    EXPECT_EQ(Rows(*Control), QStringList({Localized("Смещение: по X = 10.00; по Y = 20.00"),
                                           QString::fromUtf8("Поворот: Угол = 90°")}));
    EXPECT_EQ(Control->SelectedIndex(), 1);
    EXPECT_EQ(changing.count(), 2);
    EXPECT_EQ(changed.count(), 2);

    TCoordSpace space;
    Control->GetTransform(space);
    // Items apply in list order: (1, 0) moved by (10, 20) is (11, 20), and a quarter turn maps (x,
    // y) to (-y, x), giving (-20, 11).
    const TDPoint mapped = TransformPoint(space, TDPoint{1, 0});
    EXPECT_NEAR(mapped.X, -20, 1e-12);
    EXPECT_NEAR(mapped.Y, 11, 1e-12);
}

TEST_P(TransformControlTest, CancelledAddRaisesChangingButNotChanged)
{
    QSignalSpy changing(Control.get(), &TTransformControl::Changing);
    QSignalSpy changed(Control.get(), &TTransformControl::Changed);
    // Changing fires when the add begins, before the dialog is answered, so a cancel cannot take
    // it back.
    AnswerPointDialog(Control.get(), "5", "5", false);
    Control->AddScalingButton()->click();
    EXPECT_EQ(Control->Items().Count(), 0);
    EXPECT_EQ(changing.count(), 1);
    EXPECT_EQ(changed.count(), 0);
}

TEST_P(TransformControlTest, ScalingDialogStartsAtOneAndEditKeepsValuesOnABadNumber)
{
    WhenModal<TTrPointForm>(Control.get(),
                            [](TTrPointForm& aForm)
                            {
                                EXPECT_EQ(aForm.windowTitle(), QString::fromUtf8("Увел./Сжатие"));
                                // A new scaling item starts at 1 in the dialog, and OK with the
                                // defaults adds scaling (1, 1).
                                EXPECT_EQ(aForm.XEdit()->text(), QStringLiteral("1"));
                                aForm.OkButton()->click();
                            });
    Control->AddScalingButton()->click();
    ASSERT_EQ(Control->Items().Count(), 1);

    auto& scaling = dynamic_cast<TTransformScalingItem&>(Control->Items().GetItem(0));
    AnswerPointDialog(Control.get(), "3", "x");
    // X parses as 3 but Y does not, and X stays 1 after the throw, so neither value is stored
    // unless both parse.
    EXPECT_THROW(Control->EditItem(scaling), EConvertError);
    EXPECT_EQ(scaling.X(), 1.0);
    EXPECT_EQ(scaling.Y(), 1.0);
}

TEST_P(TransformControlTest, MovesRowsButNotPastTheEnds)
{
    FillThree(*Control);
    Control->List()->setCurrentItem(Control->List()->topLevelItem(0));
    QSignalSpy changing(Control.get(), &TTransformControl::Changing);
    // Up on the first row does nothing, not even Changing.
    Control->UpButton()->click();
    EXPECT_EQ(changing.count(), 0);

    // Down swaps rows 0 and 1, and the selection follows the moved item to row 1.
    Control->DownButton()->click();
    Settle();
    EXPECT_EQ(Rows(*Control).at(1), Localized("Смещение: по X = 10.00; по Y = 20.00"));
    EXPECT_EQ(Control->SelectedIndex(), 1);

    Control->List()->setCurrentItem(Control->List()->topLevelItem(2));
    // Down on the last row changes nothing, so Changing still counts only the earlier move.
    Control->DownButton()->click();
    Settle();
    EXPECT_EQ(Rows(*Control).at(2), Localized("Увел./Сжатие: по X = 2.00; по Y = 3.00"));
    EXPECT_EQ(changing.count(), 1);
}

TEST_P(TransformControlTest, DeleteAsksOnlyFromTheMenu)
{
    FillThree(*Control);
    Control->List()->setCurrentItem(Control->List()->topLevelItem(2));

    QString question;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    AnswerMessageBox(Control.get(), QMessageBox::No, &question, &defaultButton);
    // The menu action asks first, with No as the default button; answering No keeps all three
    // items.
    Control->DeleteAction()->trigger();
    EXPECT_EQ(question, QString::fromUtf8("Предупреждение|Удалить элемент?"));
    EXPECT_EQ(defaultButton, QMessageBox::No);
    EXPECT_EQ(Control->Items().Count(), 3);

    AnswerMessageBox(Control.get(), QMessageBox::Yes);
    Control->DeleteAction()->trigger();
    Settle();
    EXPECT_EQ(Control->Items().Count(), 2);
    EXPECT_EQ(Control->SelectedIndex(), 1); // the new last row

    Control->DeleteButton()->click(); // no question
    Settle();
    // Deleting the only remaining row leaves no selection, reported as -1.
    Control->DeleteButton()->click();
    Settle();
    EXPECT_EQ(Control->Items().Count(), 0);
    EXPECT_EQ(Control->SelectedIndex(), -1);
}

TEST_P(TransformControlTest, ShortcutsActWhileTheListHasTheFocus)
{
    FillThree(*Control);
    FocusList(*Control);
    Control->List()->setCurrentItem(Control->List()->topLevelItem(0));

    // Ctrl+Down and Ctrl+Up move the current row and keep it selected.
    QTest::keyClick(Control->List(), Qt::Key_Down, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Control->SelectedIndex(), 1);
    EXPECT_EQ(Rows(*Control).at(1), Localized("Смещение: по X = 10.00; по Y = 20.00"));
    QTest::keyClick(Control->List(), Qt::Key_Up, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Control->SelectedIndex(), 0);

    AnswerPointDialog(Control.get(), "7", "8");
    // Return opens the current item's dialog; row 0 holds the translation again after the moves,
    // so it is edited to (7, 8).
    QTest::keyClick(Control->List(), Qt::Key_Return);
    FocusList(*Control); // a closed dialog leaves the activation to the window manager
    EXPECT_EQ(Rows(*Control).at(0), Localized("Смещение: по X = 7.00; по Y = 8.00"));

    AnswerMessageBox(Control.get(), QMessageBox::Yes);
    // Delete asks the same question as the menu action, here answered Yes.
    QTest::keyClick(Control->List(), Qt::Key_Delete);
    FocusList(*Control);
    EXPECT_EQ(Control->Items().Count(), 2);

    WhenModal<QMenu>(Control.get(),
                     [](QMenu& aMenu)
                     {
                         aMenu.setActiveAction(aMenu.actions().at(3)); // "Сдвиг"
                         QTest::keyClick(&aMenu, Qt::Key_Return);
                     });
    AnswerPointDialog(Control.get(), "0.5", "0");
    // Insert opens a popup menu of item kinds; the menu watcher and then the dialog watcher are
    // both armed before the key, and the new item goes to the end.
    QTest::keyClick(Control->List(), Qt::Key_Insert);
    Settle();
    FocusList(*Control);
    EXPECT_EQ(Rows(*Control).back(), Localized("Сдвиг: по X = 0.50; по Y = 0.00"));

    // Ctrl+C copies the whole chain: after Clear, Ctrl+P brings back all three items.
    QTest::keyClick(Control->List(), Qt::Key_C, Qt::ControlModifier);
    Control->Clear();
    QTest::keyClick(Control->List(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Control->Items().Count(), 3);
}

TEST_P(TransformControlTest, CopyThenPasteIntoAnotherControlReproducesTheChain)
{
    TTransformData chain;
    // Values needing 15 significant digits or an exponent test how numbers survive the text round
    // trip.
    chain.Add(std::make_unique<TTransformTranslationItem>(10.123456789012345, -2e-7));
    chain.Add(std::make_unique<TTransformRotationItem>(0.5));
    chain.Add(std::make_unique<TTransformScalingItem>(2, 3));
    chain.Add(std::make_unique<TTransformShearItem>(0.1, 0.2));
    Control->SetData(chain);
    Control->CopyToClipboard();
    // The plain-text form put on the clipboard is checked only by how it begins.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Rotate Angle=")));

    TTransformControl second;
    QSignalSpy changed(&second, &TTransformControl::Changed);
    // A paste of four items raises Changed once.
    second.PasteFromClipboard();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(second.Items().SaveToStreamText(), chain.SaveToStreamText());
    EXPECT_EQ(Rows(second), Rows(*Control));

    TTransformData copy;
    second.GetData(copy);
    // The stream keeps 15 significant digits, writes small numbers with an exponent and uses the
    // user's separator, so 10.123456789012345 becomes "10.1234567890123".
    EXPECT_EQ(QString::fromStdString(copy.SaveToStreamText()),
              Localized("<T(10.1234567890123 -2E-007)R(0.5)S(2 3)Shear(0.1 0.2)>"));
}

INSTANTIATE_TEST_SUITE_P(DecimalSeparators, TransformControlTest, ::testing::Values('.', ','));

TEST(TransformClipboardTest, EmptyChainCopiesItsStreamAndTheWordEmpty)
{
    TTransformControl control;
    control.CopyToClipboard();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(
        TransformDataClipboardFormat().contains(QString::fromLatin1(TransformDataClipboardFormatName)));
    // The block is a four-byte little-endian count, here 2, followed by that many bytes of stream
    // text, "<>" for an empty chain; the plain text says "Empty".
    EXPECT_EQ(mime->data(TransformDataClipboardFormat()), QByteArray("\x02\x00\x00\x00<>", 6));
    EXPECT_EQ(mime->text(), QStringLiteral("Empty"));
}

TEST(TransformClipboardTest, PasteRefusesAClipboardWithoutAWholeChain)
{
    TTransformControl control;
    FillThree(control);
    const std::string before = control.Items().SaveToStreamText();
    // Each block lacks a whole chain while the plain text holds a readable one, yet paste still
    // refuses: only the private format is read.
    const QByteArray blocks[] = {
        QByteArray(),                               // no private format at all
        QByteArray("\x01\x00", 2),                  // shorter than the prefix
        QByteArray("\x09\x00\x00\x00<T(1 2)>", 12), // prefix past the end
        QByteArray("\xFF\xFF\xFF\xFF<>", 6),        // negative prefix
    };
    for (const QByteArray& block : blocks)
    {
        // The clipboard takes ownership of the QMimeData, so a new one is made per case.
        auto* mime = new QMimeData();
        if (!block.isEmpty())
            mime->setData(TransformDataClipboardFormat(), block);
        mime->setText(QStringLiteral("Translate X=1 Y=2"));
        QGuiApplication::clipboard()->setMimeData(mime);
        try
        {
            control.PasteFromClipboard();
            ADD_FAILURE() << "expected an error for a block of " << block.size() << " bytes";
        }
        catch (const EError& e)
        {
            EXPECT_STREQ(e.what(),
                         "Ошибка вставки данных: буфер обмена не содержит данных в необходимом формате.");
        }
        // A refused paste leaves the existing items as they were.
        EXPECT_EQ(control.Items().SaveToStreamText(), before);
    }

    auto* broken = new QMimeData();
    // A well-formed block whose chain holds an unknown item "X(3)" also raises EError and changes
    // nothing, so the chain is parsed fully before the items are replaced.
    broken->setData(TransformDataClipboardFormat(), MakeTransformClipboardBlock("<T(1 2)X(3)>"));
    QGuiApplication::clipboard()->setMimeData(broken);
    EXPECT_THROW(control.PasteFromClipboard(), EError);
    EXPECT_EQ(control.Items().SaveToStreamText(), before);
}

TEST(TransformClipboardTest, ReadsTheBlockItWrites)
{
    EXPECT_EQ(ReadTransformClipboardBlock(MakeTransformClipboardBlock("<R(0.5)>")), "<R(0.5)>");
    // Bytes after the counted ones belong to the clipboard's allocation, not to the chain.
    EXPECT_EQ(ReadTransformClipboardBlock(QByteArray("\x02\x00\x00\x00<>garbage", 13)), "<>");
}

TEST(TransformControlStreamTest, LoadingRebuildsTheListWithoutChanged)
{
    TTransformControl control;
    QSignalSpy changed(&control, &TTransformControl::Changed);
    std::istringstream stream("<R(0)T(1 2)>");
    // Loading rebuilds the rows without firing Changed, and saving writes the same text back.
    control.LoadFromStream(stream);
    EXPECT_EQ(control.List()->topLevelItemCount(), 2);
    EXPECT_EQ(control.List()->topLevelItem(0)->text(0), QString::fromUtf8("Поворот: Угол = 0°"));
    EXPECT_EQ(changed.count(), 0);
    std::ostringstream saved;
    control.SaveToStream(saved);
    EXPECT_EQ(saved.str(), "<R(0)T(1 2)>");
}

TEST(TransformControlStreamTest, HugeRotationStillGetsARow)
{
    TTransformControl control;
    std::istringstream stream("<R(1E300)>");
    control.LoadFromStream(stream);
    ASSERT_EQ(control.List()->topLevelItemCount(), 1);
    // A rotation of 1E300 radians still gets a row, labelled with its stream text instead of a
    // degree value.
    EXPECT_EQ(control.List()->topLevelItem(0)->text(0), QStringLiteral("R(1E300)"));
}

} // namespace
} // namespace orbis
