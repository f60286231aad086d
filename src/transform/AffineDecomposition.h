#pragma once

#include "transform/CoordSpace.h"

#include <array>
#include <string>

namespace orbis
{

/// A matrix described as the chain: rotation by Angle, then scaling by Scale, then shear by
/// Shear, then translation by Translation.
struct TAffineDecomposition
{
    TDPoint Shear;
    TDPoint Scale;
    double Angle = 0.0; ///< radians, between -pi and pi
    TDPoint Translation;
};

enum class TAffineTransformOperation
{
    toNone,
    toRotate,
    toScaling,
    toShear,
    toTranslate
};

using TAffineTransformOperationNames = std::array<std::string, 5>;

/// The wording of a decomposition's text description.
struct TAffineTransformOperationaParameters
{
    TAffineTransformOperationNames OperationNames;
    char DecimalSeparator = '.';
    std::string AngleName;
    std::string AngleMeasureName;

    /// Fills the English wording ("Empty", "Rotate", "Scaling", "Shear", "Translate"; "Angle";
    /// "Rad") with the given separator.
    void ToEN(char aDecimalSeparator);
    const std::string& Name(TAffineTransformOperation anOperation) const
    {
        return OperationNames[static_cast<std::size_t>(anOperation)];
    }
};

/// Splits a matrix into rotation, scaling, shear and translation. Returns false, leaving
/// aDecomposition unspecified, when the first row is zero or a coefficient or a result is not
/// finite (overflow, not-a-number).
bool DecomposeMatrix(const TTransformMatrix& aMatrix, TAffineDecomposition& aDecomposition);

/// One line per present step (rotation, scaling, shear, translation, joined by CR LF) or "Empty";
/// values within 1e-15 of zero count as absent. Numbers in the 18-digit fixed form.
std::string AffineDecompositionToText(const TAffineDecomposition& aDecomposition,
                                      const TAffineTransformOperationaParameters& aParameters);
/// The same with the English wording and '.' as separator.
std::string AffineDecompositionToText(const TAffineDecomposition& aDecomposition);

} // namespace orbis
