#pragma once

#include <QDialog>

class QPushButton;

namespace orbis
{

class TFloatEdit;

/// The dialog of an item with two numbers: labels "По Х:" and "По Y:" before the number edits
/// X and Y, "ОК" (default) and "Отмена". Invalid text is shown by the edits; reading it with
/// GetValue raises EConvertError.
class TTrPointForm : public QDialog
{
    Q_OBJECT

public:
    TTrPointForm(QWidget* aParent, const QString& aCaption);

    TFloatEdit* XEdit() const { return FX; }
    TFloatEdit* YEdit() const { return FY; }
    QPushButton* OkButton() const { return FOkButton; }
    QPushButton* CancelButton() const { return FCancelButton; }

private:
    TFloatEdit* FX;
    TFloatEdit* FY;
    QPushButton* FOkButton;
    QPushButton* FCancelButton;
};

/// "Смещение": the offsets of a translation.
class TTrTranslationForm : public TTrPointForm
{
    Q_OBJECT

public:
    explicit TTrTranslationForm(QWidget* aParent);
};

/// "Увел./Сжатие": the factors of a scaling.
class TTrScalingForm : public TTrPointForm
{
    Q_OBJECT

public:
    explicit TTrScalingForm(QWidget* aParent);
};

/// "Сдвиг": the factors of a shear.
class TTrShearForm : public TTrPointForm
{
    Q_OBJECT

public:
    explicit TTrShearForm(QWidget* aParent);
};

} // namespace orbis
