// The chain's stream form (as the clipboard and the command line carry it) and the command
// line's chain report built on it.
#include "ChainCheck.h"
#include "FuzzSupport.h"

#include "transform/ChainReport.h"

using namespace orbis;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize)
{
    const std::string_view bytes = fuzz::AsText({aData, aSize});
    TTransformData chain;
    try
    {
        chain.LoadFromStreamText(bytes);
    }
    catch (const EError&)
    {
        // Items read before the fault stay; they must be as usable as any others.
    }
    fuzz::CheckLoadedChain(chain);

    try
    {
        (void)ChainReport(std::string(bytes), {TDPoint{0.0, 0.0}, TDPoint{-1e10, 3.5}});
    }
    catch (const EError&)
    {
    }
    return 0;
}
