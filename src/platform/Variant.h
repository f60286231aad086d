#pragma once

#include "platform/Com.h"

#include <cstdint>
#include <string>
#include <string_view>

// The small VARIANT that crosses the boundary: empty, null, 32- and 64-bit integers, doubles,
// currency (scaled by 10000), dates (days since 1899-12-30), Booleans and wide strings.

enum VARENUM : std::uint16_t
{
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_I8 = 20,
};

struct CY
{
    std::int64_t int64;
};

struct VARIANT
{
    std::uint16_t vt;
    std::uint16_t wReserved1, wReserved2, wReserved3;
    union
    {
        std::int16_t iVal;
        std::int32_t lVal;
        std::int64_t llVal;
        double dblVal;
        CY cyVal;
        double date;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
    };
};
static_assert(sizeof(VARIANT) == 16);

void VariantInit(VARIANT* aValue);
/// Frees an owned string and leaves VT_EMPTY.
HRESULT VariantClear(VARIANT* aValue);
HRESULT VariantCopy(VARIANT* aTarget, const VARIANT* aSource);

namespace orbis
{

/// Owning C++ face of VARIANT.
class TVariant
{
public:
    TVariant() { VariantInit(&FValue); }
    TVariant(const TVariant& anOther);
    TVariant(TVariant&& anOther) noexcept;
    TVariant& operator=(TVariant anOther) noexcept;
    ~TVariant() { VariantClear(&FValue); }

    /// Copies a VARIANT the caller keeps.
    explicit TVariant(const VARIANT& aValue);

    static TVariant Null();
    static TVariant FromInt32(std::int32_t aValue);
    static TVariant FromInt64(std::int64_t aValue);
    static TVariant FromDouble(double aValue);
    /// aScaled is the amount times 10000.
    static TVariant FromCurrency(std::int64_t aScaled);
    static TVariant FromDate(double aDays);
    static TVariant FromBool(bool aValue);
    static TVariant FromUtf8(std::string_view aText);

    std::uint16_t Type() const { return FValue.vt; }
    bool IsNull() const { return FValue.vt == VT_NULL; }
    bool IsEmpty() const { return FValue.vt == VT_EMPTY; }
    const VARIANT& Raw() const { return FValue; }
    /// The VARIANT to pass by value: a shallow view, still owned by this object.
    VARIANT Pass() const { return FValue; }

    /// Text of a VT_BSTR value as UTF-8; empty for other types.
    std::string AsUtf8() const;

private:
    VARIANT FValue;
};

} // namespace orbis
