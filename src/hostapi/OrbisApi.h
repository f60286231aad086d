#pragma once

// The host's automation object model, as the add-on calls it. Every method returns an HRESULT;
// callers wrap calls in OleCheck, which raises with the host's message on failure.
//
// Conventions of the boundary: in texts are BSTR (null is the empty text) that the callee must
// not free; out texts are BSTR* the caller frees; out interfaces come with a reference the
// caller releases; Booleans are VARIANT_BOOL; index -1 means append.

#include "platform/Com.h"
#include "platform/Variant.h"

#include <cstdint>

namespace orbis
{

struct IOrbisMapWindow;
struct IOrbisMainWindow;
struct IOrbisDb;
struct IOrbisProjectView;
struct IOrbisAreas;
struct IOrbisArea;
struct IOrbisDbTables;
struct IOrbisDbTable;
struct IOrbisDbFields;
struct IOrbisDbField;
struct IOrbisLayer;
struct IOrbisStyle;
struct IOrbisMapObjects;
struct IOrbisMapObject;
struct IOrbisMapView;
struct IOrbisMap;
struct IOrbisSemTables;
struct IOrbisSemTable;
struct IOrbisSemFieldInfos;
struct IOrbisSemData;
struct IOrbisShapes;
struct IOrbisShape;
struct IOrbisContour;
struct IOrbisContourPart;

#define ORBIS_INTERFACE_END(Name)                                                                              \
protected:                                                                                                     \
    ~Name() = default;

struct IOrbisApplication : IUnknown
{
    static constexpr GUID Iid{0x6A1C0001, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x01}};
    virtual HRESULT ORBIS_STDCALL get_MainWindow(IOrbisMainWindow** aWindow) = 0;
    /// Null (with S_OK) when no database is open.
    virtual HRESULT ORBIS_STDCALL get_ActiveDb(IOrbisDb** aDb) = 0;
    /// Null (with S_OK) when no project view is open.
    virtual HRESULT ORBIS_STDCALL get_ActiveProjectView(IOrbisProjectView** aView) = 0;
    ORBIS_INTERFACE_END(IOrbisApplication)
};

struct IOrbisMainWindow : IUnknown
{
    static constexpr GUID Iid{0x6A1C0002, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x02}};
    virtual HRESULT ORBIS_STDCALL get_MapWindow(IOrbisMapWindow** aWindow) = 0;
    ORBIS_INTERFACE_END(IOrbisMainWindow)
};

struct IOrbisMapWindow : IUnknown
{
    static constexpr GUID Iid{0x6A1C0003, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x03}};
    /// Redraws the map.
    virtual HRESULT ORBIS_STDCALL Invalidate() = 0;
    ORBIS_INTERFACE_END(IOrbisMapWindow)
};

struct IOrbisDb : IUnknown
{
    static constexpr GUID Iid{0x6A1C0004, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x04}};
    virtual HRESULT ORBIS_STDCALL get_Areas(IOrbisAreas** anAreas) = 0;
    virtual HRESULT ORBIS_STDCALL get_DbTables(IOrbisDbTables** aTables) = 0;
    virtual HRESULT ORBIS_STDCALL GetLayer(BSTR anId, IOrbisLayer** aLayer) = 0;
    virtual HRESULT ORBIS_STDCALL StyleExists(BSTR anId, VARIANT_BOOL* anExists) = 0;
    virtual HRESULT ORBIS_STDCALL GetStyle(BSTR anId, IOrbisStyle** aStyle) = 0;
    virtual HRESULT ORBIS_STDCALL get_MapObjects(IOrbisMapObjects** anObjects) = 0;
    /// The 12-character local identifier of object aNumber of the identifier space aSpaceId.
    virtual HRESULT ORBIS_STDCALL LocalIdFromGlobal(BSTR aSpaceId, std::int32_t aNumber, BSTR* aLocalId) = 0;
    ORBIS_INTERFACE_END(IOrbisDb)
};

struct IOrbisAreas : IUnknown
{
    static constexpr GUID Iid{0x6A1C0005, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x05}};
    virtual HRESULT ORBIS_STDCALL get_Count(std::int32_t* aCount) = 0;
    virtual HRESULT ORBIS_STDCALL Item(std::int32_t anIndex, IOrbisArea** anArea) = 0;
    ORBIS_INTERFACE_END(IOrbisAreas)
};

struct IOrbisArea : IUnknown
{
    static constexpr GUID Iid{0x6A1C0006, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x06}};
    virtual HRESULT ORBIS_STDCALL GetX1(double* aValue) = 0;
    virtual HRESULT ORBIS_STDCALL SetX1(double aValue) = 0;
    virtual HRESULT ORBIS_STDCALL GetY1(double* aValue) = 0;
    virtual HRESULT ORBIS_STDCALL SetY1(double aValue) = 0;
    virtual HRESULT ORBIS_STDCALL GetX2(double* aValue) = 0;
    virtual HRESULT ORBIS_STDCALL SetX2(double aValue) = 0;
    virtual HRESULT ORBIS_STDCALL GetY2(double* aValue) = 0;
    virtual HRESULT ORBIS_STDCALL SetY2(double aValue) = 0;
    /// Stores the bounds set since the last Update.
    virtual HRESULT ORBIS_STDCALL Update() = 0;
    ORBIS_INTERFACE_END(IOrbisArea)
};

