/*
 * Builds the chain of objects an add-on uses to write map objects. The objects collection adds an
 * object on a layer, its shapes collection inserts shapes of a style, a shape's contour inserts
 * parts, and each part takes vertices. Every level holds the owning TOrbisDatabase and shares the
 * object's TObjectData. Lower levels keep raw pointers to shapes and parts, which are held through
 * unique_ptr, so inserting more of them does not move the ones already handed out. Each edit calls
 * Touch before changing data, and UpdateChanges calls CommitChanges on the database.
 */
#include "base/MessageFormat.h"
#include "host/objects/OrbisDatabase.h"

#include "host/storage/LocalId.h"

#include <cmath>

namespace orbis
{

namespace
{

// Reports the refused index together with the current count, using DISP_E_BADINDEX.
[[noreturn]] void RaiseBadIndex(std::int32_t anIndex, std::size_t aCount)
{
    throw EHostError(
        FormatMessage(HostMessages::BadIndex, {std::to_string(anIndex), std::to_string(aCount)}),
        DISP_E_BADINDEX);
}

/// The UTF-8 form of an identifier the add-on passes. An import names the same layer and style
/// for each of its objects, so the last text is kept and converted only when it changes.
class TIdText
{
public:
    // A null BSTR counts as empty text. Example: two AddObject calls with the same layer ID
    // convert it only once.
    const std::string& Of(const OLECHAR* aText)
    {
        const std::u16string_view text{aText ? aText : u"", SysStringLen(aText)};
        // The returned reference stays valid only until the next Of call on this instance, so
        // callers use it before calling again.
        if (text != FText)
        {
            FText = text;
            FUtf8 = Utf16ToUtf8(text);
        }
        return FUtf8;
    }

private:
    std::u16string FText;
    std::string FUtf8;
};

/// One per thread: the host objects of one database may be called from any thread, one at a time.
thread_local TIdText LayerIdText, StyleIdText;

/// One contour part. InsertVertex runs once per vertex of an import, so its usual path (append
/// to an object of the open batch) does no more than two checks and the appends.
class TContourPartObject final : public TComObject<IOrbisContourPart>
{
public:
    TContourPartObject(TOrbisDatabase* anOwner, std::shared_ptr<TObjectData> anObject, TPartData* aPart)
        : FOwner(anOwner), FDb(&anOwner->Db()), FObject(std::move(anObject)), FPart(aPart)
    {
    }
    HRESULT ORBIS_STDCALL InsertVertex(std::int32_t anIndex, double aX, double aY, double aConvexity) override
    {
        return HostCall(
            [&]
            {
                // Touch comes before every change to the object's data.
                FDb->Touch(*FObject);
                if (!std::isfinite(aX) || !std::isfinite(aY) || !std::isfinite(aConvexity))
                    throw EHostError(FormatMessage(HostMessages::BadCoordinate,
                                                          {std::to_string(aX) + ", " + std::to_string(aY)}),
                                     E_INVALIDARG);
                std::vector<double>& coords = FPart->Coords;
                std::unique_ptr<std::vector<double>>& convexity = FPart->Convexity;
                const std::size_t count = coords.size() / 2;
                // Index -1 appends, and 0 to count inserts before that vertex. Example: with 3
                // vertices, 3 appends, while 4 and -2 fail.
                if (anIndex < -1 || (anIndex >= 0 && static_cast<std::size_t>(anIndex) > count))
                    RaiseBadIndex(anIndex, count);
                // The convexity array is created only when a non-zero value arrives. It is filled
                // with one zero per existing vertex, so it keeps one entry per vertex.
                if (aConvexity != 0.0 && !convexity)
                    convexity = std::make_unique<std::vector<double>>(count, 0.0);
                if (anIndex < 0)
                {
                    // No room is set aside ahead: a record may hold millions of parts of two
                    // vertices, and memory has to follow what the parts really hold.
                    coords.push_back(aX);
                    coords.push_back(aY);
                    if (convexity)
                        convexity->push_back(aConvexity);
                    return;
                }
                const auto position = static_cast<std::ptrdiff_t>(anIndex);
                // Coordinates are stored as x, y pairs, so vertex i starts at 2i. Example: index 1
                // inserts at element 2.
                coords.insert(coords.begin() + 2 * position, {aX, aY});
                if (convexity)
                    convexity->insert(convexity->begin() + position, aConvexity);
            });
    }
    HRESULT ORBIS_STDCALL SetClosed(VARIANT_BOOL aClosed) override
    {
        return HostCall(
            [&]
            {
                FDb->Touch(*FObject);
                // Any non-zero VARIANT_BOOL counts as closed, not only VARIANT_TRUE.
                FPart->Closed = aClosed != VARIANT_FALSE;
            });
    }

private:
    TComPtr<TOrbisDatabase> FOwner;
    TMapDatabase* FDb; ///< FOwner's, taken once
    std::shared_ptr<TObjectData> FObject;
    TPartData* FPart;
};

class TContourObject final : public TComObject<IOrbisContour>
{
public:
    TContourObject(TOrbisDatabase* anOwner, std::shared_ptr<TObjectData> anObject, TShapeData* aShape)
        : FOwner(anOwner), FObject(std::move(anObject)), FShape(aShape)
    {
    }
    HRESULT ORBIS_STDCALL Insert(std::int32_t anIndex, IOrbisContourPart** aPart) override;

private:
    TComPtr<TOrbisDatabase> FOwner;
    std::shared_ptr<TObjectData> FObject;
    TShapeData* FShape;
};

HRESULT TContourObject::Insert(std::int32_t anIndex, IOrbisContourPart** aPart)
{
    return HostCall(
        [&]
        {
            FOwner->Db().Touch(*FObject);
            auto& parts = FShape->Parts;
            // Uses the same index rule as InsertVertex, applied to the list of parts.
            if (anIndex < -1 || (anIndex >= 0 && static_cast<std::size_t>(anIndex) > parts.size()))
                RaiseBadIndex(anIndex, parts.size());
            const std::size_t position = anIndex < 0 ? parts.size() : static_cast<std::size_t>(anIndex);
            auto part = std::make_unique<TPartData>();
            TPartData* raw = part.get();
            parts.insert(parts.begin() + static_cast<std::ptrdiff_t>(position), std::move(part));
            // The part object shares FObject, which keeps the TObjectData its raw pointer points
            // into alive.
            TComPtr<TContourPartObject> result(new TContourPartObject(FOwner.Get(), FObject, raw));
            PutOut(aPart, result.Get());
        });
}

class TShapeObject final : public TComObject<IOrbisShape>
{
public:
    TShapeObject(TOrbisDatabase* anOwner, std::shared_ptr<TObjectData> anObject, TShapeData* aShape)
        : FOwner(anOwner), FObject(std::move(anObject)), FShape(aShape)
    {
    }
    HRESULT ORBIS_STDCALL get_Contour(IOrbisContour** aContour) override
    {
        return HostCall(
            [&]
            {
                TComPtr<TContourObject> contour(new TContourObject(FOwner.Get(), FObject, FShape));
                PutOut(aContour, contour.Get());
            });
    }

private:
    TComPtr<TOrbisDatabase> FOwner;
    std::shared_ptr<TObjectData> FObject;
    TShapeData* FShape;
};

class TShapesObject final : public TComObject<IOrbisShapes>
{
public:
    TShapesObject(TOrbisDatabase* anOwner, std::shared_ptr<TObjectData> anObject)
        : FOwner(anOwner), FObject(std::move(anObject))
    {
    }
    HRESULT ORBIS_STDCALL Insert(std::int32_t anIndex, BSTR aStyleId, IOrbisShape** aShape) override
    {
        return HostCall(
            [&]
            {
                // InsertShape returns the index at which the shape was placed, and that index
                // picks out the shape. The style ID goes through this thread's cache.
                const std::size_t index = FOwner->Db().InsertShape(*FObject, anIndex, StyleIdText.Of(aStyleId));
                TComPtr<TShapeObject> shape(
                    new TShapeObject(FOwner.Get(), FObject, FObject->Shapes[index].get()));
                PutOut(aShape, shape.Get());
            });
    }

private:
    TComPtr<TOrbisDatabase> FOwner;
    std::shared_ptr<TObjectData> FObject;
};

class TSemDataObject final : public TComObject<IOrbisSemData>
{
public:
    TSemDataObject(TOrbisDatabase* anOwner, std::shared_ptr<TObjectData> anObject)
        : FOwner(anOwner), FObject(std::move(anObject))
    {
    }
    HRESULT ORBIS_STDCALL SetValue(BSTR aTable, BSTR aField, VARIANT aValue, std::int32_t) override
    {
        return HostCall(
            [&]
            {
                // Null table or field names count as empty text. The trailing integer argument is
                // not used.
                FOwner->Db().SetValue(*FObject, {aTable ? aTable : u"", SysStringLen(aTable)},
                                      {aField ? aField : u"", SysStringLen(aField)}, aValue);
            });
    }

private:
    TComPtr<TOrbisDatabase> FOwner;
    std::shared_ptr<TObjectData> FObject;
};

class TMapObjectObject final : public TComObject<IOrbisMapObject>
{
public:
    TMapObjectObject(TOrbisDatabase* anOwner, std::shared_ptr<TObjectData> anObject)
        : FOwner(anOwner), FObject(std::move(anObject))
    {
    }
    HRESULT ORBIS_STDCALL get_ID(BSTR* anId) override
    {
        // The ID is formatted from the object's number on each call.
        return HostCall([&] { PutText(anId, FormatLocalId(FObject->Number)); });
    }
    HRESULT ORBIS_STDCALL get_Shapes(IOrbisShapes** aShapes) override
    {
        return HostCall(
            [&]
            {
                TComPtr<TShapesObject> shapes(new TShapesObject(FOwner.Get(), FObject));
                PutOut(aShapes, shapes.Get());
            });
    }
    HRESULT ORBIS_STDCALL get_SemData(IOrbisSemData** aData) override
    {
        return HostCall(
            [&]
            {
                TComPtr<TSemDataObject> data(new TSemDataObject(FOwner.Get(), FObject));
                PutOut(aData, data.Get());
            });
    }

private:
    TComPtr<TOrbisDatabase> FOwner;
    std::shared_ptr<TObjectData> FObject;
};

class TMapObjectsObject final : public TComObject<IOrbisMapObjects>
{
public:
    explicit TMapObjectsObject(TOrbisDatabase* anOwner) : FOwner(anOwner) {}
    HRESULT ORBIS_STDCALL AddObject(BSTR aLayerId, IOrbisMapObject** anObject) override
    {
        return HostCall(
            [&]
            {
                TMapDatabase& db = FOwner->Db();
                // A layer ID that does not exist fails in LayerById before any object is added.
                const TLayerRecord& layer = db.LayerById(LayerIdText.Of(aLayerId));
                TComPtr<TMapObjectObject> object(
                    new TMapObjectObject(FOwner.Get(), db.AddObject(layer.Number)));
                PutOut(anObject, object.Get());
            });
    }
    HRESULT ORBIS_STDCALL DeleteObject(BSTR anId) override
    {
        return HostCall([&] { FOwner->Db().DeleteObject(BStrToUtf8(anId)); });
    }
    HRESULT ORBIS_STDCALL UpdateChanges() override
    {
        // Every edit made through the chain above is passed to CommitChanges here.
        return HostCall([&] { FOwner->Db().CommitChanges(); });
    }

private:
    TComPtr<TOrbisDatabase> FOwner;
};

} // namespace

// TOrbisDatabase::get_MapObjects calls this factory, so each call gets a new collection.
TComPtr<IOrbisMapObjects> NewMapObjectsObject(TOrbisDatabase* aDb)
{
    return TComPtr<IOrbisMapObjects>(new TMapObjectsObject(aDb));
}

} // namespace orbis
