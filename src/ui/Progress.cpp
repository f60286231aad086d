/*
 * Maps a count of work items onto the pixel width of a progress bar, so the bar is redrawn and
 * events processed only when a step moves it by a whole pixel. Start fixes the item maximum and
 * the bar width, SetPos and Next scale each position with MulDiv, and Finish empties the bar.
 */
#include "ui/Progress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace orbis
{

TProgress::TProgress(QObject* anOwner) : QObject(anOwner) {}

// Example: MulDiv(1, 200, 3) gives 66 remainder 2, and twice 2 is at least 3, so the result rounds
// to 67; MulDiv(-1, 200, 3) rounds to -67.
int TProgress::MulDiv(int aValue, int aNumerator, int aDenominator)
{
    if (aDenominator == 0)
        return -1;
    const std::int64_t product = std::int64_t{aValue} * aNumerator;
    std::int64_t quotient = product / aDenominator;
    const std::int64_t remainder = product % aDenominator;
    if (2 * (remainder < 0 ? -remainder : remainder) >=
        (aDenominator < 0 ? -std::int64_t{aDenominator} : std::int64_t{aDenominator}))
        quotient += (product < 0) != (aDenominator < 0) ? -1 : 1;
    // A result beyond 32 bits reports -1, as a zero denominator does.
    if (quotient < std::numeric_limits<int>::min() || quotient > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(quotient);
}

void TProgress::ApplyRange()
{
    // A range of 0..0 would turn the bar into a busy indicator; an empty bar is what is meant.
    FProgress->setRange(0, std::max(FBarMax, 1));
    FProgress->setValue(FBarPos);
}

void TProgress::SetProgressBar(QProgressBar* aBar)
{
    FProgress = aBar;
    if (!FProgress)
        return;
    ApplyRange();
    // The bar takes the current visibility, so a bar attached while hidden stays hidden.
    FProgress->setVisible(FVisible);
}

void TProgress::SetProgressLabel(QLabel* aLabel)
{
    FLabel = aLabel;
    if (FLabel)
        FLabel->setVisible(FVisible);
}

void TProgress::SetVisible(bool aValue)
{
    if (aValue == FVisible)
        return;
    FVisible = aValue;
    if (FLabel)
        FLabel->setVisible(FVisible);
    if (FProgress)
        FProgress->setVisible(FVisible);
}

void TProgress::Start(const QString& aCaption, int aMaxValue)
{
    FMax = aMaxValue;
    FPos = 0;
    // Without a bar the run is counted only; Pos ignores it the same way.
    FBarMax = FProgress ? FProgress->width() : 0;
    FBarPos = 0;
    if (FLabel)
        FLabel->setText(aCaption);
    if (FProgress)
        ApplyRange();
    // Lets the label's new caption appear before the caller's loop begins.
    QCoreApplication::processEvents();
}

void TProgress::SetPos(int aValue)
{
    FPos = aValue;
    // The position is stored before the checks, so Pos reads it even when no bar is drawn.
    if (!FProgress || FMax <= 0)
        return;
    // Example: with width 200 and maximum 1000, positions 1 and 2 map to pixel 0 and position 3
    // maps to pixel 1, so only the third call repaints.
    const int barPos = MulDiv(aValue, FBarMax, FMax);
    if (barPos == FBarPos)
        return;
    FBarPos = barPos;
    FProgress->setValue(FBarPos);
    FProgress->repaint();
    QCoreApplication::processEvents();
}

void TProgress::Finish()
{
    // Only the bar's value is reset; the stored positions stay for Pos and Max.
    if (FProgress)
        FProgress->setValue(0);
    QCoreApplication::processEvents();
}

} // namespace orbis