struct IOrbisProjectView : IUnknown
{
    static constexpr GUID Iid{0x6A1C0007, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x07}};
    /// Null (with S_OK) when no map is active.
    virtual HRESULT ORBIS_STDCALL get_ActiveMap(IOrbisMapView** aMapView) = 0;
    ORBIS_INTERFACE_END(IOrbisProjectView)
};

struct IOrbisMapView : IUnknown
{
    static constexpr GUID Iid{0x6A1C0008, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x08}};
    virtual HRESULT ORBIS_STDCALL get_Map(IOrbisMap** aMap) = 0;
    ORBIS_INTERFACE_END(IOrbisMapView)
};

struct IOrbisMap : IUnknown
{
    static constexpr GUID Iid{0x6A1C0009, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x09}};
    virtual HRESULT ORBIS_STDCALL get_Area(IOrbisArea** anArea) = 0;
    ORBIS_INTERFACE_END(IOrbisMap)
};

struct IOrbisLayer : IUnknown
{
    static constexpr GUID Iid{0x6A1C000A, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x0A}};
    virtual HRESULT ORBIS_STDCALL get_ID(BSTR* anId) = 0;
    virtual HRESULT ORBIS_STDCALL get_SemTables(IOrbisSemTables** aTables) = 0;
    ORBIS_INTERFACE_END(IOrbisLayer)
};

struct IOrbisSemTables : IUnknown
{
    static constexpr GUID Iid{0x6A1C000B, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x0B}};
    virtual HRESULT ORBIS_STDCALL get_Count(std::int32_t* aCount) = 0;
    virtual HRESULT ORBIS_STDCALL Item(std::int32_t anIndex, IOrbisSemTable** aTable) = 0;
    /// A new attribute table of the layer, without name; described by its setters, stored by Update.
    virtual HRESULT ORBIS_STDCALL Add(IOrbisSemTable** aTable) = 0;
    ORBIS_INTERFACE_END(IOrbisSemTables)
};

struct IOrbisStyle : IUnknown
{
    static constexpr GUID Iid{0x6A1C000C, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x0C}};
    virtual HRESULT ORBIS_STDCALL get_Name(BSTR* aName) = 0;
    virtual HRESULT ORBIS_STDCALL get_Layer(IOrbisLayer** aLayer) = 0;
    ORBIS_INTERFACE_END(IOrbisStyle)
};

/// Link types of attribute tables.
constexpr std::int32_t stLinkOneToOne = 0;

struct IOrbisSemTable : IUnknown
{
    static constexpr GUID Iid{0x6A1C000D, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x0D}};
    virtual HRESULT ORBIS_STDCALL GetName(BSTR* aName) = 0;
    virtual HRESULT ORBIS_STDCALL SetName(BSTR aName) = 0;
    virtual HRESULT ORBIS_STDCALL GetTableName(BSTR* aTableName) = 0;
    virtual HRESULT ORBIS_STDCALL SetTableName(BSTR aTableName) = 0;
    virtual HRESULT ORBIS_STDCALL SetLinkType(std::int32_t aLinkType) = 0;
    virtual HRESULT ORBIS_STDCALL get_FieldInfos(IOrbisSemFieldInfos** anInfos) = 0;
    virtual HRESULT ORBIS_STDCALL get_DbTable(IOrbisDbTable** aTable) = 0;
    /// Commits the table's description (name, table name, link type, field infos).
    virtual HRESULT ORBIS_STDCALL Update() = 0;
    ORBIS_INTERFACE_END(IOrbisSemTable)
};

struct IOrbisSemFieldInfos : IUnknown
{
    static constexpr GUID Iid{0x6A1C000E, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x0E}};
    virtual HRESULT ORBIS_STDCALL Add(BSTR aName, BSTR aCaption, std::int32_t aReserved1, std::int32_t aReserved2,
                                      std::int32_t aReserved3) = 0;
    ORBIS_INTERFACE_END(IOrbisSemFieldInfos)
};

/// Host field type codes.
enum TOrbisFieldType : std::int32_t
{
    oftNone = 0,
    oftString = 10,
    oftMemo = 12,
    oftInteger = 22,
    oftLargeInt = 23,
    oftFloat = 30,
    oftCurrency = 31,
    oftDate = 40,
    oftTime = 41,
    oftDateTime = 42,
    oftBoolean = 50,
    oftBinary = 60,
};

struct IOrbisDbTable : IUnknown
{
    static constexpr GUID Iid{0x6A1C000F, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x0F}};
    virtual HRESULT ORBIS_STDCALL get_Fields(IOrbisDbFields** aFields) = 0;
    /// Creates or alters the physical table after fields were added.
    virtual HRESULT ORBIS_STDCALL ApplyChanges() = 0;
    ORBIS_INTERFACE_END(IOrbisDbTable)
};

