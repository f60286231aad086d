#pragma once

// Helpers shared by the editors of this folder only.

namespace orbis::detail
{

/// Sets a flag for its lifetime and restores the previous value, also when an error passes.
class TFlagGuard
{
public:
    explicit TFlagGuard(bool& aFlag) : FFlag(aFlag), FOld(aFlag) { FFlag = true; }
    ~TFlagGuard() { FFlag = FOld; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

/// pi in extended precision, as the angle conversions use it.
constexpr long double Pi = 3.1415926535897932385L;

} // namespace orbis::detail
