/*
 * Holds one number as line-edit text. Each text change is parsed and checked by TestTextValue; a
 * valid text updates FValue, the last valid number, and UpdateErrorState shows the outcome through
 * the child indicator and/or the text colour. Text the edit writes itself goes through UpdateText
 * under a TFlagGuard on FPreventEvents, so TextChanged skips it and no Change is emitted. Error
 * messages are filled in from four templates each time they are asked for. Resize and change
 * events keep the indicator placed at the right end and in step with the enabled state.
 */
#include "transform/widgets/FloatEdit.h"

#include "base/NumberFormat.h"
#include "transform/widgets/Detail.h"
#include "transform/widgets/FloatEditIndicator.h"
#include "transform/widgets/WidgetMessages.h"

#include <QEvent>
#include <QStyle>

#include <cmath>
#include <limits>

namespace orbis
{

using detail::TFlagGuard;

namespace
{

/// Values this close count as equal in the bound checks, so a bound typed in full passes.
constexpr long double BoundTolerance = 1e-14L;

// Maps fetNotNumber..fetLargeMax to 0..3; for example, fetLessMin gives 3 - 1 = 2. Each caller
// filters out fetValidNumber first, since it would wrap below zero.
std::size_t TemplateIndex(TFloatErrorType aType)
{
    return static_cast<std::size_t>(aType) - static_cast<std::size_t>(TFloatErrorType::fetNotNumber);
}

} // namespace

TFloatEdit::TFloatEdit(QWidget* aParent) : QLineEdit(aParent)
{
    FErrorMessages = {QString::fromUtf8(widgetmessages::NotNumber), QString::fromUtf8(widgetmessages::Signed),
                      QString::fromUtf8(widgetmessages::LessMin),
                      QString::fromUtf8(widgetmessages::LargeMax)};
    // Captured before any error colouring, so UpdateErrorState and SetOptions can restore it.
    FDefaultFontColor = palette().color(QPalette::Text);
    FErrorIndicator = new TFloatEditIndicator(this);
    FErrorIndicator->hide();
    connect(this, &QLineEdit::textChanged, this, &TFloatEdit::TextChanged);
    {
        // The first text is written with TextChanged silenced. The indicator is then placed and
        // synced once.
        const TFlagGuard guard(FPreventEvents);
        UpdateText();
    }
    PositionIndicator();
    UpdateErrorState();
}

QString TFloatEdit::TrimmedText() const
{
    const QString source = text();
    qsizetype first = 0;
    qsizetype last = source.size();
    // Every code unit up to 32 (space and control characters) counts as blank, so an all-blank
    // text gives an empty string.
    while (first < last && source.at(first).unicode() <= 32)
        ++first;
    while (last > first && source.at(last - 1).unicode() <= 32)
        --last;
    return source.mid(first, last - first);
}

double TFloatEdit::RoundToPrecision(double x) const
{
    long double integral = 0.0L;
    // Only the fraction is scaled, so a large magnitude never overflows the multiplication. At
    // precision 2, 1.125 splits into 1 and 0.125, and 12.5 rounds to 12, giving 1.12. modf gives
    // both parts the sign of x, so -1.125 gives -1.12.
    const long double fraction = std::modf(static_cast<long double>(x), &integral);
    const long double scale = std::pow(10.0L, FPrecision);
    // nearbyint rounds in the current mode, which is to nearest with halves to even.
    return static_cast<double>(integral + std::nearbyint(fraction * scale) / scale);
}

TFloatErrorType TFloatEdit::TestTextValue() const
{
    double v = 0.0;
    if (!TryStrToFloatInvariant(TrimmedText().toStdString(), v))
        return TFloatErrorType::fetNotNumber;
    // The checks run in this order and the first failure is returned. A negative value that rounds
    // to zero, such as -0.001 at precision 2, passes even while IsSigned is off.
    if (!FSigned && std::fabs(RoundToPrecision(v)) > 1e-14 && v < 0)
        return TFloatErrorType::fetSigned;
    const long double value = v;
    const long double minValue = FMinValue;
    const long double maxValue = FMaxValue;
    // NaN fails every enabled bound check through the explicit isNan terms, since comparisons
    // alone would let it pass.
    const bool isNan = std::isnan(v);
    // A value within BoundTolerance of the bound passes here even when it is just beyond it.
    if (FOptions.testFlag(TFloatEditorOption::feoCheckMinValue) &&
        (isNan || (!(std::fabs(value - minValue) <= BoundTolerance) && value < minValue)))
        return TFloatErrorType::fetLessMin;
    if (FOptions.testFlag(TFloatEditorOption::feoCheckMaxValue) &&
        (isNan || (!(std::fabs(value - maxValue) <= BoundTolerance) && value > maxValue)))
        return TFloatErrorType::fetLargeMax;
    // Strict bounds exclude the bound itself: the value must lie more than BoundTolerance inside,
    // so typing exactly the minimum fails.
    if (FOptions.testFlag(TFloatEditorOption::feoStrictCheckMinValue) &&
        (isNan || value < minValue + BoundTolerance))
        return TFloatErrorType::fetLessMin;
    if (FOptions.testFlag(TFloatEditorOption::feoStrictCheckMaxValue) &&
        (isNan || value > maxValue - BoundTolerance))
        return TFloatErrorType::fetLargeMax;
    return TFloatErrorType::fetValidNumber;
}

QString TFloatEdit::GetErrorText() const
{
    const TFloatErrorType outcome = TestTextValue();
    if (outcome == TFloatErrorType::fetValidNumber)
        return QString();
    // Placeholders match in any letter case. %VALUE% shows FValue, the last valid number, while
    // the bounds use general format with '.' as separator.
    QString result = FErrorMessages[TemplateIndex(outcome)];
    result.replace(QStringLiteral("%TEXTVALUE%"), TrimmedText(), Qt::CaseInsensitive);
    result.replace(QStringLiteral("%VALUE%"), FormatValue(FValue), Qt::CaseInsensitive);
    result.replace(QStringLiteral("%MINVALUE%"), QString::fromStdString(FormatGeneral(FMinValue, '.')),
                   Qt::CaseInsensitive);
    result.replace(QStringLiteral("%MAXVALUE%"), QString::fromStdString(FormatGeneral(FMaxValue, '.')),
                   Qt::CaseInsensitive);
    return result;
}

void TFloatEdit::CheckValue() const
{
    if (!IsValidValue())
        throw EConvertError(GetErrorText().toStdString());
}

double TFloatEdit::GetValue() const
{
    // Any error the parser raises for a text that is not a number reaches the caller unchanged.
    return RoundToPrecision(StrToFloatInvariant(TrimmedText().toStdString()));
}

int TFloatEdit::AsInteger() const
{
    // Halves go to even, so 2.5 gives 2. The negated range test also rejects NaN.
    const double rounded = std::nearbyint(GetValue());
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
        throw EConvertError("'" + TrimmedText().toStdString() + "' is not a valid integer value");
    return static_cast<int>(rounded);
}

QString TFloatEdit::TrimTrailingZeros(const QString& aText)
{
    if (!aText.contains(QLatin1Char('.')) && !aText.contains(QLatin1Char(',')))
        return aText;
    qsizetype end = aText.size();
    while (end > 0 && aText.at(end - 1) == QLatin1Char('0'))
        --end;
    // "1.500" gives "1.5", "2.000" gives "2" and "1,50" gives "1,5". A text without a separator,
    // such as "100", was returned untouched above.
    if (end > 0 && (aText.at(end - 1) == QLatin1Char('.') || aText.at(end - 1) == QLatin1Char(',')))
        --end;
    return aText.left(end);
}

QString TFloatEdit::FormatValue(double x) const
{
    const double rounded = RoundToPrecision(x);
    if (!FTruncZeros)
        return QString::fromStdString(FormatFixed(rounded, FPrecision));
    // At least one decimal is written and then trimmed. At precision 14, 1.5 is written as
    // 1.50000000000000 and shown as 1.5.
    return TrimTrailingZeros(QString::fromStdString(FormatFixed(rounded, std::max(FPrecision, 1))));
}

void TFloatEdit::UpdateText()
{
    // setText emits textChanged, so callers that must not raise Change hold the FPreventEvents
    // guard around this call.
    setText(FormatValue(FValue));
}

void TFloatEdit::SetFontColor(const QColor& aColor)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Text, aColor);
    setPalette(colours);
}

