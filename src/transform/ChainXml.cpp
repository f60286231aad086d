/*
 * Wraps the chain's XML form in a standalone pugixml document: saving appends a "Transformation"
 * root, fills it through SaveToXML and prints it without a declaration; loading parses the text
 * and passes the root element to LoadFromXML.
 */
#include "transform/ChainXml.h"

#include "base/Error.h"
#include "transform/TransformData.h"

#include <pugixml.hpp>

#include <sstream>

namespace orbis
{

std::string ChainToXmlText(const TTransformData& aChain)
{
    pugi::xml_document document;
    aChain.SaveToXML(document.append_child("Transformation"));
    std::ostringstream text;
    document.save(text, "  ", pugi::format_default | pugi::format_no_declaration);
    return text.str();
}

void ChainFromXmlText(TTransformData& aChain, std::string_view aText)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(aText.data(), aText.size());
    if (!parsed)
        throw EError(std::string("Ошибка в XML трансформации: ") + parsed.description());
    // document_element is the first element of the document, whatever its name.
    aChain.LoadFromXML(document.document_element());
}

} // namespace orbis
