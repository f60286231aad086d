/*
 * Checks DecomposeMatrix and AffineDecompositionToText. A transform matrix is split into rotation
 * angle, scaling, shear and translation, and the text lists each step that differs from identity
 * on its own line, with lines separated by CRLF. Most tests build matrices with InitCoordSpace
 * followed by AddRotation, AddScaling, AddShear and AddTranslation. They then decompose the matrix
 * and either compare the text or compose the parts again in the same order and compare matrices.
 * Decomposition is expected to fail on a zero first row and on non-finite or overflowing
 * coefficients.
 */
#include "transform/AffineDecomposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <vector>

namespace orbis
{
namespace
{

// Splits on CRLF, the separator between steps. Text without it gives a single line, and a trailing
// CRLF would give an empty last line.
std::vector<std::string> Lines(const std::string& aText)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t pos; (pos = aText.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(aText.substr(start, pos - start));
    lines.push_back(aText.substr(start));
    return lines;
}

std::string Describe(const TCoordSpace& aSpace)
{
    TAffineDecomposition d;
    if (!DecomposeMatrix(aSpace.Matrix, d))
        return "<none>";
    return AffineDecompositionToText(d);
}

TEST(AffineDecompositionTest, IdentityIsEmpty)
{
    TAffineDecomposition d;
    // Angle is preset to a non-zero value to check that DecomposeMatrix overwrites it.
    d.Angle = 5;
    ASSERT_TRUE(DecomposeMatrix(TTransformMatrix{}, d));
    EXPECT_EQ(d.Shear.X, 0);
    EXPECT_EQ(d.Shear.Y, 0);
    EXPECT_EQ(d.Scale.X, 1);
    EXPECT_EQ(d.Scale.Y, 1);
    EXPECT_EQ(d.Angle, 0);
    EXPECT_EQ(d.Translation.X, 0);
    EXPECT_EQ(d.Translation.Y, 0);
    EXPECT_EQ(AffineDecompositionToText(d), "Empty");
}

TEST(AffineDecompositionTest, DescribesEachPresentStepOnItsOwnLine)
{
    TCoordSpace space;
    InitCoordSpace(space);
    AddTranslation(space, 3, -4.5);
    EXPECT_EQ(Describe(space), "Translate X=3.000000000000000000 Y=-4.500000000000000000");

    InitCoordSpace(space);
    AddTranslation(space, 10, 20);
    // Translating by (10, 20) and then turning a quarter turn is reported as the rotation first,
    // then the translation (-20, 10), which is the offset turned by pi/2.
    AddRotation(space, std::numbers::pi / 2);
    const std::vector<std::string> lines = Lines(Describe(space));
    ASSERT_EQ(lines.size(), 2u) << Describe(space);
    // rfind with position 0 is a starts-with test. Only the leading digits of the angle are
    // compared.
    EXPECT_EQ(lines[0].rfind("Rotate Angle=1.5707963", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 4), " Rad");
    // Y is compared only to 14 decimals. The remaining digits are not checked.
    EXPECT_EQ(lines[1].rfind("Translate X=-20.000000000000000000 Y=10.00000000000000", 0), 0u) << lines[1];

    InitCoordSpace(space);
    AddScaling(space, 2, 3);
    AddShear(space, 0.5, 0);
    // Both steps are present, so both print. The zero shear Y is still written as part of its
    // line.
    EXPECT_EQ(Describe(space), "Scaling X=2.000000000000000000 Y=3.000000000000000000\r\n"
                               "Shear X=0.500000000000000000 Y=0.000000000000000000");
}

TEST(AffineDecompositionTest, HalfTurnIsReportedAsARotation)
{
    TCoordSpace space;
    InitCoordSpace(space);
    AddRotation(space, std::numbers::pi);
    // A half turn comes out as a single rotation by pi, with no scaling line.
    EXPECT_EQ(Describe(space), "Rotate Angle=3.141592653589793120 Rad");
}

TEST(AffineDecompositionTest, ParametersChooseTheSeparator)
{
    TAffineDecomposition d;
    d.Scale = TDPoint{1, 1};
    d.Translation = TDPoint{0.5, 0};
    TAffineTransformOperationaParameters parameters;
    // ToEN(',') makes the text use a comma as the decimal separator, as in 0,5.
    parameters.ToEN(',');
    EXPECT_EQ(AffineDecompositionToText(d, parameters),
              "Translate X=0,500000000000000000 Y=0,000000000000000000");
}

// Composing rotation, scaling, shear and translation in that order gives the matrix back.
TEST(AffineDecompositionTest, TheDecompositionRebuildsTheMatrix)
{
    struct TCase
    {
        double Angle, Sx, Sy, Kx, Ky, Dx, Dy;
    };
    // Each case is angle, scale X/Y, shear X/Y and offset X/Y. The cases include angles beyond a
    // quarter turn, a negative scale, offsets in the millions and one non-zero shear X.
    const TCase chains[] = {{0.3, 2, 0.5, 0, 0, 100, -7}, {2.5, 1, 1, 0, 0, 0, 0},
                            {-2.9, 3, -2, 0, 0, 1, 2},    {-0.7, 1.5, 1.5, 0, 0, 1e6, 6e6},
                            {1.2, 2, 3, 0.4, 0, -5, 5},   {3.0, -1, 1, 0, 0, 0, 0}};
    for (const TCase& c : chains)
    {
        TCoordSpace original;
        InitCoordSpace(original);
        AddRotation(original, c.Angle);
        AddScaling(original, c.Sx, c.Sy);
        AddShear(original, c.Kx, c.Ky);
        AddTranslation(original, c.Dx, c.Dy);

        TAffineDecomposition d;
        ASSERT_TRUE(DecomposeMatrix(original.Matrix, d)) << c.Angle;
        // The recovered angle stays within [-pi, pi].
        EXPECT_LE(std::fabs(d.Angle), std::numbers::pi);
        TCoordSpace rebuilt;
        InitCoordSpace(rebuilt);
        AddRotation(rebuilt, d.Angle);
        AddScaling(rebuilt, d.Scale.X, d.Scale.Y);
        AddShear(rebuilt, d.Shear.X, d.Shear.Y);
        AddTranslation(rebuilt, d.Translation.X, d.Translation.Y);
        const TTransformMatrix& a = original.Matrix;
        const TTransformMatrix& b = rebuilt.Matrix;
        for (auto [x, y] : {std::pair{a.A11, b.A11},
                            {a.A12, b.A12},
                            {a.A21, b.A21},
                            {a.A22, b.A22},
                            {a.Dx, b.Dx},
                            {a.Dy, b.Dy}})
            EXPECT_NEAR(static_cast<double>(x), static_cast<double>(y),
                        1e-9 * (1 + std::fabs(static_cast<double>(x))))
                << "chain with angle " << c.Angle;
    }
}

TEST(AffineDecompositionTest, FailsOnAZeroFirstRowOrANonFiniteCoefficient)
{
    TAffineDecomposition d;
    // The first row, A11 and A12, is zero here.
    EXPECT_FALSE(DecomposeMatrix(TTransformMatrix{0, 0, 1, 1, 5, 5}, d));
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    EXPECT_FALSE(DecomposeMatrix(TTransformMatrix{nan, 0, 0, 1, 0, 0}, d));
    EXPECT_FALSE(DecomposeMatrix(TTransformMatrix{1, inf, 0, 1, 0, 0}, d));
    EXPECT_FALSE(
        DecomposeMatrix(TTransformMatrix{1e300L, 0, 0, 1, 0, 0}, d)); // the square overflows a double
    // A non-finite translation is refused as well, not only the linear part.
    EXPECT_FALSE(DecomposeMatrix(TTransformMatrix{1, 0, 0, 1, nan, 0}, d));
}

} // namespace
} // namespace orbis