void TFloatEdit::UpdateErrorState()
{
    const bool valid = IsValidValue();
    if (FOptions.testFlag(TFloatEditorOption::feoShowErrorIndicatorOnError))
    {
        // A disabled edit never shows the indicator, even for an invalid text. changeEvent calls
        // this again when the enabled state flips.
        const bool show = !valid && isEnabled();
        FErrorIndicator->setToolTip(GetErrorText());
        FErrorIndicator->setVisible(show);
        // Keeps the typed text clear of the sign.
        setTextMargins(0, 0, show ? FErrorIndicator->width() + 2 : 0, 0);
    }
    if (FOptions.testFlag(TFloatEditorOption::feoChangeTextColorOnError))
        SetFontColor(valid ? FDefaultFontColor : FErrorFontColor);
}

void TFloatEdit::PositionIndicator()
{
    const int h = height();
    const int w = width();
    const int b = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // With a height of 24 and a frame width of 1, side is 20, size is 18, left is w - 21 and top
    // is 2.
    const int side = h - 4 * b;
    const int size = std::max(side - 2, 1);
    // A square as tall as the frame allows, at the right end, measured from inside the frame.
    FErrorIndicator->setGeometry(w - h + 2 + b, h / 2 - side / 2, size, size);
}

void TFloatEdit::TextChanged()
{
    if (FPreventEvents)
        return;
    // FValue changes only for a valid text, so LastValue keeps the last valid number while an
    // invalid one is typed.
    if (IsValidValue())
        FValue = RoundToPrecision(StrToFloatInvariant(TrimmedText().toStdString()));
    UpdateErrorState();
    emit Change();
}