struct IOrbisDbFields : IUnknown
{
    static constexpr GUID Iid{0x6A1C0010, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x10}};
    virtual HRESULT ORBIS_STDCALL get_Count(std::int32_t* aCount) = 0;
    /// anIndex: an integer (position) or a text (field name).
    virtual HRESULT ORBIS_STDCALL Item(VARIANT anIndex, IOrbisDbField** aField) = 0;
    virtual HRESULT ORBIS_STDCALL Add(BSTR aName, std::int32_t aType, std::int32_t aSize, std::int32_t aReserved1,
                                      std::int32_t aReserved2) = 0;
    ORBIS_INTERFACE_END(IOrbisDbFields)
};

struct IOrbisDbField : IUnknown
{
    static constexpr GUID Iid{0x6A1C0011, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x11}};
    virtual HRESULT ORBIS_STDCALL get_Name(BSTR* aName) = 0;
    ORBIS_INTERFACE_END(IOrbisDbField)
};

struct IOrbisDbTables : IUnknown
{
    static constexpr GUID Iid{0x6A1C0012, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x12}};
    virtual HRESULT ORBIS_STDCALL Exists(BSTR aName, VARIANT_BOOL* anExists) = 0;
    /// A name based on aName that no database table has yet.
    virtual HRESULT ORBIS_STDCALL MakeUniqueName(BSTR aName, BSTR* aUniqueName) = 0;
    ORBIS_INTERFACE_END(IOrbisDbTables)
};

struct IOrbisMapObjects : IUnknown
{
    static constexpr GUID Iid{0x6A1C0013, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x13}};
    /// A new empty object of the layer, part of the open change batch.
    virtual HRESULT ORBIS_STDCALL AddObject(BSTR aLayerId, IOrbisMapObject** anObject) = 0;
    /// Removes the object with its shapes, parts, vertices and values.
    virtual HRESULT ORBIS_STDCALL DeleteObject(BSTR anId) = 0;
    /// Commits the open change batch.
    virtual HRESULT ORBIS_STDCALL UpdateChanges() = 0;
    ORBIS_INTERFACE_END(IOrbisMapObjects)
};

struct IOrbisMapObject : IUnknown
{
    static constexpr GUID Iid{0x6A1C0014, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x14}};
    virtual HRESULT ORBIS_STDCALL get_ID(BSTR* anId) = 0;
    virtual HRESULT ORBIS_STDCALL get_Shapes(IOrbisShapes** aShapes) = 0;
    virtual HRESULT ORBIS_STDCALL get_SemData(IOrbisSemData** aData) = 0;
    ORBIS_INTERFACE_END(IOrbisMapObject)
};

struct IOrbisShapes : IUnknown
{
    static constexpr GUID Iid{0x6A1C0015, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x15}};
    virtual HRESULT ORBIS_STDCALL Insert(std::int32_t anIndex, BSTR aStyleId, IOrbisShape** aShape) = 0;
    ORBIS_INTERFACE_END(IOrbisShapes)
};

struct IOrbisSemData : IUnknown
{
    static constexpr GUID Iid{0x6A1C0016, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x16}};
    /// aTable: the attribute table's name (GetName); aValue is copied by the callee.
    virtual HRESULT ORBIS_STDCALL SetValue(BSTR aTable, BSTR aField, VARIANT aValue, std::int32_t aReserved) = 0;
    ORBIS_INTERFACE_END(IOrbisSemData)
};

struct IOrbisShape : IUnknown
{
    static constexpr GUID Iid{0x6A1C0017, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x17}};
    virtual HRESULT ORBIS_STDCALL get_Contour(IOrbisContour** aContour) = 0;
    ORBIS_INTERFACE_END(IOrbisShape)
};

struct IOrbisContour : IUnknown
{
    static constexpr GUID Iid{0x6A1C0018, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x18}};
    virtual HRESULT ORBIS_STDCALL Insert(std::int32_t anIndex, IOrbisContourPart** aPart) = 0;
    ORBIS_INTERFACE_END(IOrbisContour)
};

struct IOrbisContourPart : IUnknown
{
    static constexpr GUID Iid{0x6A1C0019, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x19}};
    virtual HRESULT ORBIS_STDCALL InsertVertex(std::int32_t anIndex, double aX, double aY, double aConvexity) = 0;
    virtual HRESULT ORBIS_STDCALL SetClosed(VARIANT_BOOL aClosed) = 0;
    ORBIS_INTERFACE_END(IOrbisContourPart)
};

/// Handed to IZ7AddOnEx.ExecuteCommand; this module never calls them.
struct IOrbisModuleProcessController : IUnknown
{
    static constexpr GUID Iid{0x6A1C001A, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x1A}};
    ORBIS_INTERFACE_END(IOrbisModuleProcessController)
};

struct IOrbisResponseWriter : IUnknown
{
    static constexpr GUID Iid{0x6A1C001B, 0x4B7E, 0x4E0A, {0x9C, 0x11, 0x3F, 0x52, 0x0D, 0x7A, 0x10, 0x1B}};
    ORBIS_INTERFACE_END(IOrbisResponseWriter)
};

} // namespace orbis
