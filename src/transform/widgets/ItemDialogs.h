#pragma once

class QWidget;

namespace orbis
{

// The modal dialogs of the chain's items. Each is created over anOwner, shown and destroyed; the
// result is true when it closed with "ОК", and only then are the values written back. Reading a
// field that holds no number raises EConvertError (or the angle edit's error), leaving the
// values as they were.

bool ExecuteTranslationDialog(QWidget* anOwner, double& aX, double& aY);
bool ExecuteScalingDialog(QWidget* anOwner, double& aX, double& aY);
bool ExecuteShearDialog(QWidget* anOwner, double& aX, double& aY);
/// The dialog opens centred over anOwner's client area. anAngle is in radians.
bool ExecuteRotationDialog(QWidget* anOwner, double& anAngle);

} // namespace orbis
