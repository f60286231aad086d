#pragma once

#include "platform/Com.h"
#include "platform/Utf16.h"

#include <string>
#include <string_view>

// Wide strings of the COM boundary (BSTR: UTF-16, length-prefixed, null-terminated) and the
// UTF-8 <-> UTF-16 conversions the core uses at that boundary.

#if defined(_WIN32)
// The system's own automation strings, so that a BSTR crosses any boundary.
extern "C"
{
    BSTR ORBIS_STDCALL SysAllocString(const OLECHAR* aText);
    BSTR ORBIS_STDCALL SysAllocStringLen(const OLECHAR* aText, std::uint32_t aLength);
    void ORBIS_STDCALL SysFreeString(BSTR aText);
    std::uint32_t ORBIS_STDCALL SysStringLen(const OLECHAR* aText);
}
#else
BSTR SysAllocString(const OLECHAR* aText);
BSTR SysAllocStringLen(const OLECHAR* aText, std::uint32_t aLength);
void SysFreeString(BSTR aText);
/// Length in characters; 0 for a null BSTR (null is the empty string in COM).
std::uint32_t SysStringLen(const OLECHAR* aText);
#endif

namespace orbis
{

/// Owns one BSTR, like the platform's WideString: frees it on destruction.
class TBStr
{
public:
    TBStr() = default;
    explicit TBStr(std::string_view aUtf8);
    explicit TBStr(std::u16string_view aText);
    TBStr(const TBStr& anOther);
    TBStr(TBStr&& anOther) noexcept : FText(anOther.FText) { anOther.FText = nullptr; }
    TBStr& operator=(TBStr anOther) noexcept
    {
        std::swap(FText, anOther.FText);
        return *this;
    }
    ~TBStr() { SysFreeString(FText); }

    /// The BSTR to pass as an in argument; still owned by this object.
    BSTR Get() const { return FText; }
    /// Frees the current text and returns the slot for an out argument.
    BSTR* Out()
    {
        SysFreeString(FText);
        FText = nullptr;
        return &FText;
    }
    /// Gives up ownership (to return through an out argument).
    BSTR Detach()
    {
        BSTR result = FText;
        FText = nullptr;
        return result;
    }

    std::u16string_view View() const { return {FText ? FText : u"", SysStringLen(FText)}; }
    std::string ToUtf8() const { return Utf16ToUtf8(View()); }
    bool Empty() const { return SysStringLen(FText) == 0; }

private:
    BSTR FText = nullptr;
};

/// Text of a BSTR that the caller does not own (an in argument) as UTF-8.
inline std::string BStrToUtf8(const OLECHAR* aText)
{
    return Utf16ToUtf8({aText ? aText : u"", SysStringLen(aText)});
}

/// A freshly allocated BSTR for an out argument; the receiver frees it.
inline BSTR AllocBStr(std::string_view aUtf8)
{
    return TBStr(aUtf8).Detach();
}

} // namespace orbis
