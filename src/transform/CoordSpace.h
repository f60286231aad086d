#pragma once

// The affine coordinate space through which every imported coordinate is mapped, and the
// elementary operations that compose a translation, scaling, rotation or shear onto it.
// Matrix arithmetic is carried out in the x87 80-bit extended format (long double on x86-64);
// points and the derived scales stay doubles.

namespace orbis
{

/// A point of the plane: two doubles, X then Y.
struct TDPoint
{
    double X = 0.0;
    double Y = 0.0;
};

/// The map x' = A11*x + A12*y + Dx, y' = A21*x + A22*y + Dy in extended precision.
/// Default-constructed it is the identity.
struct TTransformMatrix
{
    long double A11 = 1.0L;
    long double A12 = 0.0L;
    long double A21 = 0.0L;
    long double A22 = 1.0L;
    long double Dx = 0.0L;
    long double Dy = 0.0L;
};

/// An affine coordinate space: the forward map, its inverse and the derived scales. Copied by
/// value. Composition never fails: a singular matrix only leaves Inverse as it was.
struct TCoordSpace
{
    TTransformMatrix Matrix;
    TTransformMatrix Inverse;
    double ScaleX = 1.0;   ///< length of the image of (1, 0) under the linear part of Matrix
    double ScaleY = 1.0;   ///< the same for (0, 1)
    bool Mirrored = false; ///< the determinant is negative (or not a number)
};

/// Sets the identity space.
void InitCoordSpace(TCoordSpace& aSpace);

/// Each Add operation puts its step after everything already in the space, so the space applies
/// the operations to a point in the order in which they were added.
void AddTranslation(TCoordSpace& aSpace, double aDx, double aDy);
/// Scaling about the origin.
void AddScaling(TCoordSpace& aSpace, double aSx, double aSy);
/// A positive angle (radians) turns the X axis towards the Y axis.
void AddRotation(TCoordSpace& aSpace, double anAngle);
/// aKx moves y in proportion to x (y' = aKx*x + y), aKy moves x in proportion to y (x' = x + aKy*y).
void AddShear(TCoordSpace& aSpace, double aKx, double aKy);

/// Composes an arbitrary matrix after the space's current map: Matrix := aStep * Matrix.
void AddMatrix(TCoordSpace& aSpace, const TTransformMatrix& aStep);

/// Maps a point through the forward matrix in extended precision. Infinite and not-a-number
/// coordinates propagate into the result; there is no failure.
TDPoint TransformPoint(const TCoordSpace& aSpace, const TDPoint& aPoint);
/// The same with a bare matrix.
TDPoint TransformPoint(const TTransformMatrix& aMatrix, const TDPoint& aPoint);

/// Inverts aMatrix into anInverse. Returns false and leaves anInverse untouched when the
/// determinant is exactly zero; a not-a-number determinant yields not-a-number coefficients.
bool InvertMatrix(const TTransformMatrix& aMatrix, TTransformMatrix& anInverse);

} // namespace orbis
