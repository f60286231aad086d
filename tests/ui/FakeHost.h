/*
 * One TFakeHost object implements every host interface the tests reach; getters such as
 * get_MainWindow or get_ActiveMap return that same object after an AddRef, so any chain of
 * navigation ends at it. Identifier lists come out as TFakeIDsList objects filled from the test's
 * Maps tree, and styles as TFakeStyle objects built on each request. Failed lookups store a
 * message for GetError and return E_FAIL, while counters and TFakeArea fields record what the code
 * under test did.
 */
#pragma once

// A small in-memory host for the picker and wizard tests: a project tree of maps, layers and
// styles given by the test, a territory, areas that record what the wizard writes, and a map
// window that counts redraws. Identifiers are 12-character local identifiers.

#include "host/objects/ComObject.h"
#include "hostapi/OrbisApi.h"
#include "hostapi/Z7Services.h"
#include "platform/CodePages.h"
#include "platform/ComPtr.h"
#include "platform/WideString.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace orbis::test
{

class TFakeIDsList final : public TComObject<IZ7IDsList>
{
public:
    explicit TFakeIDsList(std::vector<std::string> anIds) : FIds(std::move(anIds)) {}
    // An index outside 0 to count-1 gives E_INVALIDARG and leaves anId untouched.
    HRESULT ORBIS_STDCALL GetItem(std::int32_t anIndex, TZ7ID* anId) override
    {
        if (anIndex < 0 || anIndex >= static_cast<std::int32_t>(FIds.size()))
            return E_INVALIDARG;
        anId->Assign(FIds[static_cast<std::size_t>(anIndex)]);
        return S_OK;
    }
    HRESULT ORBIS_STDCALL GetCount(std::int32_t* aCount) override
    {
        *aCount = static_cast<std::int32_t>(FIds.size());
        return S_OK;
    }

private:
    std::vector<std::string> FIds;
};

class TFakeStyle final : public TComObject<IOrbisStyle>
{
public:
    // aFailName makes get_Name return E_FAIL for the life of this style.
    TFakeStyle(std::string aName, bool aFailName) : FName(std::move(aName)), FFailName(aFailName) {}
    HRESULT ORBIS_STDCALL get_Name(BSTR* aName) override
    {
        if (FFailName)
            return E_FAIL;
        *aName = AllocBStr(FName);
        return S_OK;
    }
    HRESULT ORBIS_STDCALL get_Layer(IOrbisLayer**) override { return E_NOTIMPL; }

private:
    std::string FName;
    bool FFailName;
};

/// A territory that records the values written to it; NaN stands for "never set".
class TFakeArea final : public TComObject<IOrbisArea>
{
public:
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int SetCalls = 0;
    int UpdateCalls = 0;

    // Each accessor uses the comma operator to store or count and then return S_OK; SetCalls
    // counts all four setters together, so setting a whole box adds 4.
    HRESULT ORBIS_STDCALL GetX1(double* aValue) override { return *aValue = X1, S_OK; }
    HRESULT ORBIS_STDCALL SetX1(double aValue) override { return X1 = aValue, ++SetCalls, S_OK; }
    HRESULT ORBIS_STDCALL GetY1(double* aValue) override { return *aValue = Y1, S_OK; }
    HRESULT ORBIS_STDCALL SetY1(double aValue) override { return Y1 = aValue, ++SetCalls, S_OK; }
    HRESULT ORBIS_STDCALL GetX2(double* aValue) override { return *aValue = X2, S_OK; }
    HRESULT ORBIS_STDCALL SetX2(double aValue) override { return X2 = aValue, ++SetCalls, S_OK; }
    HRESULT ORBIS_STDCALL GetY2(double* aValue) override { return *aValue = Y2, S_OK; }
    HRESULT ORBIS_STDCALL SetY2(double aValue) override { return Y2 = aValue, ++SetCalls, S_OK; }
    HRESULT ORBIS_STDCALL Update() override { return ++UpdateCalls, S_OK; }
};

/// The host: application, database, add-on manager and services on one object, as a real host
/// may offer them.
class TFakeHost final
    : public TComObject<IOrbisApplication, IZ7AddOnManager, IZ7ErrorInfo, IZ7GISDatabase, IZ7MapProject,
                        IZ7MapObjects, IZ7MapView, IZ7GeometryLib, IZ7Preferences, IOrbisDb, IOrbisAreas,
                        IOrbisMainWindow, IOrbisMapWindow, IOrbisProjectView, IOrbisMapView, IOrbisMap>
{
public:
    struct TStyle
    {
        std::string Id, Name;
    };
    struct TLayer
    {
        std::string Id, Name;
        std::vector<TStyle> Styles;
    };
    struct TMap
    {
        std::string Id, Name;
        std::vector<TLayer> Layers;
    };

    // Map, layer and style identifiers are searched in this tree in order, the first match
    // winning.
    std::vector<TMap> Maps;
    /// Style identifiers the layers list but the database does not know.
    std::vector<std::string> MissingStyles;
    /// Territory bounds the project service reports.
    double TerritoryXMin = 0, TerritoryYMin = 0, TerritoryXMax = 100, TerritoryYMax = 100;
    /// The areas of the database; with other than one, the active map's area is used.
    std::vector<TComPtr<TFakeArea>> Areas;
    // Created in the constructor, so get_Area always has an area to share.
    TComPtr<TFakeArea> MapArea;
    bool HasDb = true;
    bool HasProjectView = true;
    /// Styles handed out from now on cannot tell their name.
    bool FailStyleNames = false;
    // Counts the redraw requests made through Invalidate.
    int InvalidateCalls = 0;
    int GetMapsCalls = 0;
    // Returned by both GetMainWindow and GetApplicationWindow.
    HWND MainWindow = 0;
    /// Makes GetMaps fail with this text when not empty.
    std::string GetMapsError;

    TFakeHost() : MapArea(new TFakeArea) {}

    // The returned reference stays valid while Areas holds the area.
    TFakeArea& AddArea(double anX1, double anY1, double anX2, double anY2)
    {
        TComPtr<TFakeArea> area(new TFakeArea);
        area->X1 = anX1, area->Y1 = anY1, area->X2 = anX2, area->Y2 = anY2;
        Areas.push_back(area);
        return *area.Get();
    }
    const TStyle* FindStyle(const std::string& anId) const
    {
        // MissingStyles is checked first, so a style listed there is unknown to the database even
        // if a layer lists it; StyleExists and GetStyle both look styles up here.
        for (const std::string& missing : MissingStyles)
            if (missing == anId)
                return nullptr;
        for (const TMap& map : Maps)
            for (const TLayer& layer : map.Layers)
                for (const TStyle& style : layer.Styles)
                    if (style.Id == anId)
                        return &style;
        return nullptr;
    }

    // IOrbisApplication
    HRESULT ORBIS_STDCALL get_MainWindow(IOrbisMainWindow** aWindow) override
    {
        // The host hands out itself as the main window, after an AddRef for the reference the
        // caller receives.
        return *aWindow = this, AddRef(), S_OK;
    }
    HRESULT ORBIS_STDCALL get_ActiveDb(IOrbisDb** aDb) override
    {
        *aDb = nullptr;
        // Without a database the call still succeeds but yields null, so a missing database shows
        // as a null pointer, not a failed HRESULT.
        if (HasDb)
            *aDb = this, AddRef();
        return S_OK;
    }
    HRESULT ORBIS_STDCALL get_ActiveProjectView(IOrbisProjectView** aView) override
    {
        *aView = nullptr;
        if (HasProjectView)
            *aView = this, AddRef();
        return S_OK;
    }
    // IZ7AddOnManager
    HRESULT ORBIS_STDCALL GetMainWindow(HWND* aWindow) override { return *aWindow = MainWindow, S_OK; }
    HRESULT ORBIS_STDCALL GetApplicationWindow(HWND* aWindow) override { return *aWindow = MainWindow, S_OK; }
    // IZ7ErrorInfo
    HRESULT ORBIS_STDCALL SetError(const TZ7String*, const TZ7String* aMessage) override
    {
        // The source argument is ignored; only the message is kept, replacing any earlier one.
        FError = aMessage->Bytes();
        return S_OK;
    }
    HRESULT ORBIS_STDCALL GetError(TZ7String* aSource, TZ7String* aMessage) override
    {
        // The source is always "FakeHost"; the message is whatever SetError or Fail stored last.
        aSource->Assign("FakeHost");
        aMessage->Assign(FError);
        return S_OK;
    }
    // IZ7GISDatabase
    HRESULT ORBIS_STDCALL GetAreaInfo(const TZ7ID*, TZ7AreaInfo* anInfo) override
    {
        *anInfo = {};
        // The area identifier is ignored: every area reports the territory bounds.
        anInfo->XMin = TerritoryXMin, anInfo->YMin = TerritoryYMin;
        anInfo->XMax = TerritoryXMax, anInfo->YMax = TerritoryYMax;
        return S_OK;
    }
    HRESULT ORBIS_STDCALL GetMapInfo(const TZ7ID* aMapId, TZ7MapInfo* anInfo) override
    {
        *anInfo = {};
        for (const TMap& map : Maps)
            if (map.Id == aMapId->Bytes())
                return anInfo->Name.Assign(Utf8ToAnsi(map.Name)), S_OK;
        return Fail("map not found");
    }
    HRESULT ORBIS_STDCALL GetMapLayers(const TZ7ID* aMapId, IZ7IDsList** aLayers) override
    {
        // Layer identifiers come back in the order the test listed them.
        for (const TMap& map : Maps)
            if (map.Id == aMapId->Bytes())
            {
                std::vector<std::string> ids;
                for (const TLayer& layer : map.Layers)
                    ids.push_back(layer.Id);
                return PutList(ids, aLayers);
            }
        return Fail("map not found");
    }
    HRESULT ORBIS_STDCALL GetLayerInfo(const TZ7ID* aLayerId, TZ7LayerInfo* anInfo) override
    {
        *anInfo = {};
        if (const TLayer* layer = FindLayer(aLayerId->Bytes()))
            return anInfo->Name.Assign(Utf8ToAnsi(layer->Name)), S_OK;
        return Fail("layer not found");
    }
    HRESULT ORBIS_STDCALL GetLayerStyles(const TZ7ID* aLayerId, IZ7IDsList** aStyles) override
    {
        // An unknown layer fails; a known one with no styles gives an empty list.
        const TLayer* layer = FindLayer(aLayerId->Bytes());
        if (!layer)
            return Fail("layer not found");
        std::vector<std::string> ids;
        for (const TStyle& style : layer->Styles)
            ids.push_back(style.Id);
        return PutList(ids, aStyles);
    }
    // IZ7MapProject
    HRESULT ORBIS_STDCALL GetProjectInfo(TZ7ProjectInfo* anInfo) override
    {
        *anInfo = {};
        anInfo->AreaID.Assign("AREA00000001");
        return S_OK;
    }
    HRESULT ORBIS_STDCALL GetMaps(IZ7IDsList** aMaps) override
    {
        // Counted before the error check, so failed calls count too; with GetMapsError set, its
        // text goes to GetError and the call returns E_FAIL.
        ++GetMapsCalls;
        if (!GetMapsError.empty())
            return Fail(GetMapsError);
        std::vector<std::string> ids;
        for (const TMap& map : Maps)
            ids.push_back(map.Id);
        return PutList(ids, aMaps);
    }
    // IOrbisDb
    HRESULT ORBIS_STDCALL get_Areas(IOrbisAreas** anAreas) override
    {
        return *anAreas = this, AddRef(), S_OK;
    }
    HRESULT ORBIS_STDCALL get_DbTables(IOrbisDbTables**) override { return E_NOTIMPL; }
    HRESULT ORBIS_STDCALL GetLayer(BSTR, IOrbisLayer**) override { return E_NOTIMPL; }
    // The BSTR is converted to UTF-8 to compare with the test's identifiers.
    HRESULT ORBIS_STDCALL StyleExists(BSTR anId, VARIANT_BOOL* anExists) override
    {
        *anExists = FindStyle(BStrToUtf8(anId)) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT ORBIS_STDCALL GetStyle(BSTR anId, IOrbisStyle** aStyle) override
    {
        const TStyle* style = FindStyle(BStrToUtf8(anId));
        // An unknown style gives E_INVALIDARG without a message for GetError, unlike the lookups
        // that call Fail.
        if (!style)
            return E_INVALIDARG;
        *aStyle = new TFakeStyle(style->Name, FailStyleNames);
        (*aStyle)->AddRef();
        return S_OK;
    }
    HRESULT ORBIS_STDCALL get_MapObjects(IOrbisMapObjects**) override { return E_NOTIMPL; }
    HRESULT ORBIS_STDCALL LocalIdFromGlobal(BSTR, std::int32_t, BSTR*) override { return E_NOTIMPL; }
    // IOrbisAreas
    HRESULT ORBIS_STDCALL get_Count(std::int32_t* aCount) override
    {
        // Only Areas counts here; MapArea is reached through get_Area on the active map.
        return *aCount = static_cast<std::int32_t>(Areas.size()), S_OK;
    }
    // at() throws std::out_of_range for an index past Areas instead of returning an HRESULT.
    HRESULT ORBIS_STDCALL Item(std::int32_t anIndex, IOrbisArea** anArea) override
    {
        *anArea = Areas.at(static_cast<std::size_t>(anIndex)).Share();
        return S_OK;
    }
    // IOrbisMainWindow
    HRESULT ORBIS_STDCALL get_MapWindow(IOrbisMapWindow** aWindow) override
    {
        return *aWindow = this, AddRef(), S_OK;
    }
    // IOrbisMapWindow
    HRESULT ORBIS_STDCALL Invalidate() override { return ++InvalidateCalls, S_OK; }
    // IOrbisProjectView
    HRESULT ORBIS_STDCALL get_ActiveMap(IOrbisMapView** aMapView) override
    {
        return *aMapView = this, AddRef(), S_OK;
    }
    // IOrbisMapView
    HRESULT ORBIS_STDCALL get_Map(IOrbisMap** aMap) override { return *aMap = this, AddRef(), S_OK; }
    // IOrbisMap
    HRESULT ORBIS_STDCALL get_Area(IOrbisArea** anArea) override { return *anArea = MapArea.Share(), S_OK; }

private:
    const TLayer* FindLayer(const std::string& anId) const
    {
        // Searches layers across all maps, so a layer identifier repeated in two maps resolves to
        // the first.
        for (const TMap& map : Maps)
            for (const TLayer& layer : map.Layers)
                if (layer.Id == anId)
                    return &layer;
        return nullptr;
    }
    // The new list gets one AddRef for the reference stored in *aList, as GetStyle does for
    // styles.
    HRESULT PutList(const std::vector<std::string>& anIds, IZ7IDsList** aList)
    {
        *aList = new TFakeIDsList(anIds);
        (*aList)->AddRef();
        return S_OK;
    }
    HRESULT Fail(const std::string& aMessage)
    {
        // The message is stored converted to ANSI, the form GetError passes on.
        FError = Utf8ToAnsi(aMessage);
        return E_FAIL;
    }

    std::string FError;
};

} // namespace orbis::test
