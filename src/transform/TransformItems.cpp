/*
 * Implements the chain's concrete steps: the pair items (translation, scaling, shear) and
 * rotation. Every setter stores its value and then calls Changed, so the owning chain hears of
 * each edit. AddTo hands the values to the matching Add function of a TCoordSpace. CreateCopy
 * builds an item with the same values. Value texts are written with FormatGeneral and read with
 * StrToFloatInvariant.
 */
#include "transform/TransformItems.h"

#include "base/NumberFormat.h"
#include "transform/AngleNotation.h"
#include "transform/Messages.h"

namespace orbis
{

namespace
{

// The two number texts of a pair: before the first blank and everything after it. Without a
// blank the first text is empty, so reading it fails.
std::pair<std::string_view, std::string_view> SplitPair(std::string_view aText)
{
    // Example: "10 20" gives "10" and "20". Only the first blank splits, so "1 2 3" gives "1" and
    // "2 3".
    const std::size_t blank = aText.find(' ');
    if (blank == std::string_view::npos)
        return {std::string_view(), aText};
    return {aText.substr(0, blank), aText.substr(blank + 1)};
}

} // namespace

void TTransformPairItem::SetX(double aValue)
{
    FX = aValue;
    // Each setter reports on its own, so setting X and then Y separately reports twice, while
    // Assign reports once.
    Changed();
}

void TTransformPairItem::SetY(double aValue)
{
    FY = aValue;
    Changed();
}

void TTransformPairItem::Assign(const TDPoint& aValue)
{
    FX = aValue.X;
    FY = aValue.Y;
    Changed();
}

std::string TTransformPairItem::GetAsString() const
{
    return FormatGeneral(FX) + " " + FormatGeneral(FY);
}

void TTransformPairItem::SetAsString(std::string_view aText)
{
    const auto [x, y] = SplitPair(aText);
    // SetX runs before Y is read, so the owner is already told of the new X when reading Y raises.
    SetX(StrToFloatInvariant(x));
    SetY(StrToFloatInvariant(y));
}

std::string TTransformPairItem::PairCaption(const char* aPrefix) const
{
    // Example: X 10 and Y 2.5 show as 10.00 and 2.50 (with a '.' separator) around the
    // CaptionYPart text.
    return aPrefix + FormatFixed(FX, 2) + messages::CaptionYPart + FormatFixed(FY, 2);
}

std::unique_ptr<TTransformItem> TTransformTranslationItem::CreateCopy() const
{
    return std::make_unique<TTransformTranslationItem>(X(), Y());
}

void TTransformTranslationItem::AddTo(TCoordSpace& aTransform) const
{
    AddTranslation(aTransform, X(), Y());
}

std::string TTransformTranslationItem::GetCaption() const
{
    return PairCaption(messages::TranslationCaption);
}

std::unique_ptr<TTransformItem> TTransformScalingItem::CreateCopy() const
{
    return std::make_unique<TTransformScalingItem>(X(), Y());
}

void TTransformScalingItem::AddTo(TCoordSpace& aTransform) const
{
    AddScaling(aTransform, X(), Y());
}

std::string TTransformScalingItem::GetCaption() const
{
    return PairCaption(messages::ScalingCaption);
}

std::unique_ptr<TTransformItem> TTransformShearItem::CreateCopy() const
{
    return std::make_unique<TTransformShearItem>(X(), Y());
}

void TTransformShearItem::AddTo(TCoordSpace& aTransform) const
{
    AddShear(aTransform, X(), Y());
}

std::string TTransformShearItem::GetCaption() const
{
    return PairCaption(messages::ShearCaption);
}

void TTransformShearItem::SetAsString(std::string_view aText)
{
    const auto [x, y] = SplitPair(aText);
    const double xValue = StrToFloatInvariant(x);
    const double yValue = StrToFloatInvariant(y);
    Assign(TDPoint{xValue, yValue});
}

void TTransformRotationItem::SetAngle(double aValue)
{
    FAngle = aValue;
    Changed();
}

std::unique_ptr<TTransformItem> TTransformRotationItem::CreateCopy() const
{
    return std::make_unique<TTransformRotationItem>(FAngle);
}

void TTransformRotationItem::AddTo(TCoordSpace& aTransform) const
{
    AddRotation(aTransform, FAngle);
}

std::string TTransformRotationItem::GetCaption() const
{
    // The stored radians go through AngleToStr in the afDegree360 format, which is where the range
    // error named in the declaration can come from.
    return messages::RotationCaption + AngleToStr(false, TAngleFormat::afDegree360, FAngle);
}

std::string TTransformRotationItem::GetAsString() const
{
    return FormatGeneral(FAngle);
}

void TTransformRotationItem::SetAsString(std::string_view aText)
{
    // The whole text is the one angle in radians; nothing is split.
    SetAngle(StrToFloatInvariant(aText));
}

} // namespace orbis
