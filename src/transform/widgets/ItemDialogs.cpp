/*
 * Runs the item dialogs modally. The three point dialogs share one helper that loads both edits,
 * executes the form and reads the numbers back only on acceptance. The rotation dialog is first
 * centred over its owner.
 */
#include "transform/widgets/ItemDialogs.h"

#include "transform/widgets/FloatEdit.h"
#include "transform/widgets/TrPointForm.h"
#include "transform/widgets/TrRotationForm.h"

namespace orbis
{

namespace
{

bool ExecutePointDialog(TTrPointForm& aForm, double& aX, double& aY)
{
    aForm.XEdit()->SetValue(aX);
    aForm.YEdit()->SetValue(aY);
    if (aForm.exec() != QDialog::Accepted)
        return false;
    // Both are read before either is handed back.
    const double x = aForm.XEdit()->GetValue();
    const double y = aForm.YEdit()->GetValue();
    aX = x;
    aY = y;
    return true;
}

} // namespace

bool ExecuteTranslationDialog(QWidget* anOwner, double& aX, double& aY)
{
    TTrTranslationForm form(anOwner);
    return ExecutePointDialog(form, aX, aY);
}

bool ExecuteScalingDialog(QWidget* anOwner, double& aX, double& aY)
{
    TTrScalingForm form(anOwner);
    return ExecutePointDialog(form, aX, aY);
}

bool ExecuteShearDialog(QWidget* anOwner, double& aX, double& aY)
{
    TTrShearForm form(anOwner);
    return ExecutePointDialog(form, aX, aY);
}

bool ExecuteRotationDialog(QWidget* anOwner, double& anAngle)
{
    TTrRotationForm form(anOwner);
    if (anOwner)
    {
        const QPoint origin = anOwner->mapToGlobal(QPoint(0, 0));
        // The dialog is centred over the owner's client area in global coordinates: an owner at x
        // 100 with width 400 and a form 358 wide gives x 121.
        form.move(origin.x() + (anOwner->width() - form.width()) / 2,
                  origin.y() + (anOwner->height() - form.height()) / 2);
    }
    form.SetAngle(anAngle);
    if (form.exec() != QDialog::Accepted)
        return false;
    anAngle = form.Angle();
    return true;
}

} // namespace orbis
