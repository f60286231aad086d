/*
 * Implements the host application object that add-ons call. The automation side builds window and
 * project-view objects on each request, and the add-on services read the open database and fill
 * records or ID lists that the caller owns. Each service runs its body through ServiceCall, which
 * turns a thrown error into a failing HRESULT and copies its text into the shared FError record.
 * TakeError, GetError and every TIdsList handed out read or write that same record. A database
 * must be opened before any database service, or MapDb raises; the active map falls back to the
 * first map when the chosen one is gone.
 */
#include "host/objects/HostApplication.h"

#include "host/objects/IdsList.h"
#include "host/storage/LocalId.h"
#include "platform/CodePages.h"

#include <cmath>
#include <cstring>

namespace orbis
{

namespace
{

// Holds the application through TComPtr, so Invalidate can reach the host's redraw handler for as
// long as the add-on keeps this object.
class TMapWindowObject final : public TComObject<IOrbisMapWindow>
{
public:
    explicit TMapWindowObject(THostApplication* anApp) : FApp(anApp) {}
    HRESULT ORBIS_STDCALL Invalidate() override
    {
        // InvalidateMap does nothing when no handler was set, so the call still succeeds in a host
        // without windows.
        return HostCall([&] { FApp->InvalidateMap(); });
    }

private:
    TComPtr<THostApplication> FApp;
};

class TMainWindowObject final : public TComObject<IOrbisMainWindow>
{
public:
    explicit TMainWindowObject(THostApplication* anApp) : FApp(anApp) {}
    HRESULT ORBIS_STDCALL get_MapWindow(IOrbisMapWindow** aWindow) override
    {
        return HostCall(
            [&]
            {
                // Each get_MapWindow call makes a new object, so two calls give two different
                // pointers.
                TComPtr<TMapWindowObject> window(new TMapWindowObject(FApp.Get()));
                // PutOut adds the caller's reference before the local TComPtr goes out of scope.
                PutOut(aWindow, window.Get());
            });
    }

private:
    TComPtr<THostApplication> FApp;
};

/// An identifier handed in by an add-on, as UTF-8 text.
std::string IdText(const TZ7ID* anId)
{
    // A null identifier fails with E_POINTER before Bytes is read. The ANSI bytes are turned into
    // UTF-8 because the database lookups below take UTF-8 text.
    if (!anId)
        throw EHostError("Нулевой указатель идентификатора", E_POINTER);
    return AnsiToUtf8(anId->Bytes());
}

// Zeroes a caller-provided record byte by byte, so any field the service does not assign reads as
// zero. A null record fails with E_POINTER.
template <class T> T* Clear(T* aRecord)
{
    if (!aRecord)
        throw EHostError("Нулевой указатель результата", E_POINTER);
    std::memset(static_cast<void*>(aRecord), 0, sizeof(T));
    return aRecord;
}

void MinMax(double aFirst, double aSecond, double& aMin, double& aMax)
{
    // An unset bound (an empty territory) stays unset on both sides.
    if (std::isnan(aFirst) || std::isnan(aSecond))
        aMin = aMax = std::nan("");
    else
    {
        // Orders two corners, for example 5 and 2 give min 2 and max 5, whichever corner was
        // stored first.
        aMin = std::min(aFirst, aSecond);
        aMax = std::max(aFirst, aSecond);
    }
}

} // namespace

// FError is shared, so the ID lists handed to add-ons write into the same record the error service
// reads.
THostApplication::THostApplication() : FError(std::make_shared<TServiceError>()) {}

void THostApplication::OpenDatabase(const std::string& aFileName, TOpenMode aMode)
{
    // Open runs before FDb is replaced, so if it throws, the previous database stays open and
    // active.
    auto db = TMapDatabase::Open(aFileName, aMode);
    FDb = TComPtr<TOrbisDatabase>(new TOrbisDatabase(std::move(db)));
    // Resetting the chosen map makes ActiveMap fall back to the first map of the new database.
    FActiveMap = 0;
}

void THostApplication::CloseDatabase()
{
    // With FDb cleared, ActiveDb answers null and MapDb raises.
    FDb.Clear();
    FActiveMap = 0;
}

TMapDatabase& THostApplication::MapDb() const
{
    if (!FDb)
        throw EHostError(HostMessages::NoDatabase);
    return FDb->Db();
}

void THostApplication::SetWindows(HWND aMainWindow, HWND anApplicationWindow)
{
    FMainWindow = aMainWindow;
    FApplicationWindow = anApplicationWindow;
}

void THostApplication::InvalidateMap() const
{
    if (FInvalidate)
        FInvalidate();
}

// Example: FActiveMap is 7 but map 7 no longer exists, so the first map's number is returned; with
// no maps the result is 0.
std::int64_t THostApplication::ActiveMap() const
{
    if (!FDb)
        return 0;
    if (FActiveMap != 0 && FDb->Db().FindMap(FActiveMap))
        return FActiveMap;
    const auto& maps = FDb->Db().Maps();
    return maps.empty() ? 0 : maps.front().Number;
}

// With Message "X" and Source "Y" the result is "X. [Y]". The record is then reset, so a second
// call returns nullopt.
std::optional<std::string> THostApplication::TakeError()
{
    if (!FError->Set)
        return std::nullopt;
    std::string text = FError->Message + ". [" + FError->Source + "]";
    *FError = {};
    return text;
}

template <class TBody> HRESULT THostApplication::ServiceCall(TBody&& aBody) noexcept
{
    const HRESULT result = HostCall(std::forward<TBody>(aBody));
    if (FAILED(result))
    {
        // Keep the text for the error service too; the automation error object stays for OleCheck.
        TComPtr<IErrorInfo> info;
        // GetErrorInfo takes the error object off the thread; SetErrorInfo below puts it back
        // after its text is copied.
        if (GetErrorInfo(0, info.Out()) == S_OK && info)
        {
            TBStr description;
            // The description is stored as UTF-8, because every FError text is UTF-8.
            info->GetDescription(description.Out());
            *FError = {true, HostMessages::Source, description.ToUtf8()};
            SetErrorInfo(0, info.Get());
        }
    }
    return result;
}

HRESULT THostApplication::get_MainWindow(IOrbisMainWindow** aWindow)
{
    return HostCall(
        [&]
        {
            TComPtr<TMainWindowObject> window(new TMainWindowObject(this));
            PutOut(aWindow, window.Get());
        });
}

HRESULT THostApplication::get_ActiveDb(IOrbisDb** aDb)
{
    // With no database open, PutOut writes null and the call still returns S_OK.
    return HostCall([&] { PutOut(aDb, FDb.Get()); });
}

HRESULT THostApplication::get_ActiveProjectView(IOrbisProjectView** aView)
{
    return HostCall(
        [&]
        {
            // The view is bound to the map number ActiveMap gives now; a later SetActiveMap does
            // not change a view already handed out.
            if (!FDb)
                return PutOut(aView, static_cast<IOrbisProjectView*>(nullptr));
            PutOut(aView, NewProjectViewObject(FDb.Get(), ActiveMap()).Get());
        });
}

HRESULT THostApplication::GetMainWindow(HWND* aWindow)
{
    // ServiceCall is used so that a null slot also leaves its text in the error service.
    return ServiceCall([&] { PutValue(aWindow, FMainWindow); });
}

HRESULT THostApplication::GetApplicationWindow(HWND* aWindow)
{
    return ServiceCall([&] { PutValue(aWindow, FApplicationWindow); });
}

HRESULT THostApplication::SetError(const TZ7String* aSource, const TZ7String* aMessage)
{
    // Null arguments return E_POINTER directly and are not recorded. Otherwise the new report
    // replaces any previous error.
    if (!aSource || !aMessage)
        return E_POINTER;
    *FError = {true, AnsiToUtf8(aSource->Bytes()), AnsiToUtf8(aMessage->Bytes())};
    return S_OK;
}

HRESULT THostApplication::GetError(TZ7String* aSource, TZ7String* aMessage)
{
    if (!aSource || !aMessage)
        return E_POINTER;
    // E_FAIL means no error is recorded. Unlike TakeError, reading does not clear the record.
    if (!FError->Set)
        return E_FAIL;
    aSource->Assign(Utf8ToAnsi(FError->Source));
    aMessage->Assign(Utf8ToAnsi(FError->Message));
    return S_OK;
}

HRESULT THostApplication::GetAreaInfo(const TZ7ID* anAreaId, TZ7AreaInfo* anInfo)
{
    return ServiceCall(
        [&]
        {
            // The lookup comes before Clear, so an unknown identifier fails before the caller's
            // record is touched.
            const TAreaRecord& area = MapDb().AreaById(IdText(anAreaId));
            TZ7AreaInfo* info = Clear(anInfo);
            info->ID.Assign(Utf8ToAnsi(FormatLocalId(area.Number)));
            info->Name.Assign(Utf8ToAnsi(area.Name));
            MinMax(area.X1, area.X2, info->XMin, info->XMax);
            MinMax(area.Y1, area.Y2, info->YMin, info->YMax);
        });
}

HRESULT THostApplication::GetMapInfo(const TZ7ID* aMapId, TZ7MapInfo* anInfo)
{
    return ServiceCall(
        [&]
        {
            const TMapRecord& map = MapDb().MapById(IdText(aMapId));
            TZ7MapInfo* info = Clear(anInfo);
            info->ID.Assign(Utf8ToAnsi(FormatLocalId(map.Number)));
            info->Name.Assign(Utf8ToAnsi(map.Name));
        });
}

HRESULT THostApplication::GetMapLayers(const TZ7ID* aMapId, IZ7IDsList** aLayers)
{
    return ServiceCall(
        [&]
        {
            // The slot is nulled first, so when the map lookup fails the caller sees null rather
            // than an old value.
            if (aLayers)
                *aLayers = nullptr;
            const TMapRecord& map = MapDb().MapById(IdText(aMapId));
            std::vector<std::string> ids;
            // Layers are listed in the order the database keeps them.
            for (const TLayerRecord& layer : MapDb().Layers())
                if (layer.Map == map.Number)
                    ids.push_back(FormatLocalId(layer.Number));
            // The list shares FError, so its index errors reach the same error service.
            TComPtr<TIdsList> list(new TIdsList(std::move(ids), FError));
            PutOut(aLayers, list.Get());
        });
}

HRESULT THostApplication::GetLayerInfo(const TZ7ID* aLayerId, TZ7LayerInfo* anInfo)
{
    return ServiceCall(
        [&]
        {
            const TLayerRecord& layer = MapDb().LayerById(IdText(aLayerId));
            TZ7LayerInfo* info = Clear(anInfo);
            info->ID.Assign(Utf8ToAnsi(FormatLocalId(layer.Number)));
            info->Name.Assign(Utf8ToAnsi(layer.Name));
        });
}

HRESULT THostApplication::GetLayerStyles(const TZ7ID* aLayerId, IZ7IDsList** aStyles)
{
    return ServiceCall(
        [&]
        {
            if (aStyles)
                *aStyles = nullptr;
            const TLayerRecord& layer = MapDb().LayerById(IdText(aLayerId));
            std::vector<std::string> ids;
            for (const TStyleRecord& style : MapDb().Styles())
                if (style.Layer == layer.Number)
                    ids.push_back(FormatLocalId(style.Number));
            TComPtr<TIdsList> list(new TIdsList(std::move(ids), FError));
            PutOut(aStyles, list.Get());
        });
}

HRESULT THostApplication::GetProjectInfo(TZ7ProjectInfo* anInfo)
{
    return ServiceCall(
        [&]
        {
            const TProjectRecord& project = MapDb().Project();
            TZ7ProjectInfo* info = Clear(anInfo);
            info->ID.Assign(Utf8ToAnsi(FormatLocalId(project.Number)));
            info->Name.Assign(Utf8ToAnsi(project.Name));
            // The project's territory number is handed out in the same local-ID form as the other
            // identifiers.
            info->AreaID.Assign(Utf8ToAnsi(FormatLocalId(project.Area)));
        });
}

HRESULT THostApplication::GetMaps(IZ7IDsList** aMaps)
{
    return ServiceCall(
        [&]
        {
            // The slot is nulled first, as in GetMapLayers, so a failure leaves null.
            if (aMaps)
                *aMaps = nullptr;
            std::vector<std::string> ids;
            for (const TMapRecord& map : MapDb().Maps())
                ids.push_back(FormatLocalId(map.Number));
            TComPtr<TIdsList> list(new TIdsList(std::move(ids), FError));
            PutOut(aMaps, list.Get());
        });
}

} // namespace orbis
