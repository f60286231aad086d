/*
 * Tests of TProgress, which counts steps against a maximum and maps them onto a progress bar whose
 * range is the bar's pixel width. MulDiv does the scaling with rounding, and the bar gets a new
 * value, and so a repaint, only when the pixel changes. A paint-counting event filter on the bar
 * shows how often that happens.
 */
#include "ui/Progress.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <climits>

namespace orbis
{
namespace
{

// Counts the paint events that reach the watched object and lets each one through.
class TPaintCounter : public QObject
{
public:
    int Count = 0;

protected:
    bool eventFilter(QObject* aWatched, QEvent* anEvent) override
    {
        if (anEvent->type() == QEvent::Paint)
            ++Count;
        return QObject::eventFilter(aWatched, anEvent);
    }
};

class ProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed width of 345 makes the bar's maximum 345 once Start runs, and showing the bar
        // lets paint events occur.
        Bar.setFixedWidth(345);
        Bar.show();
        Bar.installEventFilter(&Paints);
        Progress.SetProgressBar(&Bar);
    }

    QProgressBar Bar;
    TPaintCounter Paints;
    TProgress Progress;
};

TEST(ProgressMulDivTest, RoundsHalvesAwayFromZeroAndFlagsOverflow)
{
    struct TCase
    {
        int Value, Numerator, Denominator, Result;
    };
    // Halves round away from zero: 50000*345/100000 = 172.5 gives 173, and -3/2 gives -2. A zero
    // denominator and a result above INT_MAX both give -1, while INT_MAX*2/2 gives INT_MAX, so the
    // product does not overflow before the division.
    const TCase cases[] = {{1, 345, 100000, 0},
                           {50000, 345, 100000, 173},
                           {-3, 1, 2, -2},
                           {3, 1, 2, 2},
                           {5, 1, 4, 1},
                           {100000, 345, 100000, 345},
                           {1, 1, 0, -1},
                           {INT_MAX, 2, 1, -1},
                           {INT_MAX, 2, 2, INT_MAX}};
    for (const TCase& c : cases)
        EXPECT_EQ(TProgress::MulDiv(c.Value, c.Numerator, c.Denominator), c.Result)
            << c.Value << "*" << c.Numerator << "/" << c.Denominator;
}

TEST_F(ProgressTest, RepaintsOnlyWhenThePixelChanges)
{
    // With a maximum of 100000 over 345 pixels, position 290 maps to 290*345/100000 = 1.0005,
    // which is pixel 1, and 291 maps to 1.004, the same pixel.
    Progress.Start(QString(), 100000);
    EXPECT_EQ(Bar.maximum(), 345);
    Paints.Count = 0;

    Progress.SetPos(1); // pixel 0: unchanged
    EXPECT_EQ(Paints.Count, 0);
    Progress.SetPos(290); // pixel 1
    const int afterFirstPixel = Paints.Count;
    EXPECT_GE(afterFirstPixel, 1);
    Progress.SetPos(291); // still pixel 1
    EXPECT_EQ(Paints.Count, afterFirstPixel);
    EXPECT_EQ(Bar.value(), 1);
    EXPECT_EQ(Progress.Pos(), 291);

    Paints.Count = 0;
    // Stepping one at a time up to 100000 must end at the full width.
    for (int i = 0; i < 100000 - 291; ++i)
        Progress.Next();
    EXPECT_EQ(Bar.value(), 345);
    EXPECT_LE(Paints.Count, 2 * 344); // at most one repaint (and one queued update) per pixel
}

TEST_F(ProgressTest, IgnoresPositionsWithoutAMaximum)
{
    // With a maximum of zero the position is still recorded, but the bar keeps value 0 and its
    // maximum still follows the width.
    Progress.Start(QString(), 0);
    Progress.SetPos(5);
    EXPECT_EQ(Progress.Pos(), 5);
    EXPECT_EQ(Bar.value(), 0);
    EXPECT_EQ(Bar.maximum(), 345);
}

TEST_F(ProgressTest, KeepsThePixelRangeMeasuredAtStart)
{
    Progress.Start(QString(), 10);
    // Widening the bar after Start does not change the range, so position 10 of 10 still maps to
    // 345.
    Bar.setFixedWidth(500);
    Progress.SetPos(10);
    EXPECT_EQ(Bar.maximum(), 345);
    EXPECT_EQ(Bar.value(), 345);
    // Finish returns the bar to zero.
    Progress.Finish();
    EXPECT_EQ(Bar.value(), 0);
}

TEST(ProgressLabelTest, ShowsTheCaptionAndFollowsVisibility)
{
    QLabel label;
    QProgressBar bar;
    TProgress progress;
    progress.SetProgressLabel(&label);
    progress.SetProgressBar(&bar);
    progress.Start(QString::fromUtf8("Импорт"), 3);
    EXPECT_EQ(label.text(), QString::fromUtf8("Импорт"));

    // Hiding the progress hides both the label and the bar.
    progress.SetVisible(false);
    EXPECT_TRUE(label.isHidden());
    EXPECT_TRUE(bar.isHidden());
}

TEST(ProgressLabelTest, CountsWithoutABar)
{
    // Without a bar the counters still advance.
    TProgress progress;
    progress.Start(QString(), 10);
    progress.Next();
    EXPECT_EQ(progress.Pos(), 1);
    EXPECT_EQ(progress.Max(), 10);
}

} // namespace
} // namespace orbis
