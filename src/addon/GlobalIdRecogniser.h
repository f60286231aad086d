#pragma once

#include <memory>
#include <string_view>

namespace orbis
{

/// The recogniser of global identifiers' text form (a GUID, braces or parentheses optional,
/// hyphens optional, followed by a decimal number), without regard to case. Compiled once per
/// process and shared by every helper.
class TGlobalIdRecogniser
{
public:
    TGlobalIdRecogniser();
    ~TGlobalIdRecogniser();
    TGlobalIdRecogniser(const TGlobalIdRecogniser&) = delete;
    TGlobalIdRecogniser& operator=(const TGlobalIdRecogniser&) = delete;

    bool Matches(std::string_view aText) const;

    static std::shared_ptr<const TGlobalIdRecogniser> Shared()
    {
        static const auto shared = std::make_shared<const TGlobalIdRecogniser>();
        return shared;
    }

private:
    struct TCompiled;
    std::unique_ptr<TCompiled> FCompiled;
};

/// The pattern both recognisers compile.
inline constexpr const char* GlobalIdPattern =
    "^[{(]?[0-9A-F]{8}[-]?(?:[0-9A-F]{4}[-]?){3}[0-9A-F]{12}[)}]?[0-9]+$";

} // namespace orbis
