#pragma once

#include <QColor>
#include <QFlags>
#include <QLineEdit>
#include <QString>

#include <array>

namespace orbis
{

class TFloatEditIndicator;

/// The outcome of checking a number edit's text.
enum class TFloatErrorType
{
    fetValidNumber,
    fetNotNumber,
    fetSigned,
    fetLessMin,
    fetLargeMax
};

enum class TFloatEditorOption
{
    feoCheckMinValue = 0x01,
    feoCheckMaxValue = 0x02,
    feoStrictCheckMinValue = 0x04,
    feoStrictCheckMaxValue = 0x08,
    feoShowErrorIndicatorOnError = 0x10,
    feoChangeTextColorOnError = 0x20,
};
Q_DECLARE_FLAGS(TFloatEditorOptions, TFloatEditorOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFloatEditorOptions)

/// Templates of the four error outcomes, fetNotNumber to fetLargeMax.
using TFloatErrorMessages = std::array<QString, 4>;

/// A single-line edit for one number kept with Precision decimals. It accepts '.' and ',' as the
/// decimal separator whatever the locale and never refuses a keystroke: a text that is not a
/// number, negative while IsSigned is off, or outside the enabled bounds shows the error
/// indicator (tooltip: the error text) and/or the error colour, and Value keeps the last valid
/// number. GetValue raises EConvertError for a text that is not a number.
class TFloatEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TFloatEdit(QWidget* aParent = nullptr);

    TFloatErrorType TestTextValue() const;
    bool IsValidValue() const { return TestTextValue() == TFloatErrorType::fetValidNumber; }
    /// The message for the current text, empty when it is valid.
    QString GetErrorText() const;
    /// Raises EConvertError with GetErrorText when the text is not valid.
    void CheckValue() const;

    /// The number of the text rounded to Precision; no bound or sign checks.
    double GetValue() const;
    /// Shows x (rounded) without raising Change; a valid text within half a unit of the last
    /// decimal of x is left as it is.
    void SetValue(double x);
    double Value() const { return GetValue(); }
    /// The last valid number, rounded; kept while the text is not valid.
    double LastValue() const { return FValue; }
    /// GetValue rounded to an integer, halves to even.
    int AsInteger() const;

    int Precision() const { return FPrecision; }
    /// Clamped to 0..18.
    void SetPrecision(int aValue);
    bool TruncZeros() const { return FTruncZeros; }
    void SetTruncZeros(bool aValue);
    bool IsSigned() const { return FSigned; }
    void SetIsSigned(bool aValue);
    TFloatEditorOptions Options() const { return FOptions; }
    void SetOptions(TFloatEditorOptions aValue);
    double MinValue() const { return FMinValue; }
    void SetMinValue(double aValue);
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double aValue);
    QColor ErrorFontColor() const { return FErrorFontColor; }
    void SetErrorFontColor(const QColor& aValue) { FErrorFontColor = aValue; }

    const QString& ErrorTemplate(TFloatErrorType aType) const;
    void SetErrorTemplate(TFloatErrorType aType, const QString& aTemplate);
    void SetErrorTemplateNotNumber(const QString& aValue)
    {
        SetErrorTemplate(TFloatErrorType::fetNotNumber, aValue);
    }
    void SetErrorTemplateSigned(const QString& aValue)
    {
        SetErrorTemplate(TFloatErrorType::fetSigned, aValue);
    }
    void SetErrorTemplateLessMin(const QString& aValue)
    {
        SetErrorTemplate(TFloatErrorType::fetLessMin, aValue);
    }
    void SetErrorTemplateLargeMax(const QString& aValue)
    {
        SetErrorTemplate(TFloatErrorType::fetLargeMax, aValue);
    }

    /// x with its fraction rounded to Precision decimals, halves to even.
    double RoundToPrecision(double x) const;
    /// x rounded and written with Precision decimals and the user's decimal separator.
    QString FormatValue(double x) const;
    /// Removes trailing zeros after a separator, and the separator when it is then last.
    static QString TrimTrailingZeros(const QString& aText);

    /// The error sign (for tests and screenshots).
    TFloatEditIndicator* ErrorIndicator() const { return FErrorIndicator; }

signals:
    /// The text changed (typed or set), except while the edit rewrites its own text.
    void Change();

protected:
    void focusOutEvent(QFocusEvent* anEvent) override;
    void resizeEvent(QResizeEvent* anEvent) override;
    void changeEvent(QEvent* anEvent) override;

private:
    void TextChanged();
    void UpdateText();
    void UpdateErrorState();
    void PositionIndicator();
    void UpdateTextIfNumber();
    void SetFontColor(const QColor& aColor);
    QString TrimmedText() const;

    double FValue = 0.0;
    double FMinValue = 0.0;
    double FMaxValue = 0.0;
    TFloatEditorOptions FOptions = TFloatEditorOption::feoShowErrorIndicatorOnError;
    int FPrecision = 2;
    bool FTruncZeros = false;
    bool FSigned = true;
    bool FPreventEvents = false;
    QColor FDefaultFontColor;
    QColor FErrorFontColor = Qt::red;
    TFloatEditIndicator* FErrorIndicator;
    TFloatErrorMessages FErrorMessages;
};

} // namespace orbis
