// The clipboard block of chains as the editor pastes it: a 4-byte length prefix, then the stream
// form, read into a scratch chain and assigned to the edited one only when completely read.
#include "ChainCheck.h"
#include "FuzzSupport.h"

#include "transform/widgets/TransformClipboard.h"

using namespace orbis;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize)
{
    const QByteArray block(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    const std::optional<std::string> stream = ReadTransformClipboardBlock(block);
    if (!stream)
        return 0; // not our format: the paste says so
    // The block never yields more than it holds, and writing the stream back gives the same block.
    if (stream->size() + 4 > aSize ||
        MakeTransformClipboardBlock(*stream) != block.left(static_cast<qsizetype>(stream->size() + 4)))
        std::abort();

    TTransformData edited;
    edited.Add(std::make_unique<TTransformTranslationItem>(1, 2));
    TTransformData scratch;
    try
    {
        scratch.LoadFromStreamText(*stream);
    }
    catch (const EError&)
    {
        // The edited chain keeps its items.
        if (edited.Count() != 1)
            std::abort();
        return 0;
    }
    edited.Assign(scratch);
    fuzz::CheckLoadedChain(edited);
    return 0;
}
