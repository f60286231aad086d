/*
 * Builds the two-number dialog shared by the translation, scaling and shear forms, which differ
 * only in caption. It holds two configured number edits with labels, plus OK and Cancel buttons,
 * in a three-column grid.
 */
#include "transform/widgets/TrPointForm.h"

#include "transform/widgets/FloatEdit.h"
#include "transform/widgets/WidgetMessages.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace orbis
{

namespace
{

// Each edit shows only the error indicator. No bounds are checked and the text colour never
// changes, whatever error colour is set. With precision 14 and zeros trimmed, 0.5 shows as 0.5.
TFloatEdit* MakeNumberEdit(QWidget* aParent, const char* aName)
{
    auto* edit = new TFloatEdit(aParent);
    edit->setObjectName(QString::fromLatin1(aName));
    edit->SetOptions(TFloatEditorOption::feoShowErrorIndicatorOnError);
    edit->SetTruncZeros(true);
    edit->SetPrecision(14);
    edit->SetErrorFontColor(Qt::red);
    edit->SetErrorTemplateNotNumber(QString::fromUtf8(widgetmessages::NotNumber));
    edit->SetErrorTemplateSigned(QString::fromUtf8(widgetmessages::Signed));
    edit->SetErrorTemplateLessMin(QString::fromUtf8(widgetmessages::LessMin));
    edit->SetErrorTemplateLargeMax(QString::fromUtf8(widgetmessages::LargeMax));
    return edit;
}

} // namespace

TTrPointForm::TTrPointForm(QWidget* aParent, const QString& aCaption) : QDialog(aParent)
{
    setWindowTitle(aCaption);
    FX = MakeNumberEdit(this, "X");
    FY = MakeNumberEdit(this, "Y");
    auto* labelX = new QLabel(QString::fromUtf8(widgetmessages::LabelX), this);
    auto* labelY = new QLabel(QString::fromUtf8(widgetmessages::LabelY), this);
    // A mnemonic in a label's text moves the focus to its edit.
    labelX->setBuddy(FX);
    labelY->setBuddy(FY);
    FOkButton = new QPushButton(QString::fromUtf8(widgetmessages::Ok), this);
    FCancelButton = new QPushButton(QString::fromUtf8(widgetmessages::Cancel), this);
    // Enter in an edit accepts the dialog through the default OK button.
    FOkButton->setDefault(true);
    connect(FOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(6);
    // Row 0 holds the X label, the X edit and OK; row 1 holds the Y label, the Y edit and Cancel.
    layout->addWidget(labelX, 0, 0);
    layout->addWidget(FX, 0, 1);
    layout->addWidget(FOkButton, 0, 2);
    layout->addWidget(labelY, 1, 0);
    layout->addWidget(FY, 1, 1);
    layout->addWidget(FCancelButton, 1, 2);
    // Only the edit column grows when the dialog is widened.
    layout->setColumnStretch(1, 1);
    resize(268, 71);
}

TTrTranslationForm::TTrTranslationForm(QWidget* aParent)
    : TTrPointForm(aParent, QString::fromUtf8(widgetmessages::TranslationDialog))
{
}

TTrScalingForm::TTrScalingForm(QWidget* aParent)
    : TTrPointForm(aParent, QString::fromUtf8(widgetmessages::ScalingDialog))
{
}

TTrShearForm::TTrShearForm(QWidget* aParent)
    : TTrPointForm(aParent, QString::fromUtf8(widgetmessages::ShearDialog))
{
}

} // namespace orbis
