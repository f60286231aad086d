/*
 * Declares, as abstract structs, the COM-style tables that the host and the add-on module call
 * each other through: the host's services (identifier lists, the add-on manager, the map database,
 * the open project, error information) and the IZ7AddOn and IZ7AddOnEx interfaces the module
 * implements. Each struct derives only from IUnknown, so its methods take the slots after
 * IUnknown's three in declaration order. Records cross the boundary by pointer as the fixed-layout
 * Z7 records, and the protected destructor from ORBIS_INTERFACE_END keeps lifetime in AddRef and
 * Release.
 */
#pragma once

// The add-on services of the host and the add-on interfaces the module implements. Methods the
// module never calls are declared as reserved slots so that each called method sits at its fixed
// position in the interface; a host implements the reserved ones as it likes (E_NOTIMPL by default).

#include "hostapi/OrbisApi.h"
#include "hostapi/Z7Records.h"
#include "platform/Com.h"

#include <cstdint>

// Each expansion adds one virtual method whose default body returns E_NOTIMPL. Throughout this
// file n equals the slot's position after IUnknown's methods: in IZ7GISDatabase, GetAreaInfo
// follows Reserved1 to Reserved3 and is slot 4. Adding, removing or moving a use shifts every
// later method and breaks the binary layout.
#define Z7_RESERVED(n)                                                                                         \
    virtual HRESULT ORBIS_STDCALL Reserved##n() { return E_NOTIMPL; }

