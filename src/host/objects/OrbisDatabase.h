#pragma once

#include "host/objects/ComObject.h"
#include "host/storage/MapDatabase.h"
#include "hostapi/OrbisApi.h"
#include "platform/ComPtr.h"

#include <memory>

namespace orbis
{

/// The automation face of an open map database (IOrbisDb). Every object handed out from it holds
/// a reference to it, so the database stays open while any of them lives. Failing calls answer
/// a failure HRESULT and leave the error text (ReturnComError).
class TOrbisDatabase final : public TComObject<IOrbisDb>
{
public:
    explicit TOrbisDatabase(std::unique_ptr<TMapDatabase> aDb) : FDb(std::move(aDb)) {}
    TMapDatabase& Db() { return *FDb; }

    HRESULT ORBIS_STDCALL get_Areas(IOrbisAreas** anAreas) override;
    HRESULT ORBIS_STDCALL get_DbTables(IOrbisDbTables** aTables) override;
    HRESULT ORBIS_STDCALL GetLayer(BSTR anId, IOrbisLayer** aLayer) override;
    HRESULT ORBIS_STDCALL StyleExists(BSTR anId, VARIANT_BOOL* anExists) override;
    HRESULT ORBIS_STDCALL GetStyle(BSTR anId, IOrbisStyle** aStyle) override;
    HRESULT ORBIS_STDCALL get_MapObjects(IOrbisMapObjects** anObjects) override;
    HRESULT ORBIS_STDCALL LocalIdFromGlobal(BSTR aSpaceId, std::int32_t aNumber, BSTR* aLocalId) override;

private:
    std::unique_ptr<TMapDatabase> FDb;
};

// Factories of the objects the database hands out; each returns a new object with one reference.
TComPtr<IOrbisArea> NewAreaObject(TOrbisDatabase* aDb, std::int64_t anArea);
TComPtr<IOrbisLayer> NewLayerObject(TOrbisDatabase* aDb, std::int64_t aLayer);
TComPtr<IOrbisStyle> NewStyleObject(TOrbisDatabase* aDb, std::int64_t aStyle);
/// The project view with aMap as its active map (none when aMap is 0).
TComPtr<IOrbisProjectView> NewProjectViewObject(TOrbisDatabase* aDb, std::int64_t aMap);
TComPtr<IOrbisSemTables> NewSemTablesObject(TOrbisDatabase* aDb, std::int64_t aLayer);
TComPtr<IOrbisDbTables> NewDbTablesObject(TOrbisDatabase* aDb);
TComPtr<IOrbisMapObjects> NewMapObjectsObject(TOrbisDatabase* aDb);

} // namespace orbis
