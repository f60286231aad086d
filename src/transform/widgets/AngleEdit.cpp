/*
 * Implements an angle edit that keeps three editors stacked in the same place: a masked
 * degrees-minutes-seconds line, a decimal-degree number editor and a radian number editor. Only
 * the one chosen in the box is shown. Typing in the shown editor runs EditorChanged, which reads
 * the angle in radians and writes it into the two hidden editors while FPreventEvents is set, so
 * those writes do not come back into it, and then emits Change. SetAsRadian writes all three under
 * the same flag. ArrangeEditors lays out the editors and the box again after each resize, font
 * change, visibility change or change of distance.
 */
#include "transform/widgets/AngleEdit.h"

#include "base/NumberFormat.h"
#include "transform/widgets/Detail.h"
#include "transform/widgets/FloatEdit.h"
#include "transform/widgets/WidgetMessages.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

#include <stdexcept>

namespace orbis
{

using detail::Pi;
using detail::TFlagGuard;

namespace
{

/// Degrees (one position for a sign or digit, three optional digits), minutes and seconds, with
/// their marks as fixed characters of the text. Empty positions are blanks, so that a typed 0 is
/// never mistaken for an empty position.
const char* const DegreeMask = "#999°99'99\"";

// Positions of the fields in the masked text.
constexpr int DegreesStart = 0, DegreesLength = 4;
// Minutes come after the degree mark at index 4 and seconds after the minute mark at index 7, as
// DegreeMask places them.
constexpr int MinutesStart = 5, MinutesLength = 2;
constexpr int SecondsStart = 8, SecondsLength = 2;

// The box width used when it has no entries; otherwise BoxTextMargin is added to the widest entry
// text.
constexpr int EmptyBoxWidth = 108;
constexpr int BoxTextMargin = 30;

/// A field of the masked text without its empty positions; "0" when nothing is left of it.
QString Field(const QString& aText, int aStart, int aLength)
{
    QString field = aText.mid(aStart, aLength);
    field.remove(QLatin1Char(' '));
    // A bare sign gets a 0 too, so StrToAngle still sees a number. Example: a degrees field "-5 "
    // gives "-5", and a blank seconds field gives "0".
    if (field.isEmpty() || field == QLatin1String("+") || field == QLatin1String("-"))
        field += QLatin1Char('0');
    return field;
}

double RadianToDegree(double aRadian)
{
    // 180.0L makes the product and the quotient long double, and the result is then narrowed back
    // to double.
    return static_cast<double>(aRadian * 180.0L / Pi);
}
double DegreeToRadian(double aDegree)
{
    return static_cast<double>(aDegree * Pi / 180.0L);
}

} // namespace

TCustomAngleEdit::TCustomAngleEdit(QWidget* aParent) : QWidget(aParent)
{
    // The guard lasts the whole constructor, so the text and value writes below neither reach
    // EditorChanged's work nor emit ViewChange.
    const TFlagGuard guard(FPreventEvents);
    FDegreeEditor = new QLineEdit(this);
    FDecimalDegreeEditor = new TFloatEdit(this);
    FRadianEditor = new TFloatEdit(this);
    FViewTypeBox = new QComboBox(this);
    FDegreeEditor->hide();
    FDecimalDegreeEditor->hide();
    FRadianEditor->hide();

    FDegreeEditor->setInputMask(QString::fromUtf8(DegreeMask));
    FViewTypeBox->setEditable(false);
    FViewTypeBox->addItem(QString::fromUtf8(widgetmessages::ViewDecimalDegree),
                          static_cast<int>(TAngleViewType::avtDecimalDegree));
    FViewTypeBox->addItem(QString::fromUtf8(widgetmessages::ViewRadian),
                          static_cast<int>(TAngleViewType::avtRadian));
    FViewTypeBox->addItem(QString::fromUtf8(widgetmessages::ViewDegree),
                          static_cast<int>(TAngleViewType::avtDegree));
    // Index 2 is the third entry added, the degrees-minutes-seconds view. Its signal is not
    // connected yet, which is why ViewTypeChanged is called by hand further down.
    FViewTypeBox->setCurrentIndex(2);

    connect(FDegreeEditor, &QLineEdit::textChanged, this, &TCustomAngleEdit::EditorChanged);
    connect(FDecimalDegreeEditor, &TFloatEdit::Change, this, &TCustomAngleEdit::EditorChanged);
    connect(FRadianEditor, &TFloatEdit::Change, this, &TCustomAngleEdit::EditorChanged);
    connect(FViewTypeBox, &QComboBox::currentIndexChanged, this, &TCustomAngleEdit::ViewTypeChanged);

    // Both number editors get the same precision; Precision reads it back from the radian editor
    // alone.
    SetPrecision(14);
    // All three editors start at zero, so a switch of view shows the same angle.
    if (!FValueInitialized)
    {
        ShowDegrees(0.0);
        FDecimalDegreeEditor->SetValue(0.0);
        FRadianEditor->SetValue(0.0);
        FValueInitialized = true;
    }
    ViewTypeChanged();
    // The widget starts at its preferred size, and then the children are laid out for that size.
    resize(sizeHint());
    ArrangeEditors();
}

TCustomAngleEdit::~TCustomAngleEdit() = default;

QSize TCustomAngleEdit::sizeHint() const
{
    const int boxHeight = FViewTypeBox->sizeHint().height();
    // The box adds its width plus FDistance only while it is shown; the height is always the box's
    // preferred height.
    const int boxWidth = ViewTypeBoxVisible() ? ViewTypeBoxWidth() + FDistance : 0;
    return QSize(FDegreeEditor->sizeHint().width() + boxWidth, boxHeight);
}

QSize TCustomAngleEdit::minimumSizeHint() const
{
    return QSize(0, FViewTypeBox->sizeHint().height());
}

QWidget* TCustomAngleEdit::VisibleEditor() const
{
    switch (ViewType())
    {
    case TAngleViewType::avtDecimalDegree:
        return FDecimalDegreeEditor;
    case TAngleViewType::avtRadian:
        return FRadianEditor;
    case TAngleViewType::avtDegree:
        break;
    }
    return FDegreeEditor;
}

TAngleViewType TCustomAngleEdit::ViewType() const
{
    const QVariant entry = FViewTypeBox->currentData();
    // With no current entry the data is invalid, and the view falls back to
    // degrees-minutes-seconds.
    return entry.isValid() ? static_cast<TAngleViewType>(entry.toInt()) : TAngleViewType::avtDegree;
}

void TCustomAngleEdit::SetViewType(TAngleViewType aValue)
{
    // A value without an entry gives -1 and is ignored. An actual change fires
    // currentIndexChanged, which runs ViewTypeChanged and can emit ViewChange.
    const int index = FViewTypeBox->findData(static_cast<int>(aValue));
    if (index >= 0)
        FViewTypeBox->setCurrentIndex(index);
}

bool TCustomAngleEdit::ViewTypeBoxVisible() const
{
    // isHidden reflects the box's own hide or show, so the answer is right even before the
    // container itself is shown, where isVisible would be false.
    return !FViewTypeBox->isHidden();
}

void TCustomAngleEdit::SetViewTypeBoxVisible(bool aValue)
{
    if (aValue == ViewTypeBoxVisible())
        return;
    FViewTypeBox->setVisible(aValue);
    ArrangeEditors();
}

int TCustomAngleEdit::Precision() const
{
    return FRadianEditor->Precision();
}

void TCustomAngleEdit::SetPrecision(int aValue)
{
    FDecimalDegreeEditor->SetPrecision(aValue);
    FRadianEditor->SetPrecision(aValue);
}

void TCustomAngleEdit::SetDistance(int aValue)
{
    if (aValue < 0)
        throw std::invalid_argument("TCustomAngleEdit::SetDistance: negative distance");
    if (aValue == FDistance)
        return;
    FDistance = aValue;
    ArrangeEditors();
}

void TCustomAngleEdit::SetAngleFormat(TAngleFormat aValue)
{
    if (aValue == FAngleFormat)
        return;
    // The degrees text is drawn again from the current angle in the new format; the guard keeps
    // that setText from running EditorChanged.
    const TFlagGuard guard(FPreventEvents);
    FAngleFormat = aValue;
    try
    {
        ShowDegrees(AsRadian());
    }
    catch (const std::exception&)
    {
        // An invalid entry has no angle to show again; the degrees text keeps the last one.
    }
}

QColor TCustomAngleEdit::EditorColor() const
{
    // SetEditorColor gives all four children the same Base colour, so the radian editor's colour
    // stands for all of them.
    return FRadianEditor->palette().color(QPalette::Base);
}

void TCustomAngleEdit::SetEditorColor(const QColor& aColor)
{
    for (QWidget* child : {static_cast<QWidget*>(FDegreeEditor), static_cast<QWidget*>(FDecimalDegreeEditor),
                           static_cast<QWidget*>(FRadianEditor), static_cast<QWidget*>(FViewTypeBox)})
    {
        QPalette colours = child->palette();
        colours.setColor(QPalette::Base, aColor);
        child->setPalette(colours);
    }
}

void TCustomAngleEdit::SetCursor(const QCursor& aCursor)
{
    setCursor(aCursor);
    for (QWidget* child : {static_cast<QWidget*>(FDegreeEditor), static_cast<QWidget*>(FDecimalDegreeEditor),
                           static_cast<QWidget*>(FRadianEditor), static_cast<QWidget*>(FViewTypeBox)})
        child->setCursor(aCursor);
}

QString TCustomAngleEdit::ErrorTemplate() const
{
    // Both number editors receive the same not-a-number template, so either one can report it; the
    // degrees editor takes none.
    return FDecimalDegreeEditor->ErrorTemplate(TFloatErrorType::fetNotNumber);
}

void TCustomAngleEdit::SetErrorTemplate(const QString& aValue)
{
    FDecimalDegreeEditor->SetErrorTemplateNotNumber(aValue);
    FRadianEditor->SetErrorTemplateNotNumber(aValue);
}

bool TCustomAngleEdit::ReadOnly() const
{
    return FDecimalDegreeEditor->isReadOnly();
}

void TCustomAngleEdit::SetReadOnly(bool aValue)
{
    // The box is not made read-only; it is enabled or disabled only by the validity rule.
    FDegreeEditor->setReadOnly(aValue);
    FDecimalDegreeEditor->setReadOnly(aValue);
    FRadianEditor->setReadOnly(aValue);
}

bool TCustomAngleEdit::IsValidValue() const
{
    switch (ViewType())
    {
    case TAngleViewType::avtDecimalDegree:
        return FDecimalDegreeEditor->IsValidValue();
    case TAngleViewType::avtRadian:
        return FRadianEditor->IsValidValue();
    case TAngleViewType::avtDegree:
        break;
    }
    return true;
}

QString TCustomAngleEdit::GetErrorText() const
{
    switch (ViewType())
    {
    case TAngleViewType::avtDecimalDegree:
        return FDecimalDegreeEditor->GetErrorText();
    case TAngleViewType::avtRadian:
        return FRadianEditor->GetErrorText();
    case TAngleViewType::avtDegree:
        break;
    }
    return QString();
}

double TCustomAngleEdit::ReadDegreeEditor() const
{
    // displayText keeps the mask's blanks. Example: fields "+45 ", "3 " and a blank seconds field
    // give +45°3'0" for StrToAngle.
    const QString text = FDegreeEditor->displayText();
    const QString angle = Field(text, DegreesStart, DegreesLength) + QString::fromUtf8("°") +
                          Field(text, MinutesStart, MinutesLength) + QLatin1Char('\'') +
                          Field(text, SecondsStart, SecondsLength) + QLatin1Char('"');
    return StrToAngle(angle.toStdString());
}

double TCustomAngleEdit::AsRadian() const
{
    // Invalid typing in the shown number editor raises EConvertError with that editor's error text
    // before any value is read.
    if (!IsValidValue())
        throw EConvertError(GetErrorText().toStdString());
    switch (ViewType())
    {
    case TAngleViewType::avtDecimalDegree:
        return DegreeToRadian(FDecimalDegreeEditor->GetValue());
    case TAngleViewType::avtRadian:
        return FRadianEditor->GetValue();
    case TAngleViewType::avtDegree:
        break;
    }
    // The degrees-minutes-seconds view is read from the masked text, and StrToAngle raises on a
    // text it cannot read.
    return ReadDegreeEditor();
}

void TCustomAngleEdit::ShowDegrees(double anAngle)
{
    try
    {
        // The notation leaves out zero minutes and seconds (+090°); the mask shows them as zeros.
        QString text = QString::fromStdString(AngleToStr(true, FAngleFormat, anAngle));
        if (!text.contains(QLatin1Char('\'')))
            text += QStringLiteral("00'");
        if (!text.contains(QLatin1Char('"')))
            text += QStringLiteral("00\"");
        FDegreeEditor->setText(text);
    }
    catch (const std::exception&)
    {
        // An angle too large to count in whole degrees has no degrees text; the last one stays.
    }
}

void TCustomAngleEdit::SetAsRadian(double x)
{
    FValueInitialized = true;
    {
        // Under the guard, none of the three writes (including setText's textChanged) gets past
        // EditorChanged's first check, so Change is not emitted.
        const TFlagGuard guard(FPreventEvents);
        FDecimalDegreeEditor->SetValue(RadianToDegree(x));
        ShowDegrees(x);
        FRadianEditor->SetValue(x);
    }
    // This runs after the guard, so a box that earlier invalid typing disabled is enabled again
    // for the now valid value.
    UpdateBoxEnabled();
}

double TCustomAngleEdit::AsDegree() const
{
    return RadianToDegree(AsRadian());
}

void TCustomAngleEdit::SetAsDegree(double aValue)
{
    SetAsRadian(DegreeToRadian(aValue));
}

void TCustomAngleEdit::UpdateBoxEnabled()
{
    // The box stays disabled while the shown editor holds an invalid entry, so the notation cannot
    // be switched away from it.
    FViewTypeBox->setEnabled(IsValidValue());
}

void TCustomAngleEdit::EditorChanged()
{
    // Writes made under the guard come back through the editors' signals and stop here.
    if (FPreventEvents)
        return;
    // The box state is updated before the validity check, so invalid typing disables the box at
    // once.
    UpdateBoxEnabled();
    if (!IsValidValue())
        return;
    double angle = 0.0;
    try
    {
        angle = AsRadian();
    }
    catch (const std::exception&)
    {
        return; // an unreadable degrees text changes nothing until it is corrected
    }
    {
        const TFlagGuard guard(FPreventEvents);
        // The shown editor is the source, and only the other two are written. Example: 90 typed as
        // decimal degrees puts about 1.5708 into the radian editor and the matching text into the
        // degrees editor.
        switch (ViewType())
        {
        case TAngleViewType::avtDegree:
            FDecimalDegreeEditor->SetValue(RadianToDegree(angle));
            FRadianEditor->SetValue(angle);
            break;
        case TAngleViewType::avtDecimalDegree:
            ShowDegrees(angle);
            FRadianEditor->SetValue(angle);
            break;
        case TAngleViewType::avtRadian:
            FDecimalDegreeEditor->SetValue(RadianToDegree(angle));
            ShowDegrees(angle);
            break;
        }
    }
    // Emitted only once the hidden editors agree with the typed value.
    emit Change();
}

void TCustomAngleEdit::ViewTypeChanged()
{
    // EditorChanged keeps the hidden editors updated from readable input, so a switch shows the
    // last readable angle without any conversion here.
    QWidget* visible = VisibleEditor();
    for (QWidget* editor : {static_cast<QWidget*>(FDegreeEditor), static_cast<QWidget*>(FDecimalDegreeEditor),
                            static_cast<QWidget*>(FRadianEditor)})
        editor->setVisible(editor == visible);
    if (!FPreventEvents)
        emit ViewChange();
}

int TCustomAngleEdit::ViewTypeBoxWidth() const
{
    if (FViewTypeBox->count() == 0)
        return EmptyBoxWidth;
    int widest = 0;
    // The width is measured in the box's own font, so a font change alters it; FontChanged then
    // calls ArrangeEditors.
    const QFontMetrics metrics = FViewTypeBox->fontMetrics();
    for (int i = 0; i < FViewTypeBox->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(FViewTypeBox->itemText(i)));
    return widest + BoxTextMargin;
}

void TCustomAngleEdit::ArrangeEditors()
{
    const int boxWidth = ViewTypeBoxWidth();
    const int boxHeight = FViewTypeBox->sizeHint().height();
    // The container's height is pinned to the box's preferred height, so a layout cannot stretch
    // it vertically.
    setFixedHeight(boxHeight);
    // Example: width 200, box width 100 and distance 3 give editors 97 wide and the box at x 100.
    // A hidden box leaves the full width to the editors, and the editor width never drops below 0.
    const int editorWidth = ViewTypeBoxVisible() ? std::max(width() - boxWidth - FDistance, 0) : width();
    // All three editors get the same rectangle, since only one of them is visible at a time.
    for (QWidget* editor : {static_cast<QWidget*>(FDegreeEditor), static_cast<QWidget*>(FDecimalDegreeEditor),
                            static_cast<QWidget*>(FRadianEditor)})
        editor->setGeometry(0, 0, editorWidth, boxHeight);
    FViewTypeBox->setGeometry(editorWidth + FDistance, 0, boxWidth, boxHeight);
}

void TCustomAngleEdit::FontChanged()
{
    // updateGeometry tells layouts that sizeHint, which depends on the font through the box width,
    // has changed.
    updateGeometry();
    ArrangeEditors();
}

void TCustomAngleEdit::resizeEvent(QResizeEvent* anEvent)
{
    QWidget::resizeEvent(anEvent);
    ArrangeEditors();
}

void TCustomAngleEdit::changeEvent(QEvent* anEvent)
{
    QWidget::changeEvent(anEvent);
    switch (anEvent->type())
    {
    case QEvent::FontChange:
        FontChanged();
        break;
    case QEvent::EnabledChange:
        // The validity rule is applied to the box again whenever the container's enabled state
        // changes.
        UpdateBoxEnabled();
        break;
    default:
        break;
    }
}

} // namespace orbis
