/*
 * Tests TFloatEdit, a line edit for a floating-point number, once with '.' and once with ',' as
 * the user's decimal separator. SetUp sets the separator before building the edit, and TearDown
 * restores it. Text arrives either through setText or as key clicks, and the tests check the
 * parsed value, validity, the text after focus loss and after SetValue, the sign and bound
 * messages, and the error indicator.
 */
#include "transform/widgets/FloatEdit.h"

#include "base/NumberFormat.h"
#include "transform/widgets/FloatEditIndicator.h"

#include <QFocusEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace orbis
{
namespace
{

/// Writes a number text with the user's decimal separator in place of '.'.
QString Localized(const char* aText)
{
    // Every '.' is swapped, so this suits only plain numbers: "0.12" becomes "0,12" when ',' is
    // the separator.
    return QString::fromLatin1(aText).replace(QLatin1Char('.'), QLatin1Char(DecimalSeparator()));
}

void LeaveEdit(TFloatEdit& anEdit)
{
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&anEdit, &focusOut);
}

void TypeText(TFloatEdit& anEdit, const QString& aText)
{
    // Selecting all first makes the typed keys replace the old text instead of being inserted into
    // it.
    anEdit.selectAll();
    QTest::keyClicks(&anEdit, aText);
}

class FloatEditTest : public ::testing::TestWithParam<char>
{
protected:
    void SetUp() override
    {
        SetDecimalSeparator(GetParam());
        Edit = std::make_unique<TFloatEdit>();
    }
    void TearDown() override { ResetDecimalSeparator(); }
    std::unique_ptr<TFloatEdit> Edit;
};

TEST_P(FloatEditTest, ReadsEitherSeparatorAndRoundsHalvesToEven)
{
    struct TCase
    {
        const char* Text;
        bool Valid;
        double Value;
    };
    // Both separators are read whatever the user's one is, and values keep two decimals with
    // halves rounded to even, so 0.125 gives 0.12 and 0.375 gives 0.38. Text with both separators,
    // such as "1.234,5", or with a space inside the digits is invalid.
    const TCase cases[] = {{"1,5", true, 1.5},    {"1.5", true, 1.5},      {"  7  ", true, 7.0},
                           {"1e3", true, 1000.0}, {"-2,25", true, -2.25},  {"0.125", true, 0.12},
                           {"0.375", true, 0.38}, {"1.234,5", false, 0.0}, {"1 000", false, 0.0},
                           {"abc", false, 0.0},   {"", false, 0.0}};
    for (const TCase& c : cases)
    {
        // Resetting per case keeps the expected value of an invalid case independent of the case
        // before it.
        Edit->SetValue(0.0);
        Edit->setText(QString::fromLatin1(c.Text));
        EXPECT_EQ(Edit->IsValidValue(), c.Valid) << c.Text;
        EXPECT_EQ(Edit->LastValue(), c.Value) << c.Text; // an invalid text keeps the last valid value, 0
    }
    for (const char* typed : {"1,5", "1.5"})
    {
        TypeText(*Edit, QString::fromLatin1(typed));
        EXPECT_EQ(Edit->LastValue(), 1.5) << typed;
    }
}

TEST_P(FloatEditTest, LeavingTheEditShowsTheRoundedText)
{
    TypeText(*Edit, QStringLiteral("0.125"));
    // On leaving, the text is rewritten from the rounded value: "0.125" shows as "0.12" in the
    // user's separator.
    LeaveEdit(*Edit);
    EXPECT_EQ(Edit->text(), Localized("0.12"));

    // With 14 decimals and trailing zeros trimmed, "2,50000" is shown as "2.5"; text that does not
    // parse is left as typed.
    Edit->SetPrecision(14);
    Edit->SetTruncZeros(true);
    TypeText(*Edit, QStringLiteral("2,50000"));
    LeaveEdit(*Edit);
    EXPECT_EQ(Edit->text(), Localized("2.5"));

    TypeText(*Edit, QStringLiteral("abc"));
    LeaveEdit(*Edit);
    EXPECT_EQ(Edit->text(), QStringLiteral("abc"));
}

TEST_P(FloatEditTest, FormatsWithPrecisionAndTruncZeros)
{
    EXPECT_EQ(Edit->text(), Localized("0.00")); // a new edit shows its value
    Edit->SetValue(1.0);
    EXPECT_EQ(Edit->text(), Localized("1.00"));
    // From here up to 14 decimals are kept and trailing zeros dropped, so 1e20 prints all 21
    // digits and -0.000001 is not cut to zero.
    Edit->SetPrecision(14);
    Edit->SetTruncZeros(true);
    struct TCase
    {
        double Value;
        const char* Text;
    };
    const TCase cases[] = {
        {1.0, "1"}, {2.5, "2.5"}, {10.0, "10"}, {-0.000001, "-0.000001"}, {1e20, "100000000000000000000"}};
    for (const TCase& c : cases)
    {
        Edit->SetValue(c.Value);
        EXPECT_EQ(Edit->text(), Localized(c.Text)) << c.Text;
    }
    // Only zeros after the separator go, with the separator itself once nothing follows it. This
    // holds under both parameters, so ',' is trimmed even when '.' is the user's separator.
    EXPECT_EQ(TFloatEdit::TrimTrailingZeros(QStringLiteral("100")), QStringLiteral("100"));
    EXPECT_EQ(TFloatEdit::TrimTrailingZeros(QStringLiteral("10,000")), QStringLiteral("10"));
}

TEST_P(FloatEditTest, SetValueWithinHalfAUnitKeepsTheTextAndNeverSignalsChange)
{
    QSignalSpy changes(Edit.get(), &TFloatEdit::Change);
    TypeText(*Edit, QStringLiteral("1,5"));
    const int typed = static_cast<int>(changes.count());
    EXPECT_EQ(typed, 3);

    // 1.504 rounds to 1.50, the value "1,5" already shows, so the typed text stays, comma
    // included; 1.51 differs and replaces it. Neither call marks the edit modified or fires
    // Change.
    Edit->SetValue(1.504);
    EXPECT_EQ(Edit->text(), QStringLiteral("1,5"));
    Edit->SetValue(1.51);
    EXPECT_EQ(Edit->text(), Localized("1.51"));
    EXPECT_FALSE(Edit->isModified());
    EXPECT_EQ(changes.count(), typed);
}

INSTANTIATE_TEST_SUITE_P(DecimalSeparators, FloatEditTest, ::testing::Values('.', ','));

TEST(FloatEditCheckTest, SignAndBoundRulesGiveTheirMessages)
{
    struct TCase
    {
        const char* Name;
        TFloatEditorOptions Options;
        bool Signed;
        const char* Text;
        const char* Error; // empty when valid
    };
    const TFloatEditorOptions minCheck = TFloatEditorOption::feoCheckMinValue;
    const TFloatEditorOptions maxCheck = TFloatEditorOption::feoCheckMaxValue;
    const TFloatEditorOptions strictMin = TFloatEditorOption::feoStrictCheckMinValue;
    const TFloatEditorOptions strictMax = TFloatEditorOption::feoStrictCheckMaxValue;
    // Values are rounded to two decimals before the sign check, so "-0.001" counts as zero while
    // "-0.01" is negative. The min check allows a tiny tolerance; the strict checks reject the
    // bound itself. Messages quote the text trimmed of spaces.
    const TCase cases[] = {
        {"rounds to zero", {}, false, "-0.001", ""},
        {"negative", {}, false, "-0.01", "Число должно быть больше или равно нулю"},
        {"negative allowed", {}, true, "-0.01", ""},
        {"at min", minCheck, true, "1", ""},
        {"within tolerance of min", minCheck, true, "0.999999999999999", ""},
        {"below min", minCheck, true, " 0,5 ", "Введенное число \"0,5\" меньше допустимого значения \"1\""},
        {"strict at min", strictMin, true, "1", "Введенное число \"1\" меньше допустимого значения \"1\""},
        {"strict above min", strictMin, true, "1.01", ""},
        {"at max", maxCheck, true, "2.5", ""},
        {"above max", maxCheck, true, "3", "Введенное число \"3\" больше допустимого значения \"2.5\""},
        {"strict at max", strictMax, true, "2.5",
         "Введенное число \"2.5\" больше допустимого значения \"2.5\""},
        {"not a number", minCheck | maxCheck, true, "x", "Введенное значение не является числом"},
    };
    for (const TCase& c : cases)
    {
        TFloatEdit edit;
        edit.SetMinValue(1.0);
        edit.SetMaxValue(2.5);
        edit.SetOptions(c.Options | TFloatEditorOption::feoShowErrorIndicatorOnError);
        edit.SetIsSigned(c.Signed);
        edit.setText(QString::fromUtf8(c.Text));
        EXPECT_EQ(edit.GetErrorText(), QString::fromUtf8(c.Error)) << c.Name;
        EXPECT_EQ(edit.IsValidValue(), *c.Error == '\0') << c.Name;
    }
}

TEST(FloatEditCheckTest, TemplatesReplacePlaceholdersInAnyCase)
{
    TFloatEdit edit;
    edit.SetOptions(TFloatEditorOption::feoCheckMaxValue);
    edit.SetMaxValue(1e20);
    edit.SetValue(4.0);
    // Placeholders match regardless of case: %textvalue% takes the typed text, %MaxValue% the
    // bound in exponent form, %Value% the last valid value at two decimals.
    edit.SetErrorTemplateLargeMax(QStringLiteral("%textvalue% > %MaxValue% (was %Value%)"));
    edit.setText(QStringLiteral("1e21"));
    // The separator changes after setText, yet "4,00" is expected, so the message is built with
    // the separator in force when GetErrorText runs.
    SetDecimalSeparator(',');
    EXPECT_EQ(edit.GetErrorText(), QStringLiteral("1e21 > 1E020 (was 4,00)"));
    ResetDecimalSeparator();
    try
    {
        edit.CheckValue();
        FAIL() << "expected an error";
    }
    catch (const EConvertError& e)
    {
        EXPECT_STREQ(e.what(), edit.GetErrorText().toUtf8().constData());
    }
}

TEST(FloatEditCheckTest, GetValueRaisesForANonNumberAndAsIntegerRoundsHalvesToEven)
{
    TFloatEdit edit;
    edit.setText(QStringLiteral("abc"));
    try
    {
        edit.GetValue();
        FAIL() << "expected an error";
    }
    catch (const EConvertError& e)
    {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
    edit.setText(QStringLiteral("2.5"));
    // AsInteger rounds halves to even: 2.5 gives 2, 3.5 gives 4.
    EXPECT_EQ(edit.AsInteger(), 2);
    edit.setText(QStringLiteral("3,5"));
    EXPECT_EQ(edit.AsInteger(), 4);
    // Bounds do not apply to GetValue.
    edit.SetOptions(TFloatEditorOption::feoCheckMaxValue);
    EXPECT_EQ(edit.GetValue(), 3.5);
}

TEST(FloatEditIndicatorTest, ShowsTheErrorOnlyWhileEnabledAndWanted)
{
    EXPECT_EQ(QPixmap(QStringLiteral(":/orbis/FLOATEDITERRORIMAGE")).size(), QSize(12, 12));

    TFloatEdit edit;
    edit.resize(120, 24);
    edit.show();
    TFloatEditIndicator* indicator = edit.ErrorIndicator();
    EXPECT_FALSE(indicator->isVisible());
    // Two dots make the text invalid, which shows the indicator, square and in the right half of
    // the edit, with the error message as its tooltip.
    edit.setText(QStringLiteral("1..2"));
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_EQ(indicator->toolTip(), QString::fromUtf8("Введенное значение не является числом"));
    EXPECT_GT(indicator->x(), edit.width() / 2);
    EXPECT_EQ(indicator->width(), indicator->height());

    edit.setEnabled(false);
    EXPECT_FALSE(indicator->isVisible());
    edit.setEnabled(true);
    EXPECT_TRUE(indicator->isVisible());

    // SetOptions replaces the options, so switching to the text-colour option drops the indicator
    // and paints the text red; valid text restores the colour, and switching back shows the
    // indicator without red text.
    edit.SetOptions(TFloatEditorOption::feoChangeTextColorOnError);
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::red));
    edit.setText(QStringLiteral("1"));
    EXPECT_NE(edit.palette().color(QPalette::Text), QColor(Qt::red));
    edit.setText(QStringLiteral("x"));
    edit.SetOptions(TFloatEditorOption::feoShowErrorIndicatorOnError);
    EXPECT_NE(edit.palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_TRUE(indicator->isVisible());
}

} // namespace
} // namespace orbis
