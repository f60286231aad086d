/*
 * Checks TCoordSpace. InitCoordSpace resets it to the identity. Each Add call appends one step to
 * Matrix and keeps Inverse, ScaleX, ScaleY and Mirrored in step with it. TransformPoint maps a
 * point either through the whole space or through a bare matrix. Where the arithmetic is fixed,
 * results are compared bit for bit or within one last bit. Where trigonometry enters, they are
 * compared within a tolerance.
 */
#include "transform/CoordSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace orbis
{
namespace
{

// True when a and b are equal or neighbouring doubles.
bool WithinLastBit(double a, double b)
{
    // nextafter moves a by one representable double toward b. So the check passes only when the
    // two are equal or exactly one step apart, for example 1 and 1 + 2^-52.
    return a == b || std::nextafter(a, b) == b;
}

void ExpectPointWithinLastBit(const TDPoint& anActual, const TDPoint& anExpected)
{
    EXPECT_TRUE(WithinLastBit(anActual.X, anExpected.X)) << anActual.X << " vs " << anExpected.X;
    EXPECT_TRUE(WithinLastBit(anActual.Y, anExpected.Y)) << anActual.Y << " vs " << anExpected.Y;
}

// The space's own path must match a plain matrix multiply exactly. The checked inputs cover -0.0,
// near-overflow, subnormal, infinite and NaN inputs.
TEST(CoordSpaceTest, TheIdentityGivesBitForBitWhatItsMatrixGives)
{
    TCoordSpace space;
    InitCoordSpace(space);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TDPoint points[] = {{123.25, -4.5}, {-0.0, -0.0}, {1e308, -1e-308}, {5e-324, 0.1}, {inf, 0}, {1, nan}};
    for (const TDPoint& point : points)
    {
        const TDPoint fast = TransformPoint(space, point);
        const TDPoint full = TransformPoint(space.Matrix, point);
        // The signbit check is needed because -0.0 == 0.0 compares true. NaN never compares equal,
        // so two NaNs are accepted by isnan instead.
        for (const auto& [a, b] : {std::pair{fast.X, full.X}, std::pair{fast.Y, full.Y}})
            EXPECT_TRUE((std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b)))
                << point.X << ", " << point.Y << ": " << a << " vs " << b;
    }
}

TEST(CoordSpaceTest, IdentityLeavesPointsAndScalesAlone)
{
    TCoordSpace space;
    space.ScaleX = 7; // InitCoordSpace must reset every field
    space.Mirrored = true;
    InitCoordSpace(space);
    const TDPoint p = TransformPoint(space, TDPoint{123.25, -4.5});
    EXPECT_EQ(p.X, 123.25);
    EXPECT_EQ(p.Y, -4.5);
    EXPECT_EQ(space.ScaleX, 1.0);
    EXPECT_EQ(space.ScaleY, 1.0);
    EXPECT_FALSE(space.Mirrored);
}

TEST(CoordSpaceTest, OperationsApplyInTheOrderTheyWereAdded)
{
    TCoordSpace space;
    InitCoordSpace(space);
    AddTranslation(space, 10, 20);
    AddRotation(space, std::numbers::pi / 2);
    // Trace: (1, 0) is translated to (11, 20), then rotated a quarter turn to (-20, 11). The
    // translation (10, 20) turned by the rotation gives Dx = -20 and Dy = 10.
    ExpectPointWithinLastBit(TransformPoint(space, TDPoint{1, 0}), TDPoint{-20, 11});
    const TTransformMatrix& m = space.Matrix;
    EXPECT_NEAR(static_cast<double>(m.A11), 0, 1e-15);
    EXPECT_NEAR(static_cast<double>(m.A12), -1, 1e-15);
    EXPECT_NEAR(static_cast<double>(m.A21), 1, 1e-15);
    EXPECT_NEAR(static_cast<double>(m.A22), 0, 1e-15);
    EXPECT_NEAR(static_cast<double>(m.Dx), -20, 1e-14);
    EXPECT_NEAR(static_cast<double>(m.Dy), 10, 1e-14);

    InitCoordSpace(space);
    AddRotation(space, std::numbers::pi / 2);
    AddTranslation(space, 10, 20);
    // In the reversed order, (1, 0) is rotated to (0, 1), then shifted to (10, 21).
    ExpectPointWithinLastBit(TransformPoint(space, TDPoint{1, 0}), TDPoint{10, 21});
}

TEST(CoordSpaceTest, ShearMovesEachAxisByTheOther)
{
    TCoordSpace space;
    InitCoordSpace(space);
    // The first shear factor adds that factor times X to Y, so (1, 0) becomes (1, 2). The second
    // factor adds its multiple of Y to X, so (0, 1) becomes (2, 1).
    AddShear(space, 2, 0);
    const TDPoint p = TransformPoint(space, TDPoint{1, 0});
    EXPECT_EQ(p.X, 1);
    EXPECT_EQ(p.Y, 2);

    InitCoordSpace(space);
    AddShear(space, 0, 2);
    const TDPoint q = TransformPoint(space, TDPoint{0, 1});
    EXPECT_EQ(q.X, 2);
    EXPECT_EQ(q.Y, 1);
}

TEST(CoordSpaceTest, MirroredFollowsTheSignOfTheDeterminant)
{
    struct TCase
    {
        double Sx, Sy;
        bool Mirrored;
    };
    // Mirrored is set when Sx * Sy is negative. Two negative factors cancel, and a zero
    // determinant is not mirrored.
    const TCase cases[] = {{-1, 1, true}, {1, -1, true}, {-1, -1, false}, {2, 3, false}, {0, 1, false}};
    for (const TCase& c : cases)
    {
        TCoordSpace space;
        InitCoordSpace(space);
        AddScaling(space, c.Sx, c.Sy);
        EXPECT_EQ(space.Mirrored, c.Mirrored) << c.Sx << " " << c.Sy;
    }

    TCoordSpace space;
    InitCoordSpace(space);
    AddScaling(space, std::numeric_limits<double>::quiet_NaN(), 1);
    // A NaN factor is expected to leave Mirrored set.
    EXPECT_TRUE(space.Mirrored);
}

TEST(CoordSpaceTest, SingularStepKeepsThePreviousInverse)
{
    TCoordSpace space;
    InitCoordSpace(space);
    // Scaling by zero makes the matrix singular. ScaleX still records 0, but Inverse keeps its
    // previous value: the identity here, and 1/2 and 1/4 after the earlier scaling by 2 and 4.
    AddScaling(space, 0, 1);
    EXPECT_EQ(space.ScaleX, 0.0);
    EXPECT_EQ(space.ScaleY, 1.0);
    EXPECT_EQ(space.Inverse.A11, 1.0L);
    EXPECT_EQ(space.Inverse.A22, 1.0L);

    InitCoordSpace(space);
    AddScaling(space, 2, 4);
    AddScaling(space, 1, 0);
    EXPECT_EQ(space.Inverse.A11, 0.5L);
    EXPECT_EQ(space.Inverse.A22, 0.25L);
}

TEST(CoordSpaceTest, InverseUndoesTheForwardMap)
{
    TCoordSpace space;
    InitCoordSpace(space);
    AddTranslation(space, 500000, 6000000);
    AddScaling(space, 2.5, -0.5);
    AddRotation(space, 0.3);
    AddShear(space, 0.1, -0.2);
    const TDPoint p{12.5, -7.25};
    // The map mixes a large offset with scaling, rotation and shear. Mapping forward and then
    // through Inverse must return p within 1e-9.
    const TDPoint back = TransformPoint(space.Inverse, TransformPoint(space, p));
    EXPECT_NEAR(back.X, p.X, 1e-9);
    EXPECT_NEAR(back.Y, p.Y, 1e-9);

    TTransformMatrix untouched{9, 9, 9, 9, 9, 9};
    // The determinant is 1*4 - 2*2 = 0. So InvertMatrix returns false and leaves the output matrix
    // as it was.
    EXPECT_FALSE(InvertMatrix(TTransformMatrix{1, 2, 2, 4, 0, 0}, untouched));
    EXPECT_EQ(untouched.A11, 9.0L);
    EXPECT_EQ(untouched.Dy, 9.0L);
}

TEST(CoordSpaceTest, NonFiniteCoordinatesPropagate)
{
    TCoordSpace space;
    InitCoordSpace(space);
    AddTranslation(space, 1, 1);
    const double inf = std::numeric_limits<double>::infinity();
    const TDPoint p = TransformPoint(space, TDPoint{inf, 2});
    EXPECT_EQ(p.X, inf);
    // The translation's Y row multiplies X by a zero coefficient, and 0 * inf is NaN.
    EXPECT_TRUE(std::isnan(p.Y)); // 0 * inf in the other row
    const TDPoint q = TransformPoint(space, TDPoint{std::numeric_limits<double>::quiet_NaN(), 2});
    EXPECT_TRUE(std::isnan(q.X));
}

} // namespace
} // namespace orbis