namespace orbis
{

/// A list of identifiers made by the host.
struct IZ7IDsList : IUnknown
{
    // Identifier the interface is asked for by through QueryInterface; it must match on both sides
    // of the boundary.
    static constexpr GUID Iid{0x7B2D0001, 0x1C3A, 0x4F5B, {0x8E, 0x21, 0x6D, 0x40, 0x5A, 0x9B, 0x20, 0x01}};
    // Fills the caller's 16-byte TZ7ID with the identifier at anIndex; GetCount gives how many the
    // list holds.
    virtual HRESULT ORBIS_STDCALL GetItem(std::int32_t anIndex, TZ7ID* anId) = 0;
    virtual HRESULT ORBIS_STDCALL GetCount(std::int32_t* aCount) = 0;
    Z7_RESERVED(3)
    Z7_RESERVED(4)
    Z7_RESERVED(5)
    Z7_RESERVED(6)
    ORBIS_INTERFACE_END(IZ7IDsList)
};

/// Parameters of a notification; this module reads none.
struct IZ7ParamsList : IUnknown
{
    static constexpr GUID Iid{0x7B2D0002, 0x1C3A, 0x4F5B, {0x8E, 0x21, 0x6D, 0x40, 0x5A, 0x9B, 0x20, 0x02}};
    // Seven reserved slots and nothing callable: the module only receives this interface as
    // Notify's parameter.
    Z7_RESERVED(1)
    Z7_RESERVED(2)
    Z7_RESERVED(3)
    Z7_RESERVED(4)
    Z7_RESERVED(5)
    Z7_RESERVED(6)
    Z7_RESERVED(7)
    ORBIS_INTERFACE_END(IZ7ParamsList)
};

/// The macro records an add-on offers; made by the module.
struct IZ7MacroAttrsList : IUnknown
{
    static constexpr GUID Iid{0x7B2D0003, 0x1C3A, 0x4F5B, {0x8E, 0x21, 0x6D, 0x40, 0x5A, 0x9B, 0x20, 0x03}};
    // Fills the caller's 236-byte TZ7MacroAttrs with entry i.
    virtual HRESULT ORBIS_STDCALL GetItem(std::int32_t i, TZ7MacroAttrs* anItem) = 0;
    virtual HRESULT ORBIS_STDCALL GetCount(std::int32_t* aCount) = 0;
    virtual HRESULT ORBIS_STDCALL Clear() = 0;
    /// i < 0 appends; otherwise inserts at i (0 to count).
    virtual HRESULT ORBIS_STDCALL Add(std::int32_t i, const TZ7MacroAttrs* anItem) = 0;
    // The protected non-virtual destructor from this macro stops delete through an interface
    // pointer, so objects end only through Release.
    ORBIS_INTERFACE_END(IZ7MacroAttrsList)
};

/// The host's add-on manager: the object handed to IZ7AddOn.Initialize.
struct IZ7AddOnManager : IUnknown
{
    static constexpr GUID Iid{0x7B2D0004, 0x1C3A, 0x4F5B, {0x8E, 0x21, 0x6D, 0x40, 0x5A, 0x9B, 0x20, 0x04}};
    // Returns a plain window handle through the out pointer; it carries no reference count to
    // release.
    virtual HRESULT ORBIS_STDCALL GetMainWindow(HWND* aWindow) = 0;
    virtual HRESULT ORBIS_STDCALL GetApplicationWindow(HWND* aWindow) = 0;
    Z7_RESERVED(3)
    ORBIS_INTERFACE_END(IZ7AddOnManager)
};

// Only the identifier and two reserved slots are declared, so the module can ask for this
// interface but call nothing on it.
struct IZ7ServerModule : IUnknown
{
    static constexpr GUID Iid{0x7B2D0005, 0x1C3A, 0x4F5B, {0x8E, 0x21, 0x6D, 0x40, 0x5A, 0x9B, 0x20, 0x05}};
    Z7_RESERVED(1)
    Z7_RESERVED(2)
    ORBIS_INTERFACE_END(IZ7ServerModule)
};

/// Map-database service: maps, layers, territories.
struct IZ7GISDatabase : IUnknown
{
    static constexpr GUID Iid{0x7B2D0006, 0x1C3A, 0x4F5B, {0x8E, 0x21, 0x6D, 0x40, 0x5A, 0x9B, 0x20, 0x06}};
    Z7_RESERVED(1)
    Z7_RESERVED(2)
    Z7_RESERVED(3)
    virtual HRESULT ORBIS_STDCALL GetAreaInfo(const TZ7ID* anAreaId, TZ7AreaInfo* anInfo) = 0;
    Z7_RESERVED(5)
    virtual HRESULT ORBIS_STDCALL GetMapInfo(const TZ7ID* aMapId, TZ7MapInfo* anInfo) = 0;
    // Gives the map's layer identifiers as an IZ7IDsList, read back with GetCount and GetItem.
    virtual HRESULT ORBIS_STDCALL GetMapLayers(const TZ7ID* aMapId, IZ7IDsList** aLayers) = 0;
    virtual HRESULT ORBIS_STDCALL GetLayerInfo(const TZ7ID* aLayerId, TZ7LayerInfo* anInfo) = 0;
    virtual HRESULT ORBIS_STDCALL GetLayerStyles(const TZ7ID* aLayerId, IZ7IDsList** aStyles) = 0;
    Z7_RESERVED(10)
    Z7_RESERVED(11)
    Z7_RESERVED(12)
    Z7_RESERVED(13)
    Z7_RESERVED(14)
    Z7_RESERVED(15)
    Z7_RESERVED(16)
    Z7_RESERVED(17)
    Z7_RESERVED(18)
    Z7_RESERVED(19)
    Z7_RESERVED(20)
    Z7_RESERVED(21)
    Z7_RESERVED(22)
    Z7_RESERVED(23)
    ORBIS_INTERFACE_END(IZ7GISDatabase)
};

/// Service of the open project.
struct IZ7MapProject : IUnknown
{
    static constexpr GUID Iid{0x7B2D0007, 0x1C3A, 0x4F5B, {0x8E, 0x21, 0x6D, 0x40, 0x5A, 0x9B, 0x20, 0x07}};
    Z7_RESERVED(1)
    virtual HRESULT ORBIS_STDCALL GetProjectInfo(TZ7ProjectInfo* anInfo) = 0;
    Z7_RESERVED(3)
    Z7_RESERVED(4)
    Z7_RESERVED(5)
    Z7_RESERVED(6)
    Z7_RESERVED(7)
    virtual HRESULT ORBIS_STDCALL GetMaps(IZ7IDsList** aMaps) = 0;
    Z7_RESERVED(9)
    ORBIS_INTERFACE_END(IZ7MapProject)
};

// All 25 slots are reserved, so only the identifier and the table's length are fixed here.
struct IZ7MapObjects : IUnknown
{
    static constexpr GUID Iid{0x7B2D0008, 0x1C3A, 0x4F5B, {0x8E, 0x21, 0x6D, 0x40, 0x5A, 0x9B, 0x20, 0x08}};
    Z7_RESERVED(1)
    Z7_RESERVED(2)
    Z7_RESERVED(3)
    Z7_RESERVED(4)
    Z7_RESERVED(5)
    Z7_RESERVED(6)
    Z7_RESERVED(7)
    Z7_RESERVED(8)
    Z7_RESERVED(9)
    Z7_RESERVED(10)
    Z7_RESERVED(11)
    Z7_RESERVED(12)
    Z7_RESERVED(13)
    Z7_RESERVED(14)
    Z7_RESERVED(15)
    Z7_RESERVED(16)
    Z7_RESERVED(17)
    Z7_RESERVED(18)
    Z7_RESERVED(19)
    Z7_RESERVED(20)
    Z7_RESERVED(21)
    Z7_RESERVED(22)
    Z7_RESERVED(23)
    Z7_RESERVED(24)
    Z7_RESERVED(25)
    ORBIS_INTERFACE_END(IZ7MapObjects)
};

// Forty-four reserved slots; a method declared later must take the place of the Reserved entry
// with its position, not be inserted or appended elsewhere.
struct IZ7MapView : IUnknown
{
    static constexpr GUID Iid{0x7B2D0009, 0x1C3A, 0x4F5B, {0x8E, 0x21, 0x6D, 0x40, 0x5A, 0x9B, 0x20, 0x09}};
    Z7_RESERVED(1)
    Z7_RESERVED(2)
    Z7_RESERVED(3)
    Z7_RESERVED(4)
    Z7_RESERVED(5)
    Z7_RESERVED(6)
    Z7_RESERVED(7)
    Z7_RESERVED(8)
    Z7_RESERVED(9)
    Z7_RESERVED(10)
    Z7_RESERVED(11)
    Z7_RESERVED(12)
    Z7_RESERVED(13)
    Z7_RESERVED(14)
    Z7_RESERVED(15)
    Z7_RESERVED(16)
    Z7_RESERVED(17)
    Z7_RESERVED(18)
    Z7_RESERVED(19)
    Z7_RESERVED(20)
    Z7_RESERVED(21)
    Z7_RESERVED(22)
    Z7_RESERVED(23)
    Z7_RESERVED(24)
    Z7_RESERVED(25)
    Z7_RESERVED(26)
    Z7_RESERVED(27)
    Z7_RESERVED(28)
    Z7_RESERVED(29)
    Z7_RESERVED(30)
    Z7_RESERVED(31)
    Z7_RESERVED(32)
    Z7_RESERVED(33)
    Z7_RESERVED(34)
    Z7_RESERVED(35)
    Z7_RESERVED(36)
    Z7_RESERVED(37)
    Z7_RESERVED(38)
    Z7_RESERVED(39)
    Z7_RESERVED(40)
    Z7_RESERVED(41)
    Z7_RESERVED(42)
    Z7_RESERVED(43)
    Z7_RESERVED(44)
    ORBIS_INTERFACE_END(IZ7MapView)
};

// Six reserved slots; nothing of this service is called.
struct IZ7GeometryLib : IUnknown
{
    static constexpr GUID Iid{0x7B2D000A, 0x1C3A, 0x4F5B, {0x8E, 0x21, 0x6D, 0x40, 0x5A, 0x9B, 0x20, 0x0A}};
    Z7_RESERVED(1)
    Z7_RESERVED(2)
    Z7_RESERVED(3)
    Z7_RESERVED(4)
    Z7_RESERVED(5)
    Z7_RESERVED(6)
    ORBIS_INTERFACE_END(IZ7GeometryLib)
};

// Three reserved slots; nothing of this service is called.
struct IZ7Preferences : IUnknown
{
    static constexpr GUID Iid{0x7B2D000B, 0x1C3A, 0x4F5B, {0x8E, 0x21, 0x6D, 0x40, 0x5A, 0x9B, 0x20, 0x0B}};
    Z7_RESERVED(1)
    Z7_RESERVED(2)
    Z7_RESERVED(3)
    ORBIS_INTERFACE_END(IZ7Preferences)
};

/// The host's error-information service, reached through the manager object.
struct IZ7ErrorInfo : IUnknown
{
    static constexpr GUID Iid{0x7B2D000C, 0x1C3A, 0x4F5B, {0x8E, 0x21, 0x6D, 0x40, 0x5A, 0x9B, 0x20, 0x0C}};
    // Both texts hold at most 255 bytes of ANSI text; TZ7ShortString::Assign keeps only the first
    // 255 bytes of a longer one.
    virtual HRESULT ORBIS_STDCALL SetError(const TZ7String* aSource, const TZ7String* aMessage) = 0;
    virtual HRESULT ORBIS_STDCALL GetError(TZ7String* aSource, TZ7String* aMessage) = 0;
    ORBIS_INTERFACE_END(IZ7ErrorInfo)
};

/// Implemented by the add-on: how the host drives it.
struct IZ7AddOn : IUnknown
{
    static constexpr GUID Iid{0x7B2D000D, 0x1C3A, 0x4F5B, {0x8E, 0x21, 0x6D, 0x40, 0x5A, 0x9B, 0x20, 0x0D}};
    // Fills the caller's 120-byte TZ7AddOnAttrs at the offsets pinned in Z7Records.h.
    virtual HRESULT ORBIS_STDCALL GetAttrs(TZ7AddOnAttrs* anAttrs) = 0;
    virtual HRESULT ORBIS_STDCALL Initialize(IZ7AddOnManager* aManager) = 0;
    virtual HRESULT ORBIS_STDCALL Uninitialize() = 0;
    virtual HRESULT ORBIS_STDCALL GetMacroList(IZ7MacroAttrsList** aList) = 0;
    // aParams is a length-prefixed record of up to 255 bytes, not a null-terminated string.
    virtual HRESULT ORBIS_STDCALL ExecuteMacro(std::int32_t aCommand, const TZ7String* aParams) = 0;
    virtual HRESULT ORBIS_STDCALL Notify(std::int32_t anAdvise, IZ7ParamsList* aParams) = 0;
    virtual HRESULT ORBIS_STDCALL GetBitmap(IStream* aStream, std::int32_t aBitmap) = 0;
    ORBIS_INTERFACE_END(IZ7AddOn)
};

// A separate interface, not derived from IZ7AddOn: its first slot after IUnknown is
// ExecuteCommand, so it needs a pointer of its own.
struct IZ7AddOnEx : IUnknown
{
    static constexpr GUID Iid{0x7B2D000E, 0x1C3A, 0x4F5B, {0x8E, 0x21, 0x6D, 0x40, 0x5A, 0x9B, 0x20, 0x0E}};
    // Unlike ExecuteMacro, the parameters arrive as a BSTR, and two host objects come along that
    // declare no methods beyond IUnknown's.
    virtual HRESULT ORBIS_STDCALL ExecuteCommand(std::int32_t aCommand, BSTR aParameters,
                                                 IOrbisModuleProcessController* aController,
                                                 IOrbisResponseWriter* aResponseWriter) = 0;
    // Returns the interface named by aIid through an IUnknown pointer.
    virtual HRESULT ORBIS_STDCALL GetModuleInterface(REFIID aIid, IUnknown** aModuleInterface) = 0;
    ORBIS_INTERFACE_END(IZ7AddOnEx)
};

} // namespace orbis
