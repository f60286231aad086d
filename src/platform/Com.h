#pragma once

// The COM ABI as the module boundary needs it. On Windows these names come from the system
// headers; here they are declared with the same layout so the interfaces read the same on both.

#include <cstdint>
#include <string>

#if defined(_WIN32) && !defined(_WIN64)
#define ORBIS_STDCALL __stdcall
#else
#define ORBIS_STDCALL
#endif

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using HWND = std::uintptr_t;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

constexpr bool SUCCEEDED(HRESULT aResult) { return aResult >= 0; }
constexpr bool FAILED(HRESULT aResult) { return aResult < 0; }

struct GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

/// The registry text form: braces, groups of 8-4-4-4-12 upper-case hexadecimal digits.
std::string GuidToString(const GUID& aGuid);
/// Accepts the registry text form in either case; false for anything else.
bool TryStringToGuid(const std::string& aText, GUID& aGuid);

/// Every interface that crosses the module boundary derives from this.
struct IUnknown
{
    static constexpr GUID Iid{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    virtual HRESULT ORBIS_STDCALL QueryInterface(REFIID aIid, void** anObject) = 0;
    virtual ULONG ORBIS_STDCALL AddRef() = 0;
    virtual ULONG ORBIS_STDCALL Release() = 0;

protected:
    ~IUnknown() = default;
};

/// A minimal stream, enough for the picture slot of the add-on interface.
struct IStream : IUnknown
{
    static constexpr GUID Iid{0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    virtual HRESULT ORBIS_STDCALL Read(void* aBuffer, ULONG aCount, ULONG* aRead) = 0;
    virtual HRESULT ORBIS_STDCALL Write(const void* aBuffer, ULONG aCount, ULONG* aWritten) = 0;

protected:
    ~IStream() = default;
};

struct ISupportErrorInfo : IUnknown
{
    static constexpr GUID Iid{0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
    virtual HRESULT ORBIS_STDCALL InterfaceSupportsErrorInfo(REFIID aIid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

/// The error object a failing automation call leaves for its caller.
struct IErrorInfo : IUnknown
{
    static constexpr GUID Iid{0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
#if defined(_WIN32)
    // The system's error object has the full automation layout.
    virtual HRESULT ORBIS_STDCALL GetGUID(GUID* aGuid) = 0;
    virtual HRESULT ORBIS_STDCALL GetSource(BSTR* aSource) = 0;
    virtual HRESULT ORBIS_STDCALL GetDescription(BSTR* aDescription) = 0;
    virtual HRESULT ORBIS_STDCALL GetHelpFile(BSTR* aHelpFile) = 0;
    virtual HRESULT ORBIS_STDCALL GetHelpContext(ULONG* aHelpContext) = 0;
#else
    virtual HRESULT ORBIS_STDCALL GetSource(BSTR* aSource) = 0;
    virtual HRESULT ORBIS_STDCALL GetDescription(BSTR* aDescription) = 0;
#endif

protected:
    ~IErrorInfo() = default;
};

struct IClassFactory : IUnknown
{
    static constexpr GUID Iid{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    virtual HRESULT ORBIS_STDCALL CreateInstance(IUnknown* anOuter, REFIID aIid, void** anObject) = 0;
    virtual HRESULT ORBIS_STDCALL LockServer(std::int32_t aLock) = 0;

protected:
    ~IClassFactory() = default;
};
