#include "shape/EncodingAdvisor.h"

// The Windows build carries no character detector: the advisor decides by the .cpg, valid UTF-8,
// the language byte and the user's choice, and otherwise takes its default.

namespace orbis
{

std::optional<std::uint32_t> DetectTextCodePage(std::string_view)
{
    return std::nullopt;
}

} // namespace orbis
