// The chain's strings form: one item per line, "T(10 20)".
#include "ChainCheck.h"
#include "FuzzSupport.h"

using namespace orbis;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize)
{
    // The input is split at each '\n'. The text after the last newline becomes a final line even
    // when empty, so "T(1 2)\n" yields two lines.
    const std::string_view bytes = fuzz::AsText({aData, aSize});
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string_view::npos; start = end + 1)
        lines.emplace_back(bytes.substr(start, end - start));
    lines.emplace_back(bytes.substr(start));

    TTransformData chain;
    try
    {
        // A load error is ignored. The chain is still checked with the items it holds.
        chain.LoadFromStrings(lines);
    }
    catch (const EError&)
    {
    }
    fuzz::CheckLoadedChain(chain);
    return 0;
}
