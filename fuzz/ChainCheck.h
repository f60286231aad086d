#pragma once

#include "base/Error.h"
#include "base/NumberFormat.h"
#include "transform/TransformData.h"
#include "transform/TransformItems.h"

#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <vector>

// What every chain target checks once a chain has loaded: the chain composes, every item has a
// caption or a documented error, and each stored form reads back.
namespace orbis::fuzz
{

/// The values of an item as doubles (two for most kinds, one for a rotation).
inline std::vector<double> ItemValues(const TTransformItem& anItem)
{
    if (const auto* translation = dynamic_cast<const TTransformTranslationItem*>(&anItem))
        return {translation->X(), translation->Y()};
    if (const auto* scaling = dynamic_cast<const TTransformScalingItem*>(&anItem))
        return {scaling->X(), scaling->Y()};
    if (const auto* rotation = dynamic_cast<const TTransformRotationItem*>(&anItem))
        return {rotation->Angle()};
    if (const auto* shear = dynamic_cast<const TTransformShearItem*>(&anItem))
        return {shear->X(), shear->Y()};
    std::abort();
}

inline void CheckLoadedChain(const TTransformData& aChain)
{
    const TCoordSpace space = aChain.GetCoordSpace();
    (void)TransformPoint(space, TDPoint{1.0, 2.0});
    bool hasShear = false;
    for (int i = 0; i < aChain.Count(); ++i)
    {
        const TTransformItem& item = aChain.GetItem(i);
        hasShear = hasShear || dynamic_cast<const TTransformShearItem*>(&item) != nullptr;
        try
        {
            (void)item.GetCaption();
        }
        catch (const EError&)
        {
            // an angle too large for whole degrees: documented
        }
    }

    // Stream form: written with 15 digits, so it reads back (a value rounded up past the largest
    // double is refused as too large, which is the documented conversion error).
    const std::string stream = aChain.SaveToStreamText();
    TTransformData fromStream;
    try
    {
        fromStream.LoadFromStreamText(stream);
        if (fromStream.Count() != aChain.Count() || fromStream.SaveToStreamText() != stream)
            std::abort();
    }
    catch (const EConvertError&)
    {
    }

    std::vector<std::string> lines;
    aChain.SaveToStrings(lines);
    if (static_cast<int>(lines.size()) != aChain.Count())
        std::abort();

    // XML form: exact, since it stores the shortest text of each double; a shear has none.
    pugi::xml_document document;
    pugi::xml_node node = document.append_child("Chain");
    try
    {
        aChain.SaveToXML(node);
    }
    catch (const EError&)
    {
        if (!hasShear)
            std::abort();
        return;
    }
    TTransformData fromXml;
    fromXml.LoadFromXML(node);
    if (fromXml.Count() != aChain.Count())
        std::abort();
    for (int i = 0; i < aChain.Count(); ++i)
    {
        const std::vector<double> left = ItemValues(aChain.GetItem(i));
        const std::vector<double> right = ItemValues(fromXml.GetItem(i));
        if (left.size() != right.size())
            std::abort();
        for (std::size_t k = 0; k < left.size(); ++k)
            if (left[k] != right[k])
                std::abort();
    }
}

} // namespace orbis::fuzz
