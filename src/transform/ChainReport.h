#pragma once

#include "transform/CoordSpace.h"

#include <string>
#include <vector>

namespace orbis
{

/// The text `orbis chain` prints for a chain in its stream form (<T(10 20)R(0.5)>): the chain
/// written back, each item's caption, the composed matrix, the decomposition text, the strings
/// and XML forms, and each point mapped through the chain. Lines end with "\n". A chain that does
/// not load, or text after its closing ">", raises EError naming the chain and the fault; an
/// item without an XML form is reported inside the text.
std::string ChainReport(const std::string& aStreamForm, const std::vector<TDPoint>& aPoints);

} // namespace orbis
