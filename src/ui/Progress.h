#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QString>

namespace orbis
{

/// Drives a progress bar (and optionally a label) from a count of work items. The bar is
/// repainted, and pending events are processed, only when its pixel position changes, so a long
/// loop on the UI thread stays responsive at a bounded cost. Without a bar or with a maximum of 0
/// or less, positions are only stored. The bar and label are not owned.
class TProgress : public QObject
{
    Q_OBJECT

public:
    explicit TProgress(QObject* anOwner = nullptr);

    QProgressBar* ProgressBar() const { return FProgress; }
    void SetProgressBar(QProgressBar* aBar);
    QLabel* ProgressLabel() const { return FLabel; }
    void SetProgressLabel(QLabel* aLabel);
    bool Visible() const { return FVisible; }
    void SetVisible(bool aValue);

    int Max() const { return FMax; }
    int Pos() const { return FPos; }
    void SetPos(int aValue);

    /// Begins a run of aMaxValue items on the bar's current width in pixels.
    void Start(const QString& aCaption, int aMaxValue);
    void Next() { SetPos(FPos + 1); }
    /// Empties the bar.
    void Finish();

    /// aValue * aNumerator / aDenominator with a 64-bit intermediate, rounded half away from zero;
    /// -1 when the denominator is 0 or the result does not fit 32 bits.
    static int MulDiv(int aValue, int aNumerator, int aDenominator);

private:
    void ApplyRange();

    QPointer<QLabel> FLabel;
    QPointer<QProgressBar> FProgress;
    int FMax = 0;
    int FPos = 0;
    int FBarMax = 0;
    int FBarPos = 0;
    bool FVisible = true;
};

} // namespace orbis
