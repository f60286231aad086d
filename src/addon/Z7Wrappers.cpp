/*
 * Implements the service wrappers' calls. Each call fetches its interface through Required, which
 * raises the not-connected error for an empty wrapper, and passes the host's HRESULT through
 * Z7Check. Calls that hand back an identifier list clear the output wrapper first and fill it only
 * after the host succeeds.
 */
#include "addon/Z7Wrappers.h"

#include "addon/HResultError.h"
#include "base/InternalError.h"
#include "addon/Messages.h"
#include "addon/Z7ErrorService.h"

namespace orbis
{

void RaiseNotConnected(const char* anOperation)
{
    // The text has the shape of an EInternal message: prefix, then text, then the operation in
    // parentheses. It is raised as EHResultError so callers catch it together with failing host
    // calls.
    throw EHResultError(std::string(EInternal::Prefix) + messages::ServiceNotConnected + " (" +
                            anOperation + ")",
                        E_POINTER);
}

HRESULT TZ7IDsList::GetItem(std::int32_t anIndex, TZ7ID& anId) const
{
    return Z7Check(Required("TZ7IDsList.GetItem")->GetItem(anIndex, &anId));
}

std::int32_t TZ7IDsList::GetCount() const
{
    // Starts at 0 so that a success which writes nothing still returns a defined count.
    std::int32_t count = 0;
    Z7Check(Required("TZ7IDsList.GetCount")->GetCount(&count));
    return count;
}

HRESULT TZ7MacroAttrsList::Add(const TZ7MacroAttrs& anItem) const
{
    // -1 asks for an append; IZ7MacroAttrsListImp::Add appends for any negative index.
    return Z7Check(Required("TZ7MacroAttrsList.Add")->Add(-1, &anItem));
}

HWND TZ7AddOnManager::GetMainWindow() const
{
    // The window handle stays 0 unless the host writes one.
    HWND window = 0;
    Z7Check(Required("TZ7AddOnManager.GetMainWindow")->GetMainWindow(&window));
    return window;
}

HWND TZ7AddOnManager::GetApplicationWindow() const
{
    HWND window = 0;
    Z7Check(Required("TZ7AddOnManager.GetApplicationWindow")->GetApplicationWindow(&window));
    return window;
}

HRESULT TZ7GISDatabase::GetAreaInfo(std::string_view anAreaId, TZ7AreaInfo& anInfo) const
{
    // The connection is checked before the identifier is built, so an empty wrapper fails with its
    // operation name whatever the identifier is.
    IZ7GISDatabase* database = Required("TZ7GISDatabase.GetAreaInfo");
    const TZ7ID id(anAreaId);
    return Z7Check(database->GetAreaInfo(&id, &anInfo));
}

HRESULT TZ7GISDatabase::GetMapInfo(std::string_view aMapId, TZ7MapInfo& anInfo) const
{
    IZ7GISDatabase* database = Required("TZ7GISDatabase.GetMapInfo");
    const TZ7ID id(aMapId);
    return Z7Check(database->GetMapInfo(&id, &anInfo));
}

HRESULT TZ7GISDatabase::GetMapLayers(std::string_view aMapId, TZ7IDsList& aLayers) const
{
    IZ7GISDatabase* database = Required("TZ7GISDatabase.GetMapLayers");
    const TZ7ID id(aMapId);
    TComPtr<IZ7IDsList> list;
    // Cleared before the call, so if Z7Check throws, aLayers is left empty rather than holding an
    // earlier list.
    aLayers.Clear();
    const HRESULT result = Z7Check(database->GetMapLayers(&id, list.Out()));
    // Reached only on success; a success code other than S_OK is still returned to the caller.
    aLayers.Assign(std::move(list));
    return result;
}

HRESULT TZ7GISDatabase::GetLayerInfo(std::string_view aLayerId, TZ7LayerInfo& anInfo) const
{
    IZ7GISDatabase* database = Required("TZ7GISDatabase.GetLayerInfo");
    const TZ7ID id(aLayerId);
    return Z7Check(database->GetLayerInfo(&id, &anInfo));
}

HRESULT TZ7GISDatabase::GetLayerStyles(std::string_view aLayerId, TZ7IDsList& aStyles) const
{
    IZ7GISDatabase* database = Required("TZ7GISDatabase.GetLayerStyles");
    const TZ7ID id(aLayerId);
    TComPtr<IZ7IDsList> list;
    // Cleared first and assigned after the check, as in GetMapLayers.
    aStyles.Clear();
    const HRESULT result = Z7Check(database->GetLayerStyles(&id, list.Out()));
    aStyles.Assign(std::move(list));
    return result;
}

HRESULT TZ7MapProject::GetProjectInfo(TZ7ProjectInfo& anInfo) const
{
    return Z7Check(Required("TZ7MapProject.GetProjectInfo")->GetProjectInfo(&anInfo));
}

HRESULT TZ7MapProject::GetMaps(TZ7IDsList& aMaps) const
{
    IZ7MapProject* project = Required("TZ7MapProject.GetMaps");
    TComPtr<IZ7IDsList> list;
    // Same order as GetMapLayers: a failing call leaves aMaps empty.
    aMaps.Clear();
    const HRESULT result = Z7Check(project->GetMaps(list.Out()));
    aMaps.Assign(std::move(list));
    return result;
}

} // namespace orbis
