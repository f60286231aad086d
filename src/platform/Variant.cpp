/*
 * Implements VariantInit, VariantClear and VariantCopy for a small VARIANT whose only owned
 * resource is a BSTR, and TVariant, which owns exactly one VARIANT and clears it when destroyed.
 * Copies duplicate the string, moves hand the pointer over and leave the source empty, and
 * assignment swaps with its by-value argument. The factory functions start from an empty value and
 * set the type tag and the matching union member.
 */
#include "platform/Variant.h"

#include "platform/WideString.h"

#include <cstring>
#include <utility>

void VariantInit(VARIANT* aValue)
{
    // Zeroing the whole struct clears the reserved fields and leaves bstrVal null.
    std::memset(aValue, 0, sizeof(VARIANT));
    aValue->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* aValue)
{
    if (!aValue)
        return E_POINTER;
    // Only a string owns memory; every other type is simply reset.
    if (aValue->vt == VT_BSTR)
        SysFreeString(aValue->bstrVal);
    VariantInit(aValue);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* aTarget, const VARIANT* aSource)
{
    if (!aTarget || !aSource)
        return E_POINTER;
    // Without this early return, clearing the target would free the source's string before it is
    // copied.
    if (aTarget == aSource)
        return S_OK;
    // The plain struct copy brings over the tag and any scalar; for a string the shared pointer is
    // then replaced by a copy of its own.
    VariantClear(aTarget);
    *aTarget = *aSource;
    if (aSource->vt == VT_BSTR && aSource->bstrVal)
    {
        aTarget->bstrVal = SysAllocStringLen(aSource->bstrVal, SysStringLen(aSource->bstrVal));
        if (!aTarget->bstrVal)
        {
            // On failure the target is reset to empty, so it never keeps the source's pointer.
            VariantInit(aTarget);
            return E_OUTOFMEMORY;
        }
    }
    return S_OK;
}

namespace orbis
{

TVariant::TVariant(const TVariant& anOther) : TVariant(anOther.FValue) {}

TVariant::TVariant(const VARIANT& aValue)
{
    VariantInit(&FValue);
    VariantCopy(&FValue, &aValue);
}

TVariant::TVariant(TVariant&& anOther) noexcept : FValue(anOther.FValue)
{
    // Resetting the source keeps its destructor from freeing the string this object now owns.
    VariantInit(&anOther.FValue);
}

// Copy-and-swap serves both copy and move assignment; the old value is freed when anOther is
// destroyed.
TVariant& TVariant::operator=(TVariant anOther) noexcept
{
    std::swap(FValue, anOther.FValue);
    return *this;
}

TVariant TVariant::Null()
{
    TVariant result;
    result.FValue.vt = VT_NULL;
    return result;
}

TVariant TVariant::FromInt32(std::int32_t aValue)
{
    TVariant result;
    result.FValue.vt = VT_I4;
    result.FValue.lVal = aValue;
    return result;
}

TVariant TVariant::FromInt64(std::int64_t aValue)
{
    TVariant result;
    result.FValue.vt = VT_I8;
    result.FValue.llVal = aValue;
    return result;
}

TVariant TVariant::FromDouble(double aValue)
{
    TVariant result;
    result.FValue.vt = VT_R8;
    result.FValue.dblVal = aValue;
    return result;
}

TVariant TVariant::FromCurrency(std::int64_t aScaled)
{
    TVariant result;
    result.FValue.vt = VT_CY;
    // An amount of 12.34 is passed as 123400.
    result.FValue.cyVal.int64 = aScaled;
    return result;
}

TVariant TVariant::FromDate(double aDays)
{
    TVariant result;
    result.FValue.vt = VT_DATE;
    result.FValue.date = aDays;
    return result;
}

TVariant TVariant::FromBool(bool aValue)
{
    TVariant result;
    result.FValue.vt = VT_BOOL;
    result.FValue.boolVal = aValue ? VARIANT_TRUE : VARIANT_FALSE;
    return result;
}

TVariant TVariant::FromUtf8(std::string_view aText)
{
    TVariant result;
    result.FValue.vt = VT_BSTR;
    result.FValue.bstrVal = AllocBStr(aText);
    return result;
}

std::string TVariant::AsUtf8() const
{
    // No conversion is made; FromInt32(5).AsUtf8() is "".
    return FValue.vt == VT_BSTR ? BStrToUtf8(FValue.bstrVal) : std::string();
}

} // namespace orbis
