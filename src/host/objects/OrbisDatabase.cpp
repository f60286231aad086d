/*
 * Provides the automation view of an open database. Collections and per-record objects are made on
 * request, and each holds a TComPtr to TOrbisDatabase plus a record number. Most objects look
 * their record up again on each call, so they see the database as it is at that moment. A
 * territory object is the exception: it copies the bounds when it is made, its setters change the
 * copy, and Update writes the copy back. The New*Object factories are shared with the other host
 * objects.
 */
#include "host/objects/OrbisDatabase.h"

#include "base/MessageFormat.h"
#include "host/storage/LocalId.h"

#include <cmath>

namespace orbis
{

namespace
{

/// A territory: the bounds are read when the object is made, changed by the setters and stored
/// by Update. Values that are not finite numbers are refused.
class TAreaObject final : public TComObject<IOrbisArea>
{
public:
    // The bounds are copied here, so changes made to the database later are not seen by this
    // object.
    TAreaObject(TOrbisDatabase* aDb, const TAreaRecord& anArea)
        : FDb(aDb), FNumber(anArea.Number), FX1(anArea.X1), FY1(anArea.Y1), FX2(anArea.X2), FY2(anArea.Y2)
    {
    }
    HRESULT ORBIS_STDCALL GetX1(double* aValue) override { return Get(FX1, aValue); }
    HRESULT ORBIS_STDCALL SetX1(double aValue) override { return Set(FX1, aValue); }
    HRESULT ORBIS_STDCALL GetY1(double* aValue) override { return Get(FY1, aValue); }
    HRESULT ORBIS_STDCALL SetY1(double aValue) override { return Set(FY1, aValue); }
    HRESULT ORBIS_STDCALL GetX2(double* aValue) override { return Get(FX2, aValue); }
    HRESULT ORBIS_STDCALL SetX2(double aValue) override { return Set(FX2, aValue); }
    HRESULT ORBIS_STDCALL GetY2(double* aValue) override { return Get(FY2, aValue); }
    HRESULT ORBIS_STDCALL SetY2(double aValue) override { return Set(FY2, aValue); }
    HRESULT ORBIS_STDCALL Update() override
    {
        // All four bounds are written back, including unchanged ones, keyed by the territory
        // number.
        return HostCall([&] { FDb->Db().UpdateArea(FNumber, FX1, FY1, FX2, FY2); });
    }

private:
    static HRESULT Get(double aField, double* aValue)
    {
        return HostCall([&] { PutValue(aValue, aField); });
    }
    static HRESULT Set(double& aField, double aValue)
    {
        return HostCall(
            [&]
            {
                // NaN and infinities fail with E_INVALIDARG, and the field keeps its previous
                // value.
                if (!std::isfinite(aValue))
                    throw EHostError(
                        FormatMessage(HostMessages::BadCoordinate, {std::to_string(aValue)}),
                        E_INVALIDARG);
                aField = aValue;
            });
    }
    TComPtr<TOrbisDatabase> FDb;
    std::int64_t FNumber;
    double FX1, FY1, FX2, FY2;
};

class TAreasObject final : public TComObject<IOrbisAreas>
{
public:
    explicit TAreasObject(TOrbisDatabase* aDb) : FDb(aDb) {}
    HRESULT ORBIS_STDCALL get_Count(std::int32_t* aCount) override
    {
        return HostCall([&] { PutValue(aCount, static_cast<std::int32_t>(FDb->Db().Areas().size())); });
    }
    HRESULT ORBIS_STDCALL Item(std::int32_t anIndex, IOrbisArea** anArea) override
    {
        return HostCall(
            [&]
            {
                const auto& areas = FDb->Db().Areas();
                // Indexes start at 0. Example: with 3 territories, 0 to 2 are valid and 3 fails
                // with DISP_E_BADINDEX.
                if (anIndex < 0 || static_cast<std::size_t>(anIndex) >= areas.size())
                    throw EHostError(
                        FormatMessage(HostMessages::BadIndex,
                                             {std::to_string(anIndex), std::to_string(areas.size())}),
                        DISP_E_BADINDEX);
                // NewAreaObject looks the territory up again by its number before copying the
                // bounds.
                PutOut(anArea,
                       NewAreaObject(FDb.Get(), areas[static_cast<std::size_t>(anIndex)].Number).Get());
            });
    }

private:
    TComPtr<TOrbisDatabase> FDb;
};

class TLayerObject final : public TComObject<IOrbisLayer>
{
public:
    TLayerObject(TOrbisDatabase* aDb, std::int64_t aLayer) : FDb(aDb), FLayer(aLayer) {}
    HRESULT ORBIS_STDCALL get_ID(BSTR* anId) override
    {
        return HostCall([&] { PutText(anId, FormatLocalId(FLayer)); });
    }
    HRESULT ORBIS_STDCALL get_SemTables(IOrbisSemTables** aTables) override
    {
        // The semantic tables are built for this layer's number each time they are asked for.
        return HostCall([&] { PutOut(aTables, NewSemTablesObject(FDb.Get(), FLayer).Get()); });
    }

private:
    TComPtr<TOrbisDatabase> FDb;
    std::int64_t FLayer;
};

class TStyleObject final : public TComObject<IOrbisStyle>
{
public:
    TStyleObject(TOrbisDatabase* aDb, std::int64_t aStyle) : FDb(aDb), FStyle(aStyle) {}
    HRESULT ORBIS_STDCALL get_Name(BSTR* aName) override
    {
        return HostCall([&] { PutText(aName, Record().Name); });
    }
    HRESULT ORBIS_STDCALL get_Layer(IOrbisLayer** aLayer) override
    {
        return HostCall([&] { PutOut(aLayer, NewLayerObject(FDb.Get(), Record().Layer).Get()); });
    }

private:
    // The style is looked up through its local ID on each call, so a style removed since then
    // makes the getters fail instead of reading an old record.
    const TStyleRecord& Record() { return FDb->Db().StyleById(FormatLocalId(FStyle)); }
    TComPtr<TOrbisDatabase> FDb;
    std::int64_t FStyle;
};

class TMapObject final : public TComObject<IOrbisMap>
{
public:
    TMapObject(TOrbisDatabase* aDb, std::int64_t aMap) : FDb(aDb), FMap(aMap) {}
    HRESULT ORBIS_STDCALL get_Area(IOrbisArea** anArea) override
    {
        return HostCall(
            [&]
            {
                const TMapRecord& map = FDb->Db().MapById(FormatLocalId(FMap));
                // A map whose territory is missing answers null with S_OK instead of failing.
                PutOut(anArea,
                       FDb->Db().FindArea(map.Area) ? NewAreaObject(FDb.Get(), map.Area).Get() : nullptr);
            });
    }

private:
    TComPtr<TOrbisDatabase> FDb;
    std::int64_t FMap;
};

class TMapViewObject final : public TComObject<IOrbisMapView>
{
public:
    TMapViewObject(TOrbisDatabase* aDb, std::int64_t aMap) : FDb(aDb), FMap(aMap) {}
    HRESULT ORBIS_STDCALL get_Map(IOrbisMap** aMap) override
    {
        return HostCall(
            [&]
            {
                TComPtr<TMapObject> map(new TMapObject(FDb.Get(), FMap));
                PutOut(aMap, map.Get());
            });
    }

private:
    TComPtr<TOrbisDatabase> FDb;
    std::int64_t FMap;
};

class TProjectViewObject final : public TComObject<IOrbisProjectView>
{
public:
    TProjectViewObject(TOrbisDatabase* aDb, std::int64_t aMap) : FDb(aDb), FMap(aMap) {}
    HRESULT ORBIS_STDCALL get_ActiveMap(IOrbisMapView** aMapView) override
    {
        return HostCall(
            [&]
            {
                // A map number of 0, or a map that no longer exists, answers null with S_OK.
                if (FMap == 0 || !FDb->Db().FindMap(FMap))
                    return PutOut(aMapView, static_cast<IOrbisMapView*>(nullptr));
                TComPtr<TMapViewObject> view(new TMapViewObject(FDb.Get(), FMap));
                PutOut(aMapView, view.Get());
            });
    }

private:
    TComPtr<TOrbisDatabase> FDb;
    std::int64_t FMap;
};

} // namespace

TComPtr<IOrbisArea> NewAreaObject(TOrbisDatabase* aDb, std::int64_t anArea)
{
    // An unknown number fails with the AreaNotFound text and E_INVALIDARG.
    const TAreaRecord* area = aDb->Db().FindArea(anArea);
    if (!area)
        throw EHostError(FormatMessage(HostMessages::AreaNotFound, {FormatLocalId(anArea)}),
                         E_INVALIDARG);
    return TComPtr<IOrbisArea>(new TAreaObject(aDb, *area));
}

TComPtr<IOrbisLayer> NewLayerObject(TOrbisDatabase* aDb, std::int64_t aLayer)
{
    return TComPtr<IOrbisLayer>(new TLayerObject(aDb, aLayer));
}

TComPtr<IOrbisStyle> NewStyleObject(TOrbisDatabase* aDb, std::int64_t aStyle)
{
    return TComPtr<IOrbisStyle>(new TStyleObject(aDb, aStyle));
}

TComPtr<IOrbisProjectView> NewProjectViewObject(TOrbisDatabase* aDb, std::int64_t aMap)
{
    return TComPtr<IOrbisProjectView>(new TProjectViewObject(aDb, aMap));
}

HRESULT TOrbisDatabase::get_Areas(IOrbisAreas** anAreas)
{
    return HostCall(
        [&]
        {
            // Each call makes a new collection, and its Count is read from the database on each
            // call.
            TComPtr<TAreasObject> areas(new TAreasObject(this));
            PutOut(anAreas, areas.Get());
        });
}

HRESULT TOrbisDatabase::get_DbTables(IOrbisDbTables** aTables)
{
    return HostCall([&] { PutOut(aTables, NewDbTablesObject(this).Get()); });
}

HRESULT TOrbisDatabase::GetLayer(BSTR anId, IOrbisLayer** aLayer)
{
    return HostCall(
        [&]
        {
            // The layer's existence is checked here, because NewLayerObject stores the number
            // without checking it.
            const TLayerRecord& layer = FDb->LayerById(BStrToUtf8(anId));
            PutOut(aLayer, NewLayerObject(this, layer.Number).Get());
        });
}

HRESULT TOrbisDatabase::StyleExists(BSTR anId, VARIANT_BOOL* anExists)
{
    return HostCall(
        [&]
        {
            // An ID that does not parse as this database's own local ID gives false instead of an
            // error.
            const auto number = OwnNumberOfLocalId(BStrToUtf8(anId));
            PutValue(anExists, number && FDb->FindStyle(*number) ? VARIANT_TRUE : VARIANT_FALSE);
        });
}

HRESULT TOrbisDatabase::GetStyle(BSTR anId, IOrbisStyle** aStyle)
{
    return HostCall(
        [&]
        {
            const TStyleRecord& style = FDb->StyleById(BStrToUtf8(anId));
            PutOut(aStyle, NewStyleObject(this, style.Number).Get());
        });
}

HRESULT TOrbisDatabase::get_MapObjects(IOrbisMapObjects** anObjects)
{
    return HostCall([&] { PutOut(anObjects, NewMapObjectsObject(this).Get()); });
}

HRESULT TOrbisDatabase::LocalIdFromGlobal(BSTR aSpaceId, std::int32_t aNumber, BSTR* aLocalId)
{
    return HostCall([&] { PutText(aLocalId, FDb->LocalIdFromGlobal(BStrToUtf8(aSpaceId), aNumber)); });
}

} // namespace orbis
