#pragma once

#include "host/objects/ComObject.h"
#include "host/objects/OrbisDatabase.h"
#include "hostapi/OrbisApi.h"
#include "hostapi/Z7Services.h"
#include "platform/ComPtr.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orbis
{

/// The last error of the add-on services: set by a failing service call and by the add-on's own
/// reports (IZ7ErrorInfo.SetError); texts in UTF-8.
struct TServiceError
{
    bool Set = false;
    std::string Source;
    std::string Message;
};

/// The host application as add-ons see it: the automation root (IOrbisApplication) and, on the
/// same object, the add-on manager with every add-on service (IZ7AddOnManager, IZ7ErrorInfo,
/// IZ7ServerModule, IZ7GISDatabase, IZ7MapProject, IZ7MapObjects, IZ7MapView, IZ7GeometryLib,
/// IZ7Preferences). A failing service call answers a failure HRESULT and leaves its text both as
/// the automation error and in the error service, where the add-on's wrappers read it.
/// Without an open database ActiveDb answers null and the database services fail.
class THostApplication final
    : public TComObject<IOrbisApplication, IZ7AddOnManager, IZ7ErrorInfo, IZ7ServerModule, IZ7GISDatabase,
                        IZ7MapProject, IZ7MapObjects, IZ7MapView, IZ7GeometryLib, IZ7Preferences>
{
public:
    THostApplication();

    /// Opens (and makes active) the database in aFileName; the previous one is closed.
    void OpenDatabase(const std::string& aFileName, TOpenMode aMode);
    void CloseDatabase();
    /// The active database object, or null.
    TOrbisDatabase* Database() const { return FDb.Get(); }
    /// The active map database; raises "Нет открытой базы данных" when none is open.
    TMapDatabase& MapDb() const;

    /// The window handles handed to add-ons (0 for a host without windows).
    void SetWindows(HWND aMainWindow, HWND anApplicationWindow);
    /// Called when an add-on asks for the map to be redrawn.
    void SetInvalidateHandler(std::function<void()> aHandler) { FInvalidate = std::move(aHandler); }
    void InvalidateMap() const;
    /// The map of the active project view (the first map unless set); 0 for none.
    void SetActiveMap(std::int64_t aMap) { FActiveMap = aMap; }
    std::int64_t ActiveMap() const;

    /// The error last reported through the error service, as "message. [source]"; cleared.
    std::optional<std::string> TakeError();

    // IOrbisApplication
    HRESULT ORBIS_STDCALL get_MainWindow(IOrbisMainWindow** aWindow) override;
    HRESULT ORBIS_STDCALL get_ActiveDb(IOrbisDb** aDb) override;
    HRESULT ORBIS_STDCALL get_ActiveProjectView(IOrbisProjectView** aView) override;
    // IZ7AddOnManager
    HRESULT ORBIS_STDCALL GetMainWindow(HWND* aWindow) override;
    HRESULT ORBIS_STDCALL GetApplicationWindow(HWND* aWindow) override;
    // IZ7ErrorInfo
    HRESULT ORBIS_STDCALL SetError(const TZ7String* aSource, const TZ7String* aMessage) override;
    HRESULT ORBIS_STDCALL GetError(TZ7String* aSource, TZ7String* aMessage) override;
    // IZ7GISDatabase
    HRESULT ORBIS_STDCALL GetAreaInfo(const TZ7ID* anAreaId, TZ7AreaInfo* anInfo) override;
    HRESULT ORBIS_STDCALL GetMapInfo(const TZ7ID* aMapId, TZ7MapInfo* anInfo) override;
    HRESULT ORBIS_STDCALL GetMapLayers(const TZ7ID* aMapId, IZ7IDsList** aLayers) override;
    HRESULT ORBIS_STDCALL GetLayerInfo(const TZ7ID* aLayerId, TZ7LayerInfo* anInfo) override;
    HRESULT ORBIS_STDCALL GetLayerStyles(const TZ7ID* aLayerId, IZ7IDsList** aStyles) override;
    // IZ7MapProject
    HRESULT ORBIS_STDCALL GetProjectInfo(TZ7ProjectInfo* anInfo) override;
    HRESULT ORBIS_STDCALL GetMaps(IZ7IDsList** aMaps) override;

private:
    template <class TBody> HRESULT ServiceCall(TBody&& aBody) noexcept;

    TComPtr<TOrbisDatabase> FDb;
    HWND FMainWindow = 0;
    HWND FApplicationWindow = 0;
    std::function<void()> FInvalidate;
    std::int64_t FActiveMap = 0;
    std::shared_ptr<TServiceError> FError;
};

} // namespace orbis
