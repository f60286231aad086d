#pragma once

#include <QDialog>

class QPushButton;

namespace orbis
{

class TAngleEdit;

/// "Поворот": the angle of a rotation in an angle edit that stretches with the dialog. Reading
/// Angle raises the angle edit's errors for an invalid entry.
class TTrRotationForm : public QDialog
{
    Q_OBJECT

public:
    explicit TTrRotationForm(QWidget* aParent);

    /// Radians.
    double Angle() const;
    void SetAngle(double aValue);

    TAngleEdit* AngleEdit() const { return FAngleEdit; }
    QPushButton* OkButton() const { return FOkButton; }
    QPushButton* CancelButton() const { return FCancelButton; }

private:
    TAngleEdit* FAngleEdit;
    QPushButton* FOkButton;
    QPushButton* FCancelButton;
};

} // namespace orbis
