/*
 * Every composition ends in AddMatrix, which multiplies the new step in after the current map and
 * then calls Recalculate. Recalculate refreshes Inverse, Mirrored and the two scales, so those
 * fields match Matrix only while changes go through these functions. The Add functions only build
 * the matrix of one elementary step. TransformPoint has a shortcut for the identity space.
 */
#include "transform/CoordSpace.h"

#include <cmath>

namespace orbis
{

namespace
{

// Refreshes everything that derives from Matrix after a composition.
void Recalculate(TCoordSpace& aSpace)
{
    const TTransformMatrix& m = aSpace.Matrix;
    const long double det = m.A11 * m.A22 - m.A12 * m.A21;
    // Written as a negated test so that a not-a-number determinant counts as mirrored.
    aSpace.Mirrored = !(det >= 0.0L);
    // The result is ignored: a singular matrix keeps the previous Inverse.
    InvertMatrix(aSpace.Matrix, aSpace.Inverse);

    // The images of the unit vectors minus the translation are the columns of the linear part.
    // Example: scaling (2, 3) then a 90° rotation maps (1, 0) to about (0, 2) and (0, 1) to about
    // (-3, 0), so ScaleX is 2 and ScaleY is 3.
    const TDPoint unitX = TransformPoint(aSpace, TDPoint{1.0, 0.0});
    const TDPoint unitY = TransformPoint(aSpace, TDPoint{0.0, 1.0});
    aSpace.ScaleX = static_cast<double>(std::hypot(unitX.X - m.Dx, unitX.Y - m.Dy));
    aSpace.ScaleY = static_cast<double>(std::hypot(unitY.X - m.Dx, unitY.Y - m.Dy));
}

} // namespace

void InitCoordSpace(TCoordSpace& aSpace)
{
    // Value-initialisation restores the member defaults: identity matrices, scales 1, not
    // mirrored.
    aSpace = TCoordSpace{};
}

void AddMatrix(TCoordSpace& aSpace, const TTransformMatrix& aStep)
{
    const TTransformMatrix& a = aSpace.Matrix;
    const TTransformMatrix& b = aStep;
    TTransformMatrix result;
    // The result is aStep * Matrix, so the step acts after the existing map. Example: translating
    // by (10, 0) and then scaling by 2 gives Dx = 2 * 10 = 20, so the origin goes to (20, 0).
    result.A11 = b.A11 * a.A11 + b.A12 * a.A21;
    result.A12 = b.A11 * a.A12 + b.A12 * a.A22;
    result.Dx = b.A11 * a.Dx + b.A12 * a.Dy + b.Dx;
    result.A21 = b.A21 * a.A11 + b.A22 * a.A21;
    result.A22 = b.A21 * a.A12 + b.A22 * a.A22;
    result.Dy = b.A21 * a.Dx + b.A22 * a.Dy + b.Dy;
    aSpace.Matrix = result;
    Recalculate(aSpace);
}

void AddTranslation(TCoordSpace& aSpace, double aDx, double aDy)
{
    AddMatrix(aSpace, TTransformMatrix{1.0L, 0.0L, 0.0L, 1.0L, aDx, aDy});
}

void AddScaling(TCoordSpace& aSpace, double aSx, double aSy)
{
    AddMatrix(aSpace, TTransformMatrix{aSx, 0.0L, 0.0L, aSy, 0.0L, 0.0L});
}

void AddRotation(TCoordSpace& aSpace, double anAngle)
{
    const long double angle = anAngle;
    const long double sine = std::sin(angle);
    const long double cosine = std::cos(angle);
    // With this matrix (1, 0) goes to (cos, sin), so a positive angle turns X towards Y.
    AddMatrix(aSpace, TTransformMatrix{cosine, -sine, sine, cosine, 0.0L, 0.0L});
}

void AddShear(TCoordSpace& aSpace, double aKx, double aKy)
{
    // A12 = aKy and A21 = aKx, so x' = x + aKy*y and y' = aKx*x + y.
    AddMatrix(aSpace, TTransformMatrix{1.0L, aKy, aKx, 1.0L, 0.0L, 0.0L});
}

TDPoint TransformPoint(const TTransformMatrix& aMatrix, const TDPoint& aPoint)
{
    const long double x = aPoint.X;
    const long double y = aPoint.Y;
    return TDPoint{static_cast<double>(aMatrix.A11 * x + aMatrix.A12 * y + aMatrix.Dx),
                   static_cast<double>(aMatrix.A21 * x + aMatrix.A22 * y + aMatrix.Dy)};
}

TDPoint TransformPoint(const TCoordSpace& aSpace, const TDPoint& aPoint)
{
    // An import without a chain maps every vertex through the identity. For a finite point the
    // product is the point itself, with -0 turned into 0 as adding 0 does: the same result
    // without the extended arithmetic.
    const TTransformMatrix& m = aSpace.Matrix;
    // The comparison is exact: any matrix that differs from the identity, even by rounding, takes
    // the extended path.
    if (m.A11 == 1 && m.A22 == 1 && m.A12 == 0 && m.A21 == 0 && m.Dx == 0 && m.Dy == 0 &&
        std::isfinite(aPoint.X) && std::isfinite(aPoint.Y))
        return TDPoint{aPoint.X + 0.0, aPoint.Y + 0.0};
    return TransformPoint(m, aPoint);
}

bool InvertMatrix(const TTransformMatrix& aMatrix, TTransformMatrix& anInverse)
{
    const TTransformMatrix& m = aMatrix;
    const long double det = m.A11 * m.A22 - m.A12 * m.A21;
    // Only an exactly zero determinant fails; a tiny one yields huge coefficients, and a
    // not-a-number one passes through.
    if (det == 0.0L)
        return false;
    TTransformMatrix result;
    result.A11 = m.A22 / det;
    result.A12 = -m.A12 / det;
    // The inverse translation is -A⁻¹ * D, so that mapping a point forward and then back returns
    // the point.
    result.Dx = (m.A12 * m.Dy - m.A22 * m.Dx) / det;
    result.A21 = -m.A21 / det;
    result.A22 = m.A11 / det;
    result.Dy = (m.A21 * m.Dx - m.A11 * m.Dy) / det;
    anInverse = result;
    return true;
}

} // namespace orbis
