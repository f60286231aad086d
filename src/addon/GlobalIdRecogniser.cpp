/*
 * Compiles GlobalIdPattern once with PCRE2, without regard to case, and tests texts against it.
 * The compiled code sits behind the private TCompiled struct, so the header needs no pcre2.h.
 * Construction raises EError when compilation fails, and the destructor frees the code.
 */
#include "addon/GlobalIdRecogniser.h"

#include "base/Error.h"

// This must be defined before pcre2.h is included, to select the 8-bit code-unit API that takes
// the UTF-8 bytes as they are.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>

namespace orbis
{

struct TGlobalIdRecogniser::TCompiled
{
    pcre2_code* Code = nullptr;
};

TGlobalIdRecogniser::TGlobalIdRecogniser() : FCompiled(std::make_unique<TCompiled>())
{
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    FCompiled->Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(GlobalIdPattern), PCRE2_ZERO_TERMINATED,
                                    PCRE2_CASELESS, &errorCode, &errorOffset, nullptr);
    if (!FCompiled->Code)
        throw EError("Cannot compile the global identifier pattern (PCRE2 error " + std::to_string(errorCode) + ")");
}

TGlobalIdRecogniser::~TGlobalIdRecogniser()
{
    pcre2_code_free(FCompiled->Code);
}

bool TGlobalIdRecogniser::Matches(std::string_view aText) const
{
    // Each call allocates its own match data and frees it, so the object keeps no per-match state;
    // if the allocation fails, the answer is false.
    pcre2_match_data* matchData = pcre2_match_data_create_from_pattern(FCompiled->Code, nullptr);
    if (!matchData)
        return false;
    // Empty matches are not accepted.
    const int result = pcre2_match(FCompiled->Code, reinterpret_cast<PCRE2_SPTR>(aText.data()), aText.size(), 0,
                                   PCRE2_NOTEMPTY, matchData, nullptr);
    pcre2_match_data_free(matchData);
    // pcre2_match returns a positive count only on a match, so every error code also reads as no
    // match.
    return result > 0;
}

} // namespace orbis
