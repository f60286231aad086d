#pragma once

#include "transform/TransformItem.h"

namespace orbis
{

/// Common part of the items that carry two numbers X and Y. The value text is "%g %g": X, one
/// blank, Y; reading splits at the first blank and accepts '.' or ',' in each number.
class TTransformPairItem : public TTransformItem
{
public:
    double X() const { return FX; }
    double Y() const { return FY; }
    void SetX(double aValue);
    void SetY(double aValue);
    /// Sets both values with one change report.
    void Assign(const TDPoint& aValue);
    TDPoint Value() const { return TDPoint{FX, FY}; }

    std::string GetAsString() const override;
    /// Stores X as soon as it is read, then reads Y: "5 x" leaves X at 5 and raises.
    void SetAsString(std::string_view aText) override;

protected:
    TTransformPairItem(double aX, double aY) : FX(aX), FY(aY) {}
    /// The caption: aPrefix, X and Y with two decimals.
    std::string PairCaption(const char* aPrefix) const;

private:
    double FX;
    double FY;
};

/// Offsets along X and Y; 0, 0 when created.
class TTransformTranslationItem : public TTransformPairItem
{
public:
    TTransformTranslationItem() : TTransformPairItem(0, 0) {}
    TTransformTranslationItem(double aX, double aY) : TTransformPairItem(aX, aY) {}
    std::unique_ptr<TTransformItem> CreateCopy() const override;
    void AddTo(TCoordSpace& aTransform) const override;
    std::string GetCaption() const override;
    const char* ClassName() const override { return "TTransformTranslationItem"; }
};

/// Factors along X and Y about the origin; 1, 1 when created.
class TTransformScalingItem : public TTransformPairItem
{
public:
    TTransformScalingItem() : TTransformPairItem(1, 1) {}
    TTransformScalingItem(double aX, double aY) : TTransformPairItem(aX, aY) {}
    std::unique_ptr<TTransformItem> CreateCopy() const override;
    void AddTo(TCoordSpace& aTransform) const override;
    std::string GetCaption() const override;
    const char* ClassName() const override { return "TTransformScalingItem"; }
};

/// Shear factors: X moves y in proportion to x, Y moves x in proportion to y; 0, 0 when created.
class TTransformShearItem : public TTransformPairItem
{
public:
    TTransformShearItem() : TTransformPairItem(0, 0) {}
    TTransformShearItem(double aX, double aY) : TTransformPairItem(aX, aY) {}
    std::unique_ptr<TTransformItem> CreateCopy() const override;
    void AddTo(TCoordSpace& aTransform) const override;
    std::string GetCaption() const override;
    /// Reads both numbers before storing them, with one change report; stores nothing on failure.
    void SetAsString(std::string_view aText) override;
    const char* ClassName() const override { return "TTransformShearItem"; }
};

/// A rotation by Angle radians (positive turns the X axis towards the Y axis); 0 when created.
class TTransformRotationItem : public TTransformItem
{
public:
    TTransformRotationItem() = default;
    explicit TTransformRotationItem(double anAngle) : FAngle(anAngle) {}
    double Angle() const { return FAngle; }
    void SetAngle(double aValue);
    void Assign(double anAngle) { SetAngle(anAngle); }

    std::unique_ptr<TTransformItem> CreateCopy() const override;
    void AddTo(TCoordSpace& aTransform) const override;
    /// "Поворот: Угол = 90°"; raises ERangeError for an angle beyond the integer range of degrees.
    std::string GetCaption() const override;
    /// The angle in radians, "%g".
    std::string GetAsString() const override;
    void SetAsString(std::string_view aText) override;
    const char* ClassName() const override { return "TTransformRotationItem"; }

private:
    double FAngle = 0;
};

} // namespace orbis
