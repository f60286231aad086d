#include "platform/BStrBlock.h"

#include "platform/WideString.h"

// Blocks of the system's automation strings: the system owns their length prefix, so a block
// is cut by reallocation.

extern "C" std::int32_t ORBIS_STDCALL SysReAllocStringLen(BSTR* aText, const OLECHAR* aSource,
                                                          std::uint32_t aLength);

namespace orbis
{

BSTR AllocBStrBlock(std::uint32_t aLength)
{
    return SysAllocStringLen(nullptr, aLength);
}

BSTR CutBStrBlock(BSTR aText, std::uint32_t aLength)
{
    if (SysStringLen(aText) == aLength)
        return aText;
    BSTR text = aText;
    if (!SysReAllocStringLen(&text, aText, aLength))
    {
        SysFreeString(aText);
        return nullptr;
    }
    return text;
}

} // namespace orbis
