#pragma once

#include "platform/Com.h"

#include <cstdint>

// Raw BSTR blocks for text decoded straight into a string, so that a conversion needs no
// second copy. Only the platform's string code uses these.

namespace orbis
{

/// A BSTR with room for aLength units and its terminator, the units left to the caller; null
/// when memory is out.
BSTR AllocBStrBlock(std::uint32_t aLength);
/// Makes a block from AllocBStrBlock hold its first aLength units (aLength not above the room),
/// terminated; the block may move. Null when memory is out (the block is then freed).
BSTR CutBStrBlock(BSTR aText, std::uint32_t aLength);

} // namespace orbis