void TFloatEdit::SetValue(double x)
{
    const TFlagGuard guard(FPreventEvents);
    // At precision 2, with FValue 1.23 and a valid text, SetValue(1.234) changes nothing, because
    // 0.004 is within 0.005.
    if (IsValidValue() && std::fabs(x - FValue) <= std::pow(10.0, -FPrecision) / 2)
        return;
    FValue = RoundToPrecision(x);
    setModified(false);
    UpdateText();
    UpdateErrorState();
}

void TFloatEdit::UpdateTextIfNumber()
{
    // A text that does not parse is kept as typed. UpdateText runs here without the guard, so
    // TextChanged follows and Change is emitted. A numeric text that fails the sign or bound
    // checks is replaced by the last valid number.
    if (TestTextValue() != TFloatErrorType::fetNotNumber)
        UpdateText();
}

void TFloatEdit::SetPrecision(int aValue)
{
    aValue = std::clamp(aValue, 0, 18);
    if (aValue == FPrecision)
        return;
    FPrecision = aValue;
    UpdateTextIfNumber();
}

void TFloatEdit::SetTruncZeros(bool aValue)
{
    if (aValue == FTruncZeros)
        return;
    FTruncZeros = aValue;
    UpdateTextIfNumber();
}

void TFloatEdit::SetIsSigned(bool aValue)
{
    if (aValue == FSigned)
        return;
    FSigned = aValue;
    UpdateTextIfNumber();
}

void TFloatEdit::SetOptions(TFloatEditorOptions aValue)
{
    if (aValue == FOptions)
        return;
    FOptions = aValue;
    // UpdateErrorState leaves the indicator alone while its option is off, so it is hidden and the
    // text margin released here.
    if (!FOptions.testFlag(TFloatEditorOption::feoShowErrorIndicatorOnError))
    {
        FErrorIndicator->hide();
        setTextMargins(0, 0, 0, 0);
    }
    if (!FOptions.testFlag(TFloatEditorOption::feoChangeTextColorOnError) &&
        palette().color(QPalette::Text) == FErrorFontColor)
        SetFontColor(FDefaultFontColor);
    UpdateErrorState();
}

void TFloatEdit::SetMinValue(double aValue)
{
    FMinValue = aValue;
    UpdateErrorState();
}

void TFloatEdit::SetMaxValue(double aValue)
{
    FMaxValue = aValue;
    UpdateErrorState();
}

const QString& TFloatEdit::ErrorTemplate(TFloatErrorType aType) const
{
    static const QString none;
    return aType == TFloatErrorType::fetValidNumber ? none : FErrorMessages[TemplateIndex(aType)];
}

void TFloatEdit::SetErrorTemplate(TFloatErrorType aType, const QString& aTemplate)
{
    if (aType != TFloatErrorType::fetValidNumber)
        FErrorMessages[TemplateIndex(aType)] = aTemplate;
}

void TFloatEdit::focusOutEvent(QFocusEvent* anEvent)
{
    QLineEdit::focusOutEvent(anEvent);
    // On focus loss, a valid text is rewritten as FormatValue(FValue) without raising Change. An
    // invalid text stays for the user to correct.
    if (IsValidValue())
    {
        const TFlagGuard guard(FPreventEvents);
        UpdateText();
    }
}

void TFloatEdit::resizeEvent(QResizeEvent* anEvent)
{
    QLineEdit::resizeEvent(anEvent);
    // The indicator is re-placed for the new height, and the text margin is reapplied with its
    // width.
    PositionIndicator();
    UpdateErrorState();
}

void TFloatEdit::changeEvent(QEvent* anEvent)
{
    QLineEdit::changeEvent(anEvent);
    switch (anEvent->type())
    {
    case QEvent::EnabledChange:
        UpdateErrorState();
        break;
    case QEvent::FontChange:
    case QEvent::StyleChange:
        PositionIndicator();
        break;
    default:
        break;
    }
}

} // namespace orbis
