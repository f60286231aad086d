// The chain's XML form: child elements "Transform" with "Type" and number attributes.
#include "ChainCheck.h"
#include "FuzzSupport.h"

#include <pugixml.hpp>

using namespace orbis;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize)
{
    pugi::xml_document document;
    if (!document.load_buffer(aData, aSize))
        return 0; // not XML: the document model refuses it before the chain sees it
    for (pugi::xml_node node : {pugi::xml_node(document), document.document_element()})
    {
        TTransformData chain;
        try
        {
            chain.LoadFromXML(node);
        }
        catch (const EError&)
        {
        }
        fuzz::CheckLoadedChain(chain);
    }
    return 0;
}
