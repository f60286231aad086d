#include "addon/GlobalIdRecogniser.h"

#include <regex>
#include <string>

// The same pattern through the C++ standard library, where PCRE2 is not at hand.

namespace orbis
{

struct TGlobalIdRecogniser::TCompiled
{
    std::regex Pattern{GlobalIdPattern, std::regex::ECMAScript | std::regex::icase | std::regex::optimize};
};

TGlobalIdRecogniser::TGlobalIdRecogniser() : FCompiled(std::make_unique<TCompiled>()) {}

TGlobalIdRecogniser::~TGlobalIdRecogniser() = default;

bool TGlobalIdRecogniser::Matches(std::string_view aText) const
{
    // "$" of the other build's engine also matches before one final line break.
    if (!aText.empty() && aText.back() == '\n')
        aText.remove_suffix(1);
    return std::regex_search(aText.begin(), aText.end(), FCompiled->Pattern);
}

} // namespace orbis
