#pragma once

#include <string>
#include <string_view>

// The chain's XML form as a whole document, for callers that need no XML library of their own:
// a "Transformation" element whose "Transform" children are the chain's items (see
// TTransformData::SaveToXML), laid out with two-space indents as `orbis chain` shows it.

namespace orbis
{

class TTransformData;

/// The document of the chain. A shear raises as SaveToXML does.
std::string ChainToXmlText(const TTransformData& aChain);
/// Replaces the chain from such a document (the "Transform" elements of its root element, read
/// as LoadFromXML reads them). Text that is not well-formed XML raises EError.
void ChainFromXmlText(TTransformData& aChain, std::string_view aText);

} // namespace orbis
