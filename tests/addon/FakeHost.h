/*
 * Provides hand-written COM-style objects for tests. TManager answers every service interface from
 * one object, TDb and TStyle stand for the automation database and its styles, and TIDsList serves
 * fixed identifier lists. Each class mixes TCounted into its interfaces and gets QueryInterface,
 * AddRef and Release from FAKE_UNKNOWN, which calls the class's own Find for anything but
 * IUnknown. Tests set public fields before the call under test and read the recorded fields after
 * it. Returned lists and styles are the test's objects with their counts raised, so a balanced
 * RefCount shows that the caller released them.
 */
#pragma once

// A small in-test host: an add-on manager object offering every add-on service, the error
// service and the automation root, plus the identifier lists, database and styles behind them.
// Objects live on the test's stack; reference counts are only counted, so a test can check that
// the module released what it took.

#include "hostapi/OrbisApi.h"
#include "hostapi/Z7Services.h"
#include "platform/ComPtr.h"
#include "platform/ErrorInfo.h"
#include "platform/WideString.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace fake
{

using namespace orbis;

/// Counts references; never deletes (the objects belong to the test).
class TCounted
{
public:
    // Returns the new count as COM does; the count may reach zero or go below it without anything
    // being freed.
    ULONG DoAddRef() { return static_cast<ULONG>(++RefCount); }
    ULONG DoRelease() { return static_cast<ULONG>(--RefCount); }
    int RefCount = 0;
};

// Expands to the three IUnknown methods inside each class. IUnknown itself is answered with the
// FirstInterface base, so every caller gets the same identity pointer, and every success adds one
// reference.
#define FAKE_UNKNOWN(FirstInterface)                                                                         \
    HRESULT ORBIS_STDCALL QueryInterface(REFIID aIid, void** anObject) override                              \
    {                                                                                                        \
        if (!anObject)                                                                                       \
            return E_POINTER;                                                                                \
        *anObject = nullptr;                                                                                 \
        if (aIid == IUnknown::Iid)                                                                           \
            *anObject = static_cast<FirstInterface*>(this);                                                  \
        else if (!Find(aIid, anObject))                                                                      \
            return E_NOINTERFACE;                                                                            \
        DoAddRef();                                                                                          \
        return S_OK;                                                                                         \
    }                                                                                                        \
    ULONG ORBIS_STDCALL AddRef() override                                                                    \
    {                                                                                                        \
        return DoAddRef();                                                                                   \
    }                                                                                                        \
    ULONG ORBIS_STDCALL Release() override                                                                   \
    {                                                                                                        \
        return DoRelease();                                                                                  \
    }

class TIDsList final : public TCounted, public IZ7IDsList
{
public:
    explicit TIDsList(std::vector<std::string> anIds = {}) : Ids(std::move(anIds)) {}
    FAKE_UNKNOWN(IZ7IDsList)
    bool Find(REFIID aIid, void** anObject)
    {
        // Besides IUnknown, only IZ7IDsList is offered.
        if (aIid != IZ7IDsList::Iid)
            return false;
        *anObject = static_cast<IZ7IDsList*>(this);
        return true;
    }
    HRESULT ORBIS_STDCALL GetItem(std::int32_t anIndex, TZ7ID* anId) override
    {
        // Out-of-range indexes, negative ones included, fail without touching anId.
        if (anIndex < 0 || static_cast<std::size_t>(anIndex) >= Ids.size())
            return E_INVALIDARG;
        anId->Assign(Ids[static_cast<std::size_t>(anIndex)]);
        return S_OK;
    }
    HRESULT ORBIS_STDCALL GetCount(std::int32_t* aCount) override
    {
        *aCount = static_cast<std::int32_t>(Ids.size());
        return S_OK;
    }
    // Public so a test can change the list after construction.
    std::vector<std::string> Ids;
};

class TStyle final : public TCounted, public IOrbisStyle
{
public:
    explicit TStyle(std::string aName) : Name(std::move(aName)) {}
    FAKE_UNKNOWN(IOrbisStyle)
    bool Find(REFIID aIid, void** anObject)
    {
        if (aIid != IOrbisStyle::Iid)
            return false;
        *anObject = static_cast<IOrbisStyle*>(this);
        return true;
    }
    HRESULT ORBIS_STDCALL get_Name(BSTR* aName) override
    {
        *aName = AllocBStr(Name);
        return S_OK;
    }
    // Always fails with a null layer, so code that needs a style's layer cannot be exercised with
    // this fake.
    HRESULT ORBIS_STDCALL get_Layer(IOrbisLayer** aLayer) override
    {
        *aLayer = nullptr;
        return E_NOTIMPL;
    }
    std::string Name;
};

/// The automation database: styles by local identifier and LocalIdFromGlobal by a table.
class TDb final : public TCounted, public IOrbisDb
{
public:
    FAKE_UNKNOWN(IOrbisDb)
    bool Find(REFIID aIid, void** anObject)
    {
        if (aIid != IOrbisDb::Iid)
            return false;
        *anObject = static_cast<IOrbisDb*>(this);
        return true;
    }
    // The tests do not need these members; they answer E_NOTIMPL without touching their outputs.
    HRESULT ORBIS_STDCALL get_Areas(IOrbisAreas**) override { return E_NOTIMPL; }
    HRESULT ORBIS_STDCALL get_DbTables(IOrbisDbTables**) override { return E_NOTIMPL; }
    HRESULT ORBIS_STDCALL GetLayer(BSTR, IOrbisLayer**) override { return E_NOTIMPL; }
    HRESULT ORBIS_STDCALL StyleExists(BSTR anId, VARIANT_BOOL* anExists) override
    {
        // HostCalls counts only StyleExists, GetStyle and LocalIdFromGlobal, the calls that look
        // up data.
        ++HostCalls;
        *anExists = Styles.count(BStrToUtf8(anId)) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT ORBIS_STDCALL GetStyle(BSTR anId, IOrbisStyle** aStyle) override
    {
        ++HostCalls;
        auto it = Styles.find(BStrToUtf8(anId));
        // An unknown identifier fails through ReturnComError with a message and leaves aStyle
        // unset.
        if (it == Styles.end())
            return ReturnComError(E_INVALIDARG, "Orbis", "Стиль не найден");
        *aStyle = it->second;
        // The reference handed out is counted on the style, and the caller must release it for the
        // test's balance check to hold.
        it->second->AddRef();
        return S_OK;
    }
    HRESULT ORBIS_STDCALL get_MapObjects(IOrbisMapObjects**) override { return E_NOTIMPL; }
    HRESULT ORBIS_STDCALL LocalIdFromGlobal(BSTR aSpaceId, std::int32_t aNumber, BSTR* aLocalId) override
    {
        ++HostCalls;
        // The arguments are recorded before the failure switch, so a test can check them even when
        // the call fails.
        LastSpaceId = BStrToUtf8(aSpaceId);
        LastNumber = aNumber;
        if (FailLocalIdFromGlobal)
            return ReturnComError(E_FAIL, "Orbis", "Нет такого пространства");
        *aLocalId =
            AllocBStr("L" + std::to_string(aNumber) + std::string(11 - std::to_string(aNumber).size(), '0'));
        // The identifier is "L", then the number, then enough zeros to make 12 characters: 42
        // gives "L42000000000".
        return S_OK;
    }

    // Not owned: the test adds its own TStyle objects by identifier and keeps them alive.
    std::map<std::string, IOrbisStyle*> Styles;
    int HostCalls = 0;
    std::string LastSpaceId;
    std::int32_t LastNumber = 0;
    // When set, LocalIdFromGlobal fails with E_FAIL and an error message.
    bool FailLocalIdFromGlobal = false;
};

/// The object handed to Initialize. Refused interfaces answer E_NOINTERFACE.
class TManager final : public TCounted,
                       public IZ7AddOnManager,
                       public IZ7ErrorInfo,
                       public IZ7GISDatabase,
                       public IZ7MapProject,
                       public IZ7MapObjects,
                       public IZ7MapView,
                       public IZ7GeometryLib,
                       public IZ7Preferences,
                       public IZ7ServerModule,
                       public IOrbisApplication
{
public:
    FAKE_UNKNOWN(IZ7AddOnManager)
    bool Find(REFIID aIid, void** anObject)
    {
        // Refused is checked before the table, but IUnknown never reaches Find, so it cannot be
        // refused.
        if (std::find(Refused.begin(), Refused.end(), aIid) != Refused.end())
            return false;
        // Each interface gets its own base-class pointer, since under multiple inheritance
        // different bases sit at different addresses.
        if (aIid == IZ7AddOnManager::Iid)
            *anObject = static_cast<IZ7AddOnManager*>(this);
        else if (aIid == IZ7ErrorInfo::Iid)
            *anObject = static_cast<IZ7ErrorInfo*>(this);
        else if (aIid == IZ7GISDatabase::Iid)
            *anObject = static_cast<IZ7GISDatabase*>(this);
        else if (aIid == IZ7MapProject::Iid)
            *anObject = static_cast<IZ7MapProject*>(this);
        else if (aIid == IZ7MapObjects::Iid)
            *anObject = static_cast<IZ7MapObjects*>(this);
        else if (aIid == IZ7MapView::Iid)
            *anObject = static_cast<IZ7MapView*>(this);
        else if (aIid == IZ7GeometryLib::Iid)
            *anObject = static_cast<IZ7GeometryLib*>(this);
        else if (aIid == IZ7Preferences::Iid)
            *anObject = static_cast<IZ7Preferences*>(this);
        else if (aIid == IZ7ServerModule::Iid)
            *anObject = static_cast<IZ7ServerModule*>(this);
        else if (aIid == IOrbisApplication::Iid)
            *anObject = static_cast<IOrbisApplication*>(this);
        else
            return false;
        return true;
    }

    // IZ7AddOnManager
    HRESULT ORBIS_STDCALL GetMainWindow(HWND* aWindow) override
    {
        *aWindow = MainWindow;
        return S_OK;
    }
    HRESULT ORBIS_STDCALL GetApplicationWindow(HWND* aWindow) override
    {
        *aWindow = ApplicationWindow;
        return S_OK;
    }

    // IZ7ErrorInfo: keeps the last error, as the host does.
    HRESULT ORBIS_STDCALL SetError(const TZ7String* aSource, const TZ7String* aMessage) override
    {
        // SetErrorCalls lets a test see how often the module reported an error; only the last pair
        // is kept.
        ++SetErrorCalls;
        ErrorSource = aSource->Bytes();
        ErrorMessage = aMessage->Bytes();
        return S_OK;
    }
    HRESULT ORBIS_STDCALL GetError(TZ7String* aSource, TZ7String* aMessage) override
    {
        // A failing GetErrorResult is returned as is and leaves both outputs untouched.
        if (FAILED(GetErrorResult))
            return GetErrorResult;
        aSource->Assign(ErrorSource);
        aMessage->Assign(ErrorMessage);
        return S_OK;
    }

    // IZ7GISDatabase: answers NextResult and remembers the identifier it received.
    HRESULT ORBIS_STDCALL GetAreaInfo(const TZ7ID* anAreaId, TZ7AreaInfo* anInfo) override
    {
        // Outputs are filled whatever NextResult is, failure included, so tests can see whether
        // the caller uses them after an error.
        LastId = anAreaId->Bytes();
        anInfo->XMin = 1;
        anInfo->YMax = 4;
        return NextResult;
    }
    HRESULT ORBIS_STDCALL GetMapInfo(const TZ7ID* aMapId, TZ7MapInfo* anInfo) override
    {
        LastId = aMapId->Bytes();
        anInfo->Name.Assign("Map " + LastId);
        return NextResult;
    }
    HRESULT ORBIS_STDCALL GetMapLayers(const TZ7ID* aMapId, IZ7IDsList** aLayers) override
    {
        // Every map gets the same Layers list and every layer the same Styles list, so a walk over
        // the default maps and layers meets STYLE0000001 once per layer, twice in all.
        LastId = aMapId->Bytes();
        *aLayers = &Layers;
        // Each handed-out list gains a reference, so RefCount on Maps, Layers and Styles shows
        // whether the caller released it.
        Layers.AddRef();
        return NextResult;
    }
    HRESULT ORBIS_STDCALL GetLayerInfo(const TZ7ID* aLayerId, TZ7LayerInfo* anInfo) override
    {
        LastId = aLayerId->Bytes();
        anInfo->Name.Assign("Layer " + LastId);
        return NextResult;
    }
    HRESULT ORBIS_STDCALL GetLayerStyles(const TZ7ID* aLayerId, IZ7IDsList** aStyles) override
    {
        LastId = aLayerId->Bytes();
        *aStyles = &Styles;
        Styles.AddRef();
        return NextResult;
    }

    // IZ7MapProject
    HRESULT ORBIS_STDCALL GetProjectInfo(TZ7ProjectInfo* anInfo) override
    {
        // A fixed area identifier; the rest of the project info is left as it came in.
        anInfo->AreaID.Assign("AREA00000001");
        return NextResult;
    }
    HRESULT ORBIS_STDCALL GetMaps(IZ7IDsList** aMaps) override
    {
        *aMaps = &Maps;
        Maps.AddRef();
        return NextResult;
    }

    // IOrbisApplication
    HRESULT ORBIS_STDCALL get_MainWindow(IOrbisMainWindow** aWindow) override
    {
        *aWindow = nullptr;
        return E_NOTIMPL;
    }
    HRESULT ORBIS_STDCALL get_ActiveDb(IOrbisDb** aDb) override
    {
        *aDb = ActiveDb;
        // With no ActiveDb the answer is a null database with S_OK, the case of a host with no
        // open database.
        if (ActiveDb)
            ActiveDb->AddRef();
        return S_OK;
    }
    HRESULT ORBIS_STDCALL get_ActiveProjectView(IOrbisProjectView** aView) override
    {
        *aView = nullptr;
        return S_OK;
    }

    // Interface identifiers that Find refuses, for tests of a host that lacks a service.
    std::vector<GUID> Refused;
    // Fixed window values that a test compares with what the module received.
    HWND MainWindow = 0x1001;
    HWND ApplicationWindow = 0x2002;
    std::string ErrorSource, ErrorMessage; ///< 8-bit, as the host received them
    int SetErrorCalls = 0;
    HRESULT GetErrorResult = S_OK;
    HRESULT NextResult = S_OK;
    // Identifier from the last GIS database call, kept as its bytes.
    std::string LastId;
    // Twelve-character identifiers; Layers has two entries, and Maps and Styles one each.
    TIDsList Maps{{"MAP000000001"}};
    TIDsList Layers{{"LAYER0000001", "LAYER0000002"}};
    TIDsList Styles{{"STYLE0000001"}};
    // Not owned, and given no reference when set; get_ActiveDb adds one on each call.
    IOrbisDb* ActiveDb = nullptr;
};

#undef FAKE_UNKNOWN

} // namespace fake
