// Number and angle texts: StrToFloatInvariant and its Try form, StrToAngle, and the formats whose
// texts they must read back. Bad text may only raise the documented errors.
#include "FuzzSupport.h"

#include "base/NumberFormat.h"
#include "transform/AngleNotation.h"
#include "transform/GeometryErrors.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

using namespace orbis;

namespace
{

void CheckNumber(std::string_view aText)
{
    double tried = 0.0;
    const bool ok = TryStrToFloatInvariant(aText, tried);
    double raised = 0.0;
    bool raisedOk = true;
    try
    {
        raised = StrToFloatInvariant(aText);
    }
    catch (const EConvertError&)
    {
        raisedOk = false;
    }
    // Both forms read the same way, and a number read is always finite.
    if (ok != raisedOk || (ok && (!std::isfinite(tried) || std::memcmp(&tried, &raised, sizeof tried) != 0)))
        std::abort();
    if (!ok)
        return;

    // The machine form reads back to the very same double.
    double back = 0.0;
    if (!TryStrToFloatInvariant(FormatShortest(tried), back) || back != tried)
        std::abort();
    // The user-facing forms only have to be written; both separators must be readable text.
    for (char separator : {'.', ','})
    {
        double general = 0.0;
        const std::string text = FormatGeneral(tried, separator);
        if (std::fabs(tried) < 1e300 && !TryStrToFloatInvariant(text, general))
            std::abort();
        (void)FormatFixed(tried, static_cast<int>(aText.size() % 24), separator);
    }
}

void CheckAngle(std::string_view aText)
{
    double angle = 0.0;
    try
    {
        angle = StrToAngle(aText);
    }
    catch (const EGeometryException&)
    {
        return;
    }
    std::string shown;
    try
    {
        shown = AngleToStr(false, TAngleFormat::afDegree360, angle);
        (void)AngleToStr(true, TAngleFormat::afDegree180, angle);
    }
    catch (const ERangeError&)
    {
        return; // too many degrees for the notation: documented
    }
    // The notation reads back to the same direction, to the rounding of its seconds.
    double again = 0.0;
    try
    {
        again = StrToAngle(shown);
    }
    catch (const EGeometryException&)
    {
        std::abort();
    }
    const double turn = 2 * std::numbers::pi;
    double difference = std::fmod(std::fabs(again - angle), turn);
    difference = std::min(difference, turn - difference);
    const double halfSecond = 0.5 / 3600 * std::numbers::pi / 180;
    if (!(difference <= halfSecond * 1.01 + 1e-9 * std::max(1.0, std::fabs(angle))))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize)
{
    const std::string_view text(reinterpret_cast<const char*>(aData), aSize);
    CheckNumber(text);
    CheckAngle(text);
    return 0;
}
