#pragma once

#include "transform/AngleNotation.h"

#include <QColor>
#include <QCursor>
#include <QWidget>

class QComboBox;
class QLineEdit;

namespace orbis
{

class TFloatEdit;

/// The notation an angle edit shows.
enum class TAngleViewType
{
    avtDegree,        ///< degrees, minutes and seconds
    avtDecimalDegree, ///< decimal degrees
    avtRadian         ///< radians
};

/// One angle in degrees-minutes-seconds, decimal degrees or radians, with a box that switches the
/// notation; the hidden editors follow the visible one. Invalid typing is shown by the visible
/// number editor and disables the box; reading AsRadian then raises EConvertError with that
/// editor's error text, and an unreadable degrees text raises EGeometryException
/// "Некорректное значение угла". Writing values never fails.
class TCustomAngleEdit : public QWidget
{
    Q_OBJECT

public:
    explicit TCustomAngleEdit(QWidget* aParent = nullptr);
    ~TCustomAngleEdit() override;

    double AsRadian() const;
    /// Shows x (radians) in all three notations without raising Change.
    void SetAsRadian(double x);
    double AsDegree() const;
    void SetAsDegree(double aValue);

    /// The notation of the box's selected entry.
    TAngleViewType ViewType() const;
    /// Selects the box entry of aValue, which shows its editor.
    void SetViewType(TAngleViewType aValue);
    bool ViewTypeBoxVisible() const;
    void SetViewTypeBoxVisible(bool aValue);
    int Precision() const;
    void SetPrecision(int aValue);
    /// Gap in pixels between the editor and the box; a negative value raises std::invalid_argument.
    int Distance() const { return FDistance; }
    void SetDistance(int aValue);
    TAngleFormat AngleFormat() const { return FAngleFormat; }
    void SetAngleFormat(TAngleFormat aValue);
    QColor EditorColor() const;
    void SetEditorColor(const QColor& aColor);
    /// Gives the container and its four children the same cursor.
    void SetCursor(const QCursor& aCursor);
    QString ErrorTemplate() const;
    void SetErrorTemplate(const QString& aValue);
    bool ReadOnly() const;
    void SetReadOnly(bool aValue);

    /// Always true in the degrees-minutes-seconds view, else the visible number editor's check.
    bool IsValidValue() const;
    /// Empty in the degrees-minutes-seconds view, else the visible number editor's error text.
    QString GetErrorText() const;

    QLineEdit* DegreeEditor() const { return FDegreeEditor; }
    TFloatEdit* DecimalDegreeEditor() const { return FDecimalDegreeEditor; }
    TFloatEdit* RadianEditor() const { return FRadianEditor; }
    QComboBox* ViewTypeBox() const { return FViewTypeBox; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    /// The angle changed by typing in the visible editor.
    void Change();
    /// The box switched to another notation.
    void ViewChange();

protected:
    void resizeEvent(QResizeEvent* anEvent) override;
    void changeEvent(QEvent* anEvent) override;

private:
    void EditorChanged();
    void ViewTypeChanged();
    void ArrangeEditors();
    void FontChanged();
    int ViewTypeBoxWidth() const;
    void UpdateBoxEnabled();
    double ReadDegreeEditor() const;
    void ShowDegrees(double anAngle);
    QWidget* VisibleEditor() const;

    QLineEdit* FDegreeEditor;
    TFloatEdit* FDecimalDegreeEditor;
    TFloatEdit* FRadianEditor;
    QComboBox* FViewTypeBox;
    TAngleFormat FAngleFormat = TAngleFormat::afDegree360;
    bool FValueInitialized = false;
    bool FPreventEvents = false;
    int FDistance = 3;
};

/// The angle edit as the dialogs place it.
class TAngleEdit : public TCustomAngleEdit
{
    Q_OBJECT

public:
    using TCustomAngleEdit::TCustomAngleEdit;
};

} // namespace orbis
