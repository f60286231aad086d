/*
 * Drives TAngleEdit, a widget that holds one angle. The angle is shown in a masked
 * degrees-minutes-seconds editor, a decimal degrees editor or a radians editor, and a box chooses
 * which one is visible. Text is sent as key events so the masked editor's input rules run. The
 * suite runs once with '.' and once with ',' as the separator, and Localized adapts the expected
 * texts to match. The tests check that editing one view updates the others, that SetAsRadian fills
 * every view without emitting Change, and that a non-number disables the box and makes reading
 * raise. They also check how the width is shared between editors and box.
 */
#include "transform/widgets/AngleEdit.h"

#include "base/NumberFormat.h"
#include "transform/widgets/FloatEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <numbers>

namespace orbis
{
namespace
{

QString Localized(const char* aText)
{
    // Under ',' for example, "0.5" becomes "0,5".
    return QString::fromLatin1(aText).replace(QLatin1Char('.'), QLatin1Char(DecimalSeparator()));
}

/// Types text of any script: QTest::keyClicks knows only ASCII keys.
void TypeText(QWidget* aWidget, const QString& aText)
{
    for (const QChar ch : aText)
        QTest::sendKeyEvent(QTest::Click, aWidget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

/// Empties the masked degrees editor and types aText from its first position.
void TypeDegrees(TAngleEdit& anEdit, const char* aText)
{
    // Clearing the editor and moving the cursor to 0 makes typed text fill the mask from its
    // start. The mask supplies the remaining digits, so "180" reads as 180°.
    anEdit.DegreeEditor()->clear();
    anEdit.DegreeEditor()->setCursorPosition(0);
    TypeText(anEdit.DegreeEditor(), QString::fromUtf8(aText));
}

void SelectView(TAngleEdit& anEdit, TAngleViewType aView)
{
    // The view is found by its enum value stored as item data, not by the item's text.
    anEdit.ViewTypeBox()->setCurrentIndex(anEdit.ViewTypeBox()->findData(static_cast<int>(aView)));
}

class AngleEditTest : public ::testing::TestWithParam<char>
{
protected:
    void SetUp() override
    {
        SetDecimalSeparator(GetParam());
        // The edit is created after the separator is set, so its initial texts use that separator.
        Edit = std::make_unique<TAngleEdit>();
    }
    void TearDown() override { ResetDecimalSeparator(); }
    std::unique_ptr<TAngleEdit> Edit;
};

TEST_P(AngleEditTest, StartsInTheDegreesViewAtZero)
{
    EXPECT_EQ(Edit->ViewType(), TAngleViewType::avtDegree);
    EXPECT_EQ(Edit->ViewTypeBox()->currentText(), QString::fromUtf8("Градусы"));
    EXPECT_FALSE(Edit->DegreeEditor()->isHidden());
    EXPECT_TRUE(Edit->RadianEditor()->isHidden());
    EXPECT_TRUE(Edit->DegreeEditor()->displayText().startsWith(QString::fromUtf8("+000°")));
    EXPECT_EQ(Edit->AsRadian(), 0.0);
    EXPECT_EQ(Edit->DecimalDegreeEditor()->text(), Localized("0.00000000000000"));
    EXPECT_EQ(Edit->Precision(), 14);
    EXPECT_EQ(Edit->Distance(), 3);
}

TEST_P(AngleEditTest, TypedDegreesMinutesAndSecondsUpdateTheOtherViews)
{
    struct TCase
    {
        const char* Typed;
        double Degrees;
        const char* Decimal;
    };
    // 30 minutes is 0.5°, and 36 seconds is 0.01°, since 36 / 3600 = 0.01.
    const TCase cases[] = {{"45°30'", 45.5, "45.50000000000000"},
                           {"-010°30'", -10.5, "-10.50000000000000"},
                           {"+000°00'36\"", 0.01, "0.01000000000000"},
                           {"180", 180.0, "180.00000000000000"}};
    for (const TCase& c : cases)
    {
        QSignalSpy changes(Edit.get(), &TAngleEdit::Change);
        TypeDegrees(*Edit, c.Typed);
        EXPECT_NEAR(Edit->AsDegree(), c.Degrees, 1e-12) << c.Typed;
        EXPECT_EQ(Edit->DecimalDegreeEditor()->text(), Localized(c.Decimal)) << c.Typed;
        EXPECT_GT(changes.count(), 0) << c.Typed;
    }
    SelectView(*Edit, TAngleViewType::avtRadian);
    EXPECT_FALSE(Edit->RadianEditor()->isHidden());
    // The last case left 180°, which the radians view shows as pi to 14 decimals.
    EXPECT_EQ(Edit->RadianEditor()->text(), Localized("3.14159265358979"));
}

TEST_P(AngleEditTest, TypedDecimalDegreesUpdateTheDegreesText)
{
    QSignalSpy views(Edit.get(), &TAngleEdit::ViewChange);
    SelectView(*Edit, TAngleViewType::avtDecimalDegree);
    EXPECT_EQ(views.count(), 1);
    // ',' is accepted in the decimal editor under either separator, so "90,5" is 90°30'.
    Edit->DecimalDegreeEditor()->setText(QStringLiteral("90,5"));
    EXPECT_TRUE(Edit->DegreeEditor()->displayText().startsWith(QString::fromUtf8("+090°30'")));
    EXPECT_NEAR(Edit->AsRadian(), 90.5 * std::numbers::pi / 180, 1e-15);
}

TEST_P(AngleEditTest, WritingAnAngleShowsItEverywhereWithoutChange)
{
    QSignalSpy changes(Edit.get(), &TAngleEdit::Change);
    Edit->SetAsRadian(std::numbers::pi / 2);
    EXPECT_TRUE(Edit->DegreeEditor()->displayText().startsWith(QString::fromUtf8("+090°")));
    EXPECT_EQ(Edit->DecimalDegreeEditor()->text(), Localized("90.00000000000000"));
    EXPECT_EQ(Edit->RadianEditor()->text(), Localized("1.57079632679490"));

    Edit->SetAsRadian(-std::numbers::pi / 2);
    // The degrees view shows -pi/2 as +270°, so AsDegree returns 270 rather than -90.
    EXPECT_TRUE(Edit->DegreeEditor()->displayText().startsWith(QString::fromUtf8("+270°")));
    EXPECT_NEAR(Edit->AsDegree(), 270.0, 1e-12); // the degrees view reads what it shows
    EXPECT_EQ(changes.count(), 0);
}

TEST_P(AngleEditTest, NonNumberDisablesTheBoxAndReadingRaises)
{
    SelectView(*Edit, TAngleViewType::avtRadian);
    Edit->RadianEditor()->setText(QStringLiteral("abc"));
    // While the text is not a number, the box is disabled so the view cannot be switched.
    EXPECT_FALSE(Edit->IsValidValue());
    EXPECT_FALSE(Edit->ViewTypeBox()->isEnabled());
    try
    {
        Edit->AsRadian();
        FAIL() << "expected an error";
    }
    catch (const EConvertError& e)
    {
        EXPECT_STREQ(e.what(), "Введенное значение не является числом");
    }
    Edit->RadianEditor()->setText(QStringLiteral("1"));
    EXPECT_TRUE(Edit->ViewTypeBox()->isEnabled());
    EXPECT_EQ(Edit->AsRadian(), 1.0);

    Edit->RadianEditor()->setText(QStringLiteral("x"));
    Edit->SetAsRadian(0.5); // writing a value repairs the entry
    EXPECT_TRUE(Edit->ViewTypeBox()->isEnabled());
}

TEST_P(AngleEditTest, DisabledEditKeepsTheBoxDisabled)
{
    // The box follows the widget's enabled state both ways.
    Edit->setEnabled(false);
    EXPECT_FALSE(Edit->ViewTypeBox()->isEnabled());
    Edit->setEnabled(true);
    EXPECT_TRUE(Edit->ViewTypeBox()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(DecimalSeparators, AngleEditTest, ::testing::Values('.', ','));

TEST(AngleEditLayoutTest, EditorsShareTheWidthWithTheBox)
{
    TAngleEdit edit;
    edit.show();
    edit.resize(300, edit.height());
    const int boxWidth = edit.ViewTypeBox()->width();
    // The editor gets the width left after the box and a gap equal to Distance (3 by default), and
    // the box sits at the right edge. With the box hidden, the editor takes the full 300.
    EXPECT_EQ(edit.DegreeEditor()->width(), 300 - boxWidth - 3);
    EXPECT_EQ(edit.ViewTypeBox()->x(), 300 - boxWidth);
    edit.SetViewTypeBoxVisible(false);
    EXPECT_EQ(edit.RadianEditor()->width(), 300);
    // A negative Distance is refused with std::invalid_argument.
    EXPECT_THROW(edit.SetDistance(-1), std::invalid_argument);
}

} // namespace
} // namespace orbis
