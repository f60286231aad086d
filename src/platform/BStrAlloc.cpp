/*
 * Lays out each BSTR in one malloc block: a 4-byte byte count, then the UTF-16 units and a null
 * terminator, with the BSTR pointing at the units; every function here reaches the count or the
 * block 4 bytes before that pointer.
 */
#include "platform/WideString.h"

#include "platform/BStrBlock.h"

#include <cstdlib>
#include <cstring>

// A BSTR points just past a 32-bit byte count, as on Windows, so SysStringLen is O(1) and
// embedded nulls survive.

namespace orbis
{

BSTR AllocBStrBlock(std::uint32_t aLength)
{
    // Room for the count, aLength units and the terminator; for aLength 3 that is 4 + 4 * 2 = 12
    // bytes, and the stored count is 3 * 2 = 6.
    auto* block = static_cast<std::uint8_t*>(std::malloc(4 + (std::size_t{aLength} + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const std::uint32_t byteCount = aLength * static_cast<std::uint32_t>(sizeof(OLECHAR));
    std::memcpy(block, &byteCount, 4);
    auto* text = reinterpret_cast<OLECHAR*>(block + 4);
    text[aLength] = 0;
    return text;
}

// Rewrites the count prefix and puts the terminator right after the kept units.
BSTR CutBStrBlock(BSTR aText, std::uint32_t aLength)
{
    const std::uint32_t byteCount = aLength * static_cast<std::uint32_t>(sizeof(OLECHAR));
    std::memcpy(reinterpret_cast<std::uint8_t*>(aText) - 4, &byteCount, 4);
    aText[aLength] = 0;
    return aText;
}

} // namespace orbis

using orbis::AllocBStrBlock;

BSTR SysAllocStringLen(const OLECHAR* aText, std::uint32_t aLength)
{
    OLECHAR* text = AllocBStrBlock(aLength);
    if (!text)
        return nullptr;
    // A null source gives aLength zero units instead of leaving the block uninitialized.
    if (aText)
        std::memcpy(text, aText, aLength * sizeof(OLECHAR));
    else
        std::memset(text, 0, aLength * sizeof(OLECHAR));
    return text;
}

BSTR SysAllocString(const OLECHAR* aText)
{
    if (!aText)
        return nullptr;
    std::uint32_t length = 0;
    while (aText[length])
        ++length;
    return SysAllocStringLen(aText, length);
}

// Frees from the count prefix, so only pointers from these allocators may be passed here.
void SysFreeString(BSTR aText)
{
    if (aText)
        std::free(reinterpret_cast<std::uint8_t*>(aText) - 4);
}

std::uint32_t SysStringLen(const OLECHAR* aText)
{
    if (!aText)
        return 0;
    std::uint32_t byteCount = 0;
    std::memcpy(&byteCount, reinterpret_cast<const std::uint8_t*>(aText) - 4, 4);
    return byteCount / static_cast<std::uint32_t>(sizeof(OLECHAR));
}
