/*
 * Writes the transformation chain into a pugixml node as one Transform element per item, and reads
 * a chain back from such elements. SaveToXML first removes the node's Transform element children
 * and leaves its other children in place. It then appends one element per item in chain order: a
 * Type attribute plus the item's numbers as attributes. LoadFromXML clears the chain and rebuilds
 * it from the node's Transform elements in document order through Add. Numbers go out through
 * FormatShortest and come back through StrToFloatInvariant, so the stored text does not depend on
 * the user's decimal separator.
 */
#include "transform/TransformData.h"

#include "base/Error.h"
#include "base/NumberFormat.h"
#include "transform/Messages.h"
#include "transform/TransformItems.h"

#include <pugixml.hpp>

// The chain's XML form on a pugixml tree.

namespace orbis
{

namespace
{

// The same name is used for writing elements and for finding them again, so only these children
// are replaced on save or read on load.
constexpr const char* XmlElement = "Transform";

// Elements only: a processing instruction may carry the same name.
bool IsTransformElement(const pugi::xml_node& aNode)
{
    return aNode.type() == pugi::node_element && std::string_view(aNode.name()) == XmlElement;
}

// A missing attribute reads as 0; a present one must be a number.
double XmlNumber(const pugi::xml_node& anElement, const char* aName)
{
    const pugi::xml_attribute attribute = anElement.attribute(aName);
    return attribute ? StrToFloatInvariant(attribute.value()) : 0.0;
}

// The shortest text that reads back to the same double, whatever the user's separator.
void SetXmlNumber(pugi::xml_node& anElement, const char* aName, double aValue)
{
    anElement.append_attribute(aName).set_value(FormatShortest(aValue).c_str());
}

} // namespace

void TTransformData::SaveToXML(pugi::xml_node aNode) const
{
    for (pugi::xml_node child = aNode.first_child(); child;)
    {
        // The next sibling is taken before the removal, because a removed node's handle no longer
        // leads on to its siblings.
        const pugi::xml_node next = child.next_sibling();
        if (IsTransformElement(child))
            aNode.remove_child(child);
        child = next;
    }
    for (const auto& item : FItems)
    {
        // Items are told apart by dynamic_cast in this order. Any other class raises EError naming
        // its ClassName; by then the old elements are gone and the earlier items' elements are
        // already appended.
        if (const auto* translation = dynamic_cast<const TTransformTranslationItem*>(item.get()))
        {
            pugi::xml_node element = aNode.append_child(XmlElement);
            element.append_attribute("Type").set_value("Translation");
            SetXmlNumber(element, "X", translation->X());
            SetXmlNumber(element, "Y", translation->Y());
        }
        else if (const auto* scaling = dynamic_cast<const TTransformScalingItem*>(item.get()))
        {
            pugi::xml_node element = aNode.append_child(XmlElement);
            element.append_attribute("Type").set_value("Scaling");
            SetXmlNumber(element, "X", scaling->X());
            SetXmlNumber(element, "Y", scaling->Y());
        }
        else if (const auto* rotation = dynamic_cast<const TTransformRotationItem*>(item.get()))
        {
            pugi::xml_node element = aNode.append_child(XmlElement);
            element.append_attribute("Type").set_value("Rotation");
            SetXmlNumber(element, "Angle", rotation->Angle());
        }
        else
            throw EError(std::string(messages::SaveToXmlUnknownItem) + item->ClassName() + "\"");
    }
}

void TTransformData::LoadFromXML(pugi::xml_node aNode)
{
    InUpdateBlock(
        [&]
        {
            // Clear runs before any element is read. An unknown Type raises partway through, after
            // the elements before it were added.
            Clear();
            // children(XmlElement) matches on name alone, so the check below is what keeps only
            // element nodes.
            for (pugi::xml_node element : aNode.children(XmlElement))
            {
                if (!IsTransformElement(element))
                    continue;
                // A missing Type attribute reads as an empty string, which matches none of the
                // three names and ends in the unknown-type error.
                const std::string type = element.attribute("Type").value();
                if (type == "Translation")
                    Add(std::make_unique<TTransformTranslationItem>(XmlNumber(element, "X"),
                                                                    XmlNumber(element, "Y")));
                else if (type == "Scaling")
                    Add(std::make_unique<TTransformScalingItem>(XmlNumber(element, "X"),
                                                                XmlNumber(element, "Y")));
                else if (type == "Rotation")
                    Add(std::make_unique<TTransformRotationItem>(XmlNumber(element, "Angle")));
                else
                    throw EError(std::string(messages::LoadFromXmlUnknownType) + type + "\"");
            }
        });
}

} // namespace orbis
