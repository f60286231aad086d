/*
 * Builds the rotation dialog: an angle edit shown in degrees with its unit box visible, and OK and
 * Cancel buttons. Its Angle and SetAngle pass the value to and from the edit in radians.
 */
#include "transform/widgets/TrRotationForm.h"

#include "transform/widgets/AngleEdit.h"
#include "transform/widgets/WidgetMessages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orbis
{

TTrRotationForm::TTrRotationForm(QWidget* aParent) : QDialog(aParent)
{
    setWindowTitle(QString::fromUtf8(widgetmessages::RotationDialog));
    FAngleEdit = new TAngleEdit(this);
    FAngleEdit->setObjectName(QStringLiteral("AngleEdit"));
    FAngleEdit->SetViewType(TAngleViewType::avtDegree);
    FAngleEdit->SetViewTypeBoxVisible(true);
    FAngleEdit->SetPrecision(14);
    // Only the not-a-number template is set on the angle edit.
    FAngleEdit->SetErrorTemplate(QString::fromUtf8(widgetmessages::NotNumber));
    auto* label = new QLabel(QString::fromUtf8(widgetmessages::LabelAngle), this);
    FOkButton = new QPushButton(QString::fromUtf8(widgetmessages::Ok), this);
    FCancelButton = new QPushButton(QString::fromUtf8(widgetmessages::Cancel), this);
    // Enter accepts the dialog through OK.
    FOkButton->setDefault(true);
    connect(FOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout();
    // The stretch pushes both buttons to the right end of their row.
    buttons->addStretch(1);
    buttons->addWidget(FOkButton);
    buttons->addWidget(FCancelButton);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(6);
    layout->addWidget(label, 0, 0);
    layout->addWidget(FAngleEdit, 0, 1);
    // The button row spans both columns beneath the label and the edit.
    layout->addLayout(buttons, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    resize(358, 73);
}

double TTrRotationForm::Angle() const
{
    return FAngleEdit->AsRadian();
}

void TTrRotationForm::SetAngle(double aValue)
{
    FAngleEdit->SetAsRadian(aValue);
}

} // namespace orbis
