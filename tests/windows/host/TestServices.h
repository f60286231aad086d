#pragma once

#include "../../addon/FakeHost.h"
#include "RecordingHost.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orbis::wintest
{

/// The add-on services an import asks about the project (IZ7MapProject, IZ7GISDatabase), over
/// the scene of an in-memory host: one map with one layer and its styles, and the territory.
class TTestServices final : public fake::TCounted, public IZ7MapProject, public IZ7GISDatabase
{
public:
    TTestServices(TRecordingHost& aHost, std::string aMapName, std::string aLayerId, std::string aLayerName,
                  std::vector<std::string> aStyleIds);

    HRESULT ORBIS_STDCALL QueryInterface(REFIID aIid, void** anObject) override;
    ULONG ORBIS_STDCALL AddRef() override { return DoAddRef(); }
    ULONG ORBIS_STDCALL Release() override { return DoRelease(); }

    HRESULT ORBIS_STDCALL GetProjectInfo(TZ7ProjectInfo* anInfo) override;
    HRESULT ORBIS_STDCALL GetMaps(IZ7IDsList** aMaps) override;
    HRESULT ORBIS_STDCALL GetAreaInfo(const TZ7ID* anAreaId, TZ7AreaInfo* anInfo) override;
    HRESULT ORBIS_STDCALL GetMapInfo(const TZ7ID* aMapId, TZ7MapInfo* anInfo) override;
    HRESULT ORBIS_STDCALL GetMapLayers(const TZ7ID* aMapId, IZ7IDsList** aLayers) override;
    HRESULT ORBIS_STDCALL GetLayerInfo(const TZ7ID* aLayerId, TZ7LayerInfo* anInfo) override;
    HRESULT ORBIS_STDCALL GetLayerStyles(const TZ7ID* aLayerId, IZ7IDsList** aStyles) override;

private:
    TRecordingHost& FHost;
    std::string FMapName;
    std::string FLayerName;
    fake::TIDsList FMaps;
    fake::TIDsList FLayers;
    fake::TIDsList FStyles;
};

/// The host's scene as `orbis init` makes it: map "Карта", layer "Слой", styles "Точки", "Линии",
/// "Полигоны", and a territory.
struct TTestScene
{
    TTestScene();
    TRecordingHost Host;
    std::unique_ptr<TTestServices> Services;
    std::map<std::string, std::string> StyleNames; ///< by identifier
};

/// The scene's objects in the form of `orbis dump`'s objects (values keyed by attribute table),
/// styles by name instead of the host's own identifiers: {"objects":[{"shapes":[{"style":NAME,
/// "parts":[...]}], "values":{...}}], "tables":[{"name":...,"table":...,"fields":[...]}]}.
std::string ObjectsJson(const TTestScene& aScene);

} // namespace orbis::wintest
