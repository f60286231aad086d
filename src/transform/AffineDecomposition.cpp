/*
 * Splits the 2x2 part of an affine matrix into rotation angle, scale and shear, keeps its offset
 * as the translation, and writes the result as text lines. DecomposeMatrix fills a
 * TAffineDecomposition only when every figure is finite. AffineDecompositionToText then lists the
 * non-trivial steps using the captions in TAffineTransformOperationaParameters.
 */
#include "transform/AffineDecomposition.h"

#include "base/NumberFormat.h"

#include <cmath>

namespace orbis
{

namespace
{

constexpr long double Pi = 3.1415926535897932385L;
constexpr double ZeroTolerance = 1e-15;

bool IsZero(double aValue)
{
    return std::fabs(aValue) <= ZeroTolerance;
}

} // namespace

void TAffineTransformOperationaParameters::ToEN(char aDecimalSeparator)
{
    OperationNames = {"Empty", "Rotate", "Scaling", "Shear", "Translate"};
    DecimalSeparator = aDecimalSeparator;
    AngleName = "Angle";
    AngleMeasureName = "Rad";
}

bool DecomposeMatrix(const TTransformMatrix& aMatrix, TAffineDecomposition& aDecomposition)
{
    const long double a = aMatrix.A11;
    const long double b = aMatrix.A12;
    const long double c = aMatrix.A21;
    const long double d = aMatrix.A22;
    // Without floating-point traps, a fault shows as a coefficient or result that is not finite.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d))
        return false;
    // q is the squared length of the first row (A11, A12). Its length r becomes Scale.X, and a
    // zero row cannot be decomposed.
    const double q = static_cast<double>(a * a + b * b);
    const double r = std::sqrt(q);
    if (r == 0 || !std::isfinite(q))
        return false;

    TAffineDecomposition result;
    // The identity matrix gives shear 0, scale (1, 1) and angle 0. A negative determinant shows as
    // a negative Scale.Y, since Scale.X is never negative.
    result.Shear = TDPoint{static_cast<double>((a * c + b * d) / q), 0.0};
    result.Scale = TDPoint{r, static_cast<double>((a * d - b * c) / r)};
    long double sine = b / r;
    // The comparisons are negated so that a NaN sine is clamped too, to 1.
    if (!(sine < 1))
        sine = 1;
    if (!(sine > -1))
        sine = -1;
    const long double cosine = a / r;
    long double angle = -std::asin(sine);
    // asin covers only -pi/2 to pi/2, so a negative cosine moves the angle to the other half turn.
    // For A11 = -1 and A12 = 0 the sine is 0 and the angle becomes -pi.
    if (!(cosine >= 0))
        angle = sine < 0 ? Pi - angle : -angle - Pi;
    result.Angle = static_cast<double>(angle);
    result.Translation = TDPoint{static_cast<double>(aMatrix.Dx), static_cast<double>(aMatrix.Dy)};

    // Scale.X and Shear.Y are finite by construction, so only the other figures are checked.
    for (double value :
         {result.Shear.X, result.Scale.Y, result.Angle, result.Translation.X, result.Translation.Y})
        if (!std::isfinite(value))
            return false;
    aDecomposition = result;
    return true;
}

std::string AffineDecompositionToText(const TAffineDecomposition& aDecomposition,
                                      const TAffineTransformOperationaParameters& aParameters)
{
    const auto number = [&](double aValue)
    { return FormatFixed(aValue, FixedFormatDigits, aParameters.DecimalSeparator); };
    const auto pair = [&](TAffineTransformOperation anOperation, const TDPoint& aValue)
    { return aParameters.Name(anOperation) + " X=" + number(aValue.X) + " Y=" + number(aValue.Y); };

    const TAffineDecomposition& d = aDecomposition;
    std::string text;
    const auto addLine = [&text](const std::string& aLine)
    {
        if (!text.empty())
            text += "\r\n";
        text += aLine;
    };
    // A half turn has a vanishing sine but is a rotation all the same, so only the angle counts.
    if (std::fabs(d.Angle) > 1e-12)
        addLine(aParameters.Name(TAffineTransformOperation::toRotate) + " " + aParameters.AngleName + "=" +
                number(d.Angle) + " " + aParameters.AngleMeasureName);
    // The tolerance is absolute, 1e-15 for scale, shear and translation, so a scale of 1 + 1e-14
    // is still listed.
    if (!IsZero(d.Scale.X - 1) || !IsZero(d.Scale.Y - 1))
        addLine(pair(TAffineTransformOperation::toScaling, d.Scale));
    if (!IsZero(d.Shear.X) || !IsZero(d.Shear.Y))
        addLine(pair(TAffineTransformOperation::toShear, d.Shear));
    if (!IsZero(d.Translation.X) || !IsZero(d.Translation.Y))
        addLine(pair(TAffineTransformOperation::toTranslate, d.Translation));
    // With nothing listed, the text is the toNone caption alone.
    return text.empty() ? aParameters.Name(TAffineTransformOperation::toNone) : text;
}

std::string AffineDecompositionToText(const TAffineDecomposition& aDecomposition)
{
    TAffineTransformOperationaParameters parameters;
    // Uses the English captions with a dot as the decimal separator.
    parameters.ToEN('.');
    return AffineDecompositionToText(aDecomposition, parameters);
}

} // namespace orbis
