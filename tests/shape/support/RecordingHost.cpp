/*
 * Fake of the Orbis host object model that logs each call as text and keeps what is written
 * through it. Every interface object shares one TState through a shared_ptr, and each method
 * passes through Enter or EnterBusy before touching that state; these log the call and may fail it
 * by a prefix rule. Child objects find their data by index into TState's vectors or by table name,
 * so vector growth leaves them valid. Tests fill layers, styles, tables and areas through
 * TRecordingHost, hand out Application() or Db(), then read Calls, Objects and the counters.
 * Lightweight mode keeps call logs and geometry from growing.
 */
#include "RecordingHost.h"

#include "platform/ErrorInfo.h"
#include "platform/UnknownObject.h"
#include "platform/WideString.h"

#include <charconv>
#include <cstdio>

namespace orbis
{

namespace
{

std::string Number(double aValue)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue);
    return std::string(buffer, result.ptr);
}

// Kind letter plus an 11-digit zero-padded number: 'O' and 3 give "O00000000003", 12 characters
// within the 16-byte buffer.
std::string MakeId(char aKind, int aNumber)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%011d", aKind, aNumber);
    return buffer;
}

bool SameTextIgnoringCase(const std::string& aLeft, const std::string& aRight)
{
    // Compares in UTF-16 so each Cyrillic letter is one unit; strings of different length are
    // never equal.
    const std::u16string left = Utf8ToUtf16(aLeft), right = Utf8ToUtf16(aRight);
    if (left.size() != right.size())
        return false;
    // Folds Latin A–Z and Cyrillic А–Я to lower case by adding 0x20, and Ѐ–Џ (Ё among them) by
    // adding 0x50 to reach ѐ–џ; other characters compare as they are, so "Имя" matches "ИМЯ" but
    // letters outside these ranges match only exactly.
    auto fold = [](char16_t c) -> char16_t
    {
        if ((c >= u'A' && c <= u'Z') || (c >= 0x0410 && c <= 0x042F))
            return static_cast<char16_t>(c + 0x20);
        if (c >= 0x0400 && c <= 0x040F)
            return static_cast<char16_t>(c + 0x50);
        return c;
    };
    for (std::size_t i = 0; i < left.size(); ++i)
        if (fold(left[i]) != fold(right[i]))
            return false;
    return true;
}

} // namespace

// Everything the fake host knows, shared by the TRecordingHost and every object it hands out; the
// classes below and the host's accessors use its fields directly.
struct TRecordingHost::TState
{
    // Fails calls whose text starts with Prefix. Seen counts matching calls; Occurrence 0 fails
    // every match, any other value only the match with that number, so the default 1 fails the
    // first match and 2 fails the second while later ones pass.
    struct TFailRule
    {
        std::string Prefix;
        std::string Message;
        int Occurrence = 1;
        int Seen = 0;
    };
    struct TLayerData
    {
        std::string Id;
        std::string Name;
    };
    struct TStyleData
    {
        std::string Id;
        std::string Name;
        std::string LayerId;
    };

    // Call texts in order, with " -> failed" appended to failed ones; left empty in Lightweight
    // mode.
    std::vector<std::string> Calls;
    // When set, calls are not logged, geometry and attribute values are not stored, and objects
    // share one slot (see AddObject).
    bool Lightweight = false;
    std::vector<TFailRule> FailRules;
    std::vector<TLayerData> Layers;
    std::vector<TStyleData> Styles;
    std::vector<TSemTable> SemTables;
    std::map<std::string, TDbTable> DbTables;
    // Optional replacement for the built-in MakeUniqueName rule.
    std::function<std::string(const std::string&)> UniqueName;
    std::vector<TObject> Objects;
    // Maps each object id to its position in Objects; DeleteObject finds objects through it, and
    // deleted objects stay in Objects with their flag set.
    std::map<std::string, std::size_t> ObjectIndex;
    std::vector<TArea> Areas;
    // Index into Areas of the active map's area, or negative for no active map.
    int ActiveMapArea = -1;
    bool DbOpen = true;
    // Counts UpdateChanges; each new object stores the value current at its creation.
    int Commits = 0;
    int MapObjectsFetches = 0;
    int Invalidates = 0;
    // Counts every AddObject, including those whose slot Lightweight mode reuses.
    int ObjectsAdded = 0;
    // One sequence for ids of every kind, so a first layer and then a style get L00000000001 and
    // S00000000002.
    int NextNumber = 1;

    /// Records a call and tells whether it is to fail.
    HRESULT Enter(const std::string& aCall)
    {
        if (!Lightweight)
            Calls.push_back(aCall);
        // Every rule whose prefix matches counts the call, in list order, until one fires; rules
        // after the one that fires do not count this call.
        for (TFailRule& rule : FailRules)
            if (aCall.compare(0, rule.Prefix.size(), rule.Prefix) == 0)
            {
                ++rule.Seen;
                if (rule.Occurrence == 0 || rule.Seen == rule.Occurrence)
                {
                    // In Lightweight mode nothing was pushed, so there is no last call to mark.
                    if (!Lightweight)
                        Calls.back() += " -> failed";
                    return ReturnComError(E_FAIL, "Orbis", rule.Message);
                }
            }
        return S_OK;
    }
    /// Lets the light mode skip building call texts for the busiest calls.
    HRESULT EnterBusy(const char* aPrefix, const std::function<std::string()>& aText)
    {
        // With no rules there is nothing to fail, so light mode returns without building the text.
        // With rules it matches only the bare prefix, so a rule on a longer prefix such as
        // "Part.InsertVertex(0" never fires in light mode.
        if (Lightweight && FailRules.empty())
            return S_OK;
        return Enter(Lightweight ? std::string(aPrefix) : aText());
    }
    static HRESULT Refuse(const std::string& aMessage) { return ReturnComError(E_FAIL, "Orbis", aMessage); }

    TDbTable& DbTable(const std::string& aName)
    {
        // operator[] creates an empty entry on first lookup; looking a table up here does not set
        // Exists, which only AddDbTable and ApplyChanges do.
        TDbTable& table = DbTables[aName];
        table.Name = aName;
        return table;
    }
    const TStyleData* FindStyle(const std::string& anId) const
    {
        for (const TStyleData& style : Styles)
            if (style.Id == anId)
                return &style;
        return nullptr;
    }
    bool LayerExists(const std::string& anId) const
    {
        for (const TLayerData& layer : Layers)
            if (layer.Id == anId)
                return true;
        return false;
    }
    std::string NewId(char aKind) { return MakeId(aKind, NextNumber++); }
};

namespace
{

using TState = TRecordingHost::TState;
using TObject = TRecordingHost::TObject;
using TSemTable = TRecordingHost::TSemTable;
using TDbTable = TRecordingHost::TDbTable;
using TField = TRecordingHost::TField;

/// A recorded host object: IUnknown for one interface, and the host's state.
template <class TInterface> class TRecObject : public TUnknownObject<TInterface>
{
public:
    explicit TRecObject(std::shared_ptr<TState> aState) : FState(std::move(aState)) {}

protected:
    // Shared ownership keeps the state alive as long as any handed-out object, even after the
    // TRecordingHost itself is destroyed.
    std::shared_ptr<TState> FState;
};

// Hands a new object to the caller with one AddRef. With a null out-pointer the object is deleted
// unused and E_POINTER returned.
template <class TInterface, class TImpl> HRESULT Give(TInterface** anOut, TImpl* anObject)
{
    if (!anOut)
    {
        delete anObject;
        return E_POINTER;
    }
    anObject->AddRef();
    *anOut = anObject;
    return S_OK;
}

HRESULT GiveText(BSTR* anOut, const std::string& aText)
{
    if (!anOut)
        return E_POINTER;
    *anOut = AllocBStr(aText);
    return S_OK;
}

// Returns from the calling method with Enter's error when the call is to fail; the if-initializer
// keeps enterResult local to each use.
#define ENTER(text)                                                                                          \
    if (const HRESULT enterResult = FState->Enter(text); FAILED(enterResult))                                \
    return enterResult

class TRecContourPart final : public TRecObject<IOrbisContourPart>
{
public:
    TRecContourPart(std::shared_ptr<TState> aState, std::size_t anObject, std::size_t aShape,
                    std::size_t aPart)
        : TRecObject(std::move(aState)), FObject(anObject), FShape(aShape), FPart(aPart)
    {
    }
    HRESULT ORBIS_STDCALL InsertVertex(std::int32_t anIndex, double aX, double aY, double aConvexity) override
    {
        if (const HRESULT result =
                FState->EnterBusy("Part.InsertVertex",
                                  [&]
                                  {
                                      return "Part.InsertVertex(" + std::to_string(anIndex) + "," +
                                             Number(aX) + "," + Number(aY) + "," + Number(aConvexity) + ")";
                                  });
            FAILED(result))
            return result;
        // Light mode keeps no geometry, so the indices held here are never used to reach Objects.
        if (FState->Lightweight)
            return S_OK;
        auto& vertices = FState->Objects[FObject].Shapes[FShape].Parts[FPart].Vertices;
        // An index that is negative or not below the count appends; otherwise the vertex goes
        // before the one at anIndex. With two vertices, 0 puts it first and 2 or 5 put it last.
        if (anIndex < 0 || static_cast<std::size_t>(anIndex) >= vertices.size())
            vertices.push_back({aX, aY, aConvexity});
        else
            vertices.insert(vertices.begin() + anIndex, {aX, aY, aConvexity});
        return S_OK;
    }
    HRESULT ORBIS_STDCALL SetClosed(VARIANT_BOOL aClosed) override
    {
        ENTER(std::string("Part.SetClosed(") + (aClosed ? "true" : "false") + ")");
        if (!FState->Lightweight)
            FState->Objects[FObject].Shapes[FShape].Parts[FPart].Closed = aClosed != VARIANT_FALSE;
        return S_OK;
    }

private:
    std::size_t FObject, FShape, FPart;
};

class TRecContour final : public TRecObject<IOrbisContour>
{
public:
    TRecContour(std::shared_ptr<TState> aState, std::size_t anObject, std::size_t aShape)
        : TRecObject(std::move(aState)), FObject(anObject), FShape(aShape)
    {
    }
    HRESULT ORBIS_STDCALL Insert(std::int32_t anIndex, IOrbisContourPart** aPart) override
    {
        ENTER("Contour.Insert(" + std::to_string(anIndex) + ")");
        // The part is always appended, whatever anIndex says; anIndex appears only in the call
        // text. In light mode no part is made and the new TRecContourPart gets 0, which it never
        // uses.
        std::size_t part = 0;
        if (!FState->Lightweight)
        {
            auto& parts = FState->Objects[FObject].Shapes[FShape].Parts;
            parts.emplace_back();
            part = parts.size() - 1;
        }
        return Give(aPart, new TRecContourPart(FState, FObject, FShape, part));
    }

private:
    std::size_t FObject, FShape;
};

class TRecShape final : public TRecObject<IOrbisShape>
{
public:
    TRecShape(std::shared_ptr<TState> aState, std::size_t anObject, std::size_t aShape)
        : TRecObject(std::move(aState)), FObject(anObject), FShape(aShape)
    {
    }
    HRESULT ORBIS_STDCALL get_Contour(IOrbisContour** aContour) override
    {
        ENTER("Shape.Contour");
        return Give(aContour, new TRecContour(FState, FObject, FShape));
    }

private:
    std::size_t FObject, FShape;
};

class TRecShapes final : public TRecObject<IOrbisShapes>
{
public:
    TRecShapes(std::shared_ptr<TState> aState, std::size_t anObject)
        : TRecObject(std::move(aState)), FObject(anObject)
    {
    }
    HRESULT ORBIS_STDCALL Insert(std::int32_t anIndex, BSTR aStyleId, IOrbisShape** aShape) override
    {
        const std::string styleId = BStrToUtf8(aStyleId);
        ENTER("Shapes.Insert(" + std::to_string(anIndex) + "," + styleId + ")");
        // An unknown style is refused before anything is added, in light mode too.
        if (!FState->FindStyle(styleId))
            return TState::Refuse("Стиль не найден: " + styleId);
        std::size_t shape = 0;
        // New shapes are appended with their style and no parts; anIndex appears only in the call
        // text.
        if (!FState->Lightweight)
        {
            auto& shapes = FState->Objects[FObject].Shapes;
            shapes.push_back({styleId, {}});
            shape = shapes.size() - 1;
        }
        return Give(aShape, new TRecShape(FState, FObject, shape));
    }

private:
    std::size_t FObject;
};

class TRecSemData final : public TRecObject<IOrbisSemData>
{
public:
    TRecSemData(std::shared_ptr<TState> aState, std::size_t anObject)
        : TRecObject(std::move(aState)), FObject(anObject)
    {
    }
    HRESULT ORBIS_STDCALL SetValue(BSTR aTable, BSTR aField, VARIANT aValue, std::int32_t aReserved) override
    {
        const std::string table = BStrToUtf8(aTable), field = BStrToUtf8(aField);
        if (const HRESULT result = FState->EnterBusy("SemData.SetValue",
                                                     [&]
                                                     {
                                                         return "SemData.SetValue(" + table + "," + field +
                                                                "," + TRecordingHost::VariantText(aValue) +
                                                                "," + std::to_string(aReserved) + ")";
                                                     });
            FAILED(result))
            return result;
        TObject& object = FState->Objects[FObject];
        const TSemTable* semTable = nullptr;
        // Matches the semantic table by the object's layer and by name; among duplicates the last
        // one wins.
        for (const TSemTable& candidate : FState->SemTables)
            if (candidate.LayerId == object.LayerId && candidate.Name == table)
                semTable = &candidate;
        if (!semTable)
            return TState::Refuse("Таблица атрибутов не найдена: " + table);
        const TDbTable& dbTable = FState->DbTable(semTable->TableName);
        const TField* found = nullptr;
        // Field names match ignoring case and the last match wins; the value is stored under the
        // field's own name, so "num" is recorded as NUM when the table declares NUM.
        for (const TField& candidate : dbTable.Fields)
            if (SameTextIgnoringCase(candidate.Name, field))
                found = &candidate;
        if (!found)
            return TState::Refuse("Поле не найдено: " + field);
        // The checks above run in light mode as well, so a bad table or field is still refused
        // there; only storing is skipped. Values are appended, so a repeated field keeps every
        // value.
        if (!FState->Lightweight)
            object.Values.push_back({table, found->Name, TVariant(aValue)});
        return S_OK;
    }

private:
    std::size_t FObject;
};

class TRecMapObject final : public TRecObject<IOrbisMapObject>
{
public:
    TRecMapObject(std::shared_ptr<TState> aState, std::size_t anObject)
        : TRecObject(std::move(aState)), FObject(anObject)
    {
    }
    HRESULT ORBIS_STDCALL get_ID(BSTR* anId) override
    {
        ENTER("Object.ID");
        return GiveText(anId, FState->Objects[FObject].Id);
    }
    HRESULT ORBIS_STDCALL get_Shapes(IOrbisShapes** aShapes) override
    {
        ENTER("Object.Shapes");
        return Give(aShapes, new TRecShapes(FState, FObject));
    }
    HRESULT ORBIS_STDCALL get_SemData(IOrbisSemData** aData) override
    {
        ENTER("Object.SemData");
        return Give(aData, new TRecSemData(FState, FObject));
    }

private:
    std::size_t FObject;
};

class TRecMapObjects final : public TRecObject<IOrbisMapObjects>
{
public:
    using TRecObject::TRecObject;
    HRESULT ORBIS_STDCALL AddObject(BSTR aLayerId, IOrbisMapObject** anObject) override
    {
        const std::string layerId = BStrToUtf8(aLayerId);
        ENTER("MapObjects.AddObject(" + layerId + ")");
        if (!FState->LayerExists(layerId))
            return TState::Refuse("Слой не найден: " + layerId);
        TObject object;
        object.Id = FState->NewId('O');
        object.LayerId = layerId;
        // The object remembers how many UpdateChanges came before it, letting tests tell which
        // commit it fell into.
        object.CommitCount = FState->Commits;
        ++FState->ObjectsAdded;
        if (FState->Lightweight)
        {
            // One reusable slot: nothing grows with the number of objects.
            if (FState->Objects.empty())
                FState->Objects.push_back(object);
            else
                FState->Objects[0] = object;
            // Only the newest object's id stays in ObjectIndex, so deleting an earlier one is
            // refused in light mode.
            FState->ObjectIndex.clear();
            FState->ObjectIndex[object.Id] = 0;
            return Give(anObject, new TRecMapObject(FState, 0));
        }
        FState->Objects.push_back(object);
        FState->ObjectIndex[object.Id] = FState->Objects.size() - 1;
        return Give(anObject, new TRecMapObject(FState, FState->Objects.size() - 1));
    }
    HRESULT ORBIS_STDCALL DeleteObject(BSTR anId) override
    {
        const std::string id = BStrToUtf8(anId);
        ENTER("MapObjects.DeleteObject(" + id + ")");
        const auto found = FState->ObjectIndex.find(id);
        // Refuses unknown ids and ones already deleted, so deleting twice fails the second time.
        if (found == FState->ObjectIndex.end() || FState->Objects[found->second].Deleted)
            return TState::Refuse("Объект не найден: " + id);
        // The object stays in Objects; Objects() skips it while AllObjects() still lists it.
        FState->Objects[found->second].Deleted = true;
        return S_OK;
    }
    HRESULT ORBIS_STDCALL UpdateChanges() override
    {
        ENTER("MapObjects.UpdateChanges");
        ++FState->Commits;
        return S_OK;
    }
};

class TRecDbField final : public TRecObject<IOrbisDbField>
{
public:
    // Keeps the table name and field index and looks the field up on each call, so it reads the
    // table as it is at that moment.
    TRecDbField(std::shared_ptr<TState> aState, std::string aTable, std::size_t anIndex)
        : TRecObject(std::move(aState)), FTable(std::move(aTable)), FIndex(anIndex)
    {
    }
    HRESULT ORBIS_STDCALL get_Name(BSTR* aName) override
    {
        ENTER("DbField.Name");
        return GiveText(aName, FState->DbTable(FTable).Fields[FIndex].Name);
    }

private:
    std::string FTable;
    std::size_t FIndex;
};

class TRecDbFields final : public TRecObject<IOrbisDbFields>
{
public:
    TRecDbFields(std::shared_ptr<TState> aState, std::string aTable)
        : TRecObject(std::move(aState)), FTable(std::move(aTable))
    {
    }
    HRESULT ORBIS_STDCALL get_Count(std::int32_t* aCount) override
    {
        ENTER("DbFields.Count");
        if (!aCount)
            return E_POINTER;
        *aCount = static_cast<std::int32_t>(FState->DbTable(FTable).Fields.size());
        return S_OK;
    }
    HRESULT ORBIS_STDCALL Item(VARIANT anIndex, IOrbisDbField** aField) override
    {
        ENTER("DbFields.Item(" + TRecordingHost::VariantText(anIndex) + ")");
        const auto& fields = FState->DbTable(FTable).Fields;
        // VT_I4 and VT_I2 select by position with a range check; VT_BSTR selects the first field
        // whose name matches ignoring case; any other variant type yields DISP_E_TYPEMISMATCH.
        if (anIndex.vt == VT_I4 || anIndex.vt == VT_I2)
        {
            const std::int32_t index = anIndex.vt == VT_I4 ? anIndex.lVal : anIndex.iVal;
            if (index < 0 || static_cast<std::size_t>(index) >= fields.size())
                return TState::Refuse("Индекс поля вне диапазона: " + std::to_string(index));
            return Give(aField, new TRecDbField(FState, FTable, static_cast<std::size_t>(index)));
        }
        if (anIndex.vt == VT_BSTR)
        {
            const std::string name = BStrToUtf8(anIndex.bstrVal);
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (SameTextIgnoringCase(fields[i].Name, name))
                    return Give(aField, new TRecDbField(FState, FTable, i));
            return TState::Refuse("Поле не найдено: " + name);
        }
        return DISP_E_TYPEMISMATCH;
    }
    HRESULT ORBIS_STDCALL Add(BSTR aName, std::int32_t aType, std::int32_t aSize, std::int32_t aReserved1,
                              std::int32_t aReserved2) override
    {
        const std::string name = BStrToUtf8(aName);
        ENTER("DbFields.Add(" + name + "," + std::to_string(aType) + "," + std::to_string(aSize) + "," +
              std::to_string(aReserved1) + "," + std::to_string(aReserved2) + ")");
        auto& fields = FState->DbTable(FTable).Fields;
        // Duplicate names are refused ignoring case, so adding "id" to a table with ID fails; the
        // two reserved arguments appear only in the call text.
        for (const TField& field : fields)
            if (SameTextIgnoringCase(field.Name, name))
                return TState::Refuse("Поле уже существует: " + name);
        fields.push_back({name, aType, aSize});
        return S_OK;
    }

private:
    std::string FTable;
};

class TRecDbTable final : public TRecObject<IOrbisDbTable>
{
public:
    TRecDbTable(std::shared_ptr<TState> aState, std::string aTable)
        : TRecObject(std::move(aState)), FTable(std::move(aTable))
    {
    }
    HRESULT ORBIS_STDCALL get_Fields(IOrbisDbFields** aFields) override
    {
        ENTER("DbTable.Fields");
        return Give(aFields, new TRecDbFields(FState, FTable));
    }
    HRESULT ORBIS_STDCALL ApplyChanges() override
    {
        ENTER("DbTable.ApplyChanges");
        // Sets Exists, which DbTables.Exists and MakeUniqueName read, and counts each apply.
        TDbTable& table = FState->DbTable(FTable);
        table.Exists = true;
        ++table.ApplyCount;
        return S_OK;
    }

private:
    std::string FTable;
};

class TRecSemFieldInfos final : public TRecObject<IOrbisSemFieldInfos>
{
public:
    TRecSemFieldInfos(std::shared_ptr<TState> aState, std::size_t aTable)
        : TRecObject(std::move(aState)), FTable(aTable)
    {
    }
    HRESULT ORBIS_STDCALL Add(BSTR aName, BSTR aCaption, std::int32_t aReserved1, std::int32_t aReserved2,
                              std::int32_t aReserved3) override
    {
        const std::string name = BStrToUtf8(aName);
        ENTER("FieldInfos.Add(" + name + "," + BStrToUtf8(aCaption) + "," + std::to_string(aReserved1) + "," +
              std::to_string(aReserved2) + "," + std::to_string(aReserved3) + ")");
        // Only the name is kept, with no duplicate check; the caption and reserved values appear
        // only in the call text.
        FState->SemTables[FTable].FieldInfos.push_back(name);
        return S_OK;
    }

private:
    std::size_t FTable;
};

class TRecSemTable final : public TRecObject<IOrbisSemTable>
{
public:
    TRecSemTable(std::shared_ptr<TState> aState, std::size_t aTable)
        : TRecObject(std::move(aState)), FTable(aTable)
    {
    }
    HRESULT ORBIS_STDCALL GetName(BSTR* aName) override
    {
        // Uses EnterBusy with a fixed text, so light mode skips logging this frequent call.
        if (const HRESULT result = FState->EnterBusy("SemTable.GetName", [] { return "SemTable.GetName"; });
            FAILED(result))
            return result;
        return GiveText(aName, Table().Name);
    }
    HRESULT ORBIS_STDCALL SetName(BSTR aName) override
    {
        ENTER("SemTable.SetName(" + BStrToUtf8(aName) + ")");
        Table().Name = BStrToUtf8(aName);
        return S_OK;
    }
    HRESULT ORBIS_STDCALL GetTableName(BSTR* aTableName) override
    {
        ENTER("SemTable.GetTableName");
        return GiveText(aTableName, Table().TableName);
    }
    HRESULT ORBIS_STDCALL SetTableName(BSTR aTableName) override
    {
        ENTER("SemTable.SetTableName(" + BStrToUtf8(aTableName) + ")");
        Table().TableName = BStrToUtf8(aTableName);
        return S_OK;
    }
    HRESULT ORBIS_STDCALL SetLinkType(std::int32_t aLinkType) override
    {
        ENTER("SemTable.SetLinkType(" + std::to_string(aLinkType) + ")");
        Table().LinkType = aLinkType;
        return S_OK;
    }
    HRESULT ORBIS_STDCALL get_FieldInfos(IOrbisSemFieldInfos** anInfos) override
    {
        ENTER("SemTable.FieldInfos");
        return Give(anInfos, new TRecSemFieldInfos(FState, FTable));
    }
    HRESULT ORBIS_STDCALL get_DbTable(IOrbisDbTable** aTable) override
    {
        ENTER("SemTable.DbTable");
        // The table name is taken now; a later SetTableName does not redirect a TRecDbTable
        // already handed out.
        if (Table().TableName.empty())
            return TState::Refuse("У таблицы атрибутов не задана таблица базы данных");
        return Give(aTable, new TRecDbTable(FState, Table().TableName));
    }
    HRESULT ORBIS_STDCALL Update() override
    {
        ENTER("SemTable.Update");
        ++Table().UpdateCount;
        return S_OK;
    }

private:
    // Looks the table up by index on every use, since SemTables.push_back can move the elements a
    // held reference would point to.
    TRecordingHost::TSemTable& Table() { return FState->SemTables[FTable]; }
    std::size_t FTable;
};

class TRecSemTables final : public TRecObject<IOrbisSemTables>
{
public:
    TRecSemTables(std::shared_ptr<TState> aState, std::string aLayerId)
        : TRecObject(std::move(aState)), FLayerId(std::move(aLayerId))
    {
    }
    HRESULT ORBIS_STDCALL get_Count(std::int32_t* aCount) override
    {
        ENTER("SemTables.Count");
        if (!aCount)
            return E_POINTER;
        *aCount = static_cast<std::int32_t>(Indices().size());
        return S_OK;
    }
    HRESULT ORBIS_STDCALL Item(std::int32_t anIndex, IOrbisSemTable** aTable) override
    {
        ENTER("SemTables.Item(" + std::to_string(anIndex) + ")");
        // anIndex counts only this layer's tables in creation order; Indices turns it into a
        // position in SemTables. With tables for layers A, B, A, index 1 of layer A is position 2.
        const std::vector<std::size_t> indices = Indices();
        if (anIndex < 0 || static_cast<std::size_t>(anIndex) >= indices.size())
            return TState::Refuse("Индекс таблицы вне диапазона: " + std::to_string(anIndex));
        return Give(aTable, new TRecSemTable(FState, indices[static_cast<std::size_t>(anIndex)]));
    }
    HRESULT ORBIS_STDCALL Add(IOrbisSemTable** aTable) override
    {
        // The new table has only LayerId set and already counts in this layer's Count and Item.
        ENTER("SemTables.Add");
        TRecordingHost::TSemTable table;
        table.LayerId = FLayerId;
        FState->SemTables.push_back(table);
        return Give(aTable, new TRecSemTable(FState, FState->SemTables.size() - 1));
    }

private:
    std::vector<std::size_t> Indices() const
    {
        std::vector<std::size_t> result;
        for (std::size_t i = 0; i < FState->SemTables.size(); ++i)
            if (FState->SemTables[i].LayerId == FLayerId)
                result.push_back(i);
        return result;
    }
    std::string FLayerId;
};

class TRecLayer final : public TRecObject<IOrbisLayer>
{
public:
    TRecLayer(std::shared_ptr<TState> aState, std::string anId)
        : TRecObject(std::move(aState)), FId(std::move(anId))
    {
    }
    HRESULT ORBIS_STDCALL get_ID(BSTR* anId) override
    {
        ENTER("Layer.ID");
        return GiveText(anId, FId);
    }
    HRESULT ORBIS_STDCALL get_SemTables(IOrbisSemTables** aTables) override
    {
        ENTER("Layer.SemTables");
        return Give(aTables, new TRecSemTables(FState, FId));
    }

private:
    std::string FId;
};

class TRecStyle final : public TRecObject<IOrbisStyle>
{
public:
    TRecStyle(std::shared_ptr<TState> aState, std::string anId)
        : TRecObject(std::move(aState)), FId(std::move(anId))
    {
    }
    HRESULT ORBIS_STDCALL get_Name(BSTR* aName) override
    {
        ENTER("Style.Name");
        // Relies on the id having been checked, as Db.GetStyle does before making a TRecStyle.
        return GiveText(aName, FState->FindStyle(FId)->Name);
    }
    HRESULT ORBIS_STDCALL get_Layer(IOrbisLayer** aLayer) override
    {
        ENTER("Style.Layer");
        return Give(aLayer, new TRecLayer(FState, FState->FindStyle(FId)->LayerId));
    }

private:
    std::string FId;
};

class TRecDbTables final : public TRecObject<IOrbisDbTables>
{
public:
    using TRecObject::TRecObject;
    HRESULT ORBIS_STDCALL Exists(BSTR aName, VARIANT_BOOL* anExists) override
    {
        const std::string name = BStrToUtf8(aName);
        ENTER("DbTables.Exists(" + name + ")");
        if (!anExists)
            return E_POINTER;
        const auto found = FState->DbTables.find(name);
        *anExists = found != FState->DbTables.end() && found->second.Exists ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT ORBIS_STDCALL MakeUniqueName(BSTR aName, BSTR* aUniqueName) override
    {
        const std::string name = BStrToUtf8(aName);
        ENTER("DbTables.MakeUniqueName(" + name + ")");
        // A rule set with SetMakeUniqueName takes over entirely.
        if (FState->UniqueName)
            return GiveText(aUniqueName, FState->UniqueName(name));
        auto taken = [&](const std::string& aCandidate)
        {
            const auto found = FState->DbTables.find(aCandidate);
            return found != FState->DbTables.end() && found->second.Exists;
        };
        // Tries the name, then name1, name2 and so on: with T and T1 existing, T gives T2.
        std::string candidate = name;
        for (int n = 1; taken(candidate); ++n)
            candidate = name + std::to_string(n);
        return GiveText(aUniqueName, candidate);
    }
};

class TRecArea final : public TRecObject<IOrbisArea>
{
public:
    TRecArea(std::shared_ptr<TState> aState, std::size_t anIndex)
        : TRecObject(std::move(aState)), FIndex(anIndex)
    {
    }
    HRESULT ORBIS_STDCALL GetX1(double* aValue) override
    {
        return Get("Area.GetX1", &TRecordingHost::TArea::X1, aValue);
    }
    HRESULT ORBIS_STDCALL SetX1(double aValue) override
    {
        return Set("Area.SetX1", &TRecordingHost::TArea::X1, aValue);
    }
    HRESULT ORBIS_STDCALL GetY1(double* aValue) override
    {
        return Get("Area.GetY1", &TRecordingHost::TArea::Y1, aValue);
    }
    HRESULT ORBIS_STDCALL SetY1(double aValue) override
    {
        return Set("Area.SetY1", &TRecordingHost::TArea::Y1, aValue);
    }
    HRESULT ORBIS_STDCALL GetX2(double* aValue) override
    {
        return Get("Area.GetX2", &TRecordingHost::TArea::X2, aValue);
    }
    HRESULT ORBIS_STDCALL SetX2(double aValue) override
    {
        return Set("Area.SetX2", &TRecordingHost::TArea::X2, aValue);
    }
    HRESULT ORBIS_STDCALL GetY2(double* aValue) override
    {
        return Get("Area.GetY2", &TRecordingHost::TArea::Y2, aValue);
    }
    HRESULT ORBIS_STDCALL SetY2(double aValue) override
    {
        return Set("Area.SetY2", &TRecordingHost::TArea::Y2, aValue);
    }
    HRESULT ORBIS_STDCALL Update() override
    {
        ENTER("Area.Update");
        ++FState->Areas[FIndex].UpdateCount;
        return S_OK;
    }

private:
    // All four coordinates share one path through a pointer to the TArea member; Set logs the new
    // value through Number, e.g. Area.SetX1(2.5).
    HRESULT Get(const char* aCall, double TRecordingHost::TArea::*aField, double* aValue)
    {
        ENTER(aCall);
        if (!aValue)
            return E_POINTER;
        *aValue = FState->Areas[FIndex].*aField;
        return S_OK;
    }
    HRESULT Set(const char* aCall, double TRecordingHost::TArea::*aField, double aValue)
    {
        ENTER(std::string(aCall) + "(" + Number(aValue) + ")");
        FState->Areas[FIndex].*aField = aValue;
        return S_OK;
    }
    std::size_t FIndex;
};

class TRecAreas final : public TRecObject<IOrbisAreas>
{
public:
    using TRecObject::TRecObject;
    HRESULT ORBIS_STDCALL get_Count(std::int32_t* aCount) override
    {
        ENTER("Areas.Count");
        if (!aCount)
            return E_POINTER;
        *aCount = static_cast<std::int32_t>(FState->Areas.size());
        return S_OK;
    }
    HRESULT ORBIS_STDCALL Item(std::int32_t anIndex, IOrbisArea** anArea) override
    {
        ENTER("Areas.Item(" + std::to_string(anIndex) + ")");
        if (anIndex < 0 || static_cast<std::size_t>(anIndex) >= FState->Areas.size())
            return TState::Refuse("Индекс территории вне диапазона: " + std::to_string(anIndex));
        return Give(anArea, new TRecArea(FState, static_cast<std::size_t>(anIndex)));
    }
};

class TRecDb final : public TRecObject<IOrbisDb>
{
public:
    using TRecObject::TRecObject;
    HRESULT ORBIS_STDCALL get_Areas(IOrbisAreas** anAreas) override
    {
        ENTER("Db.Areas");
        return Give(anAreas, new TRecAreas(FState));
    }
    HRESULT ORBIS_STDCALL get_DbTables(IOrbisDbTables** aTables) override
    {
        ENTER("Db.DbTables");
        return Give(aTables, new TRecDbTables(FState));
    }
    HRESULT ORBIS_STDCALL GetLayer(BSTR anId, IOrbisLayer** aLayer) override
    {
        const std::string id = BStrToUtf8(anId);
        ENTER("Db.GetLayer(" + id + ")");
        if (!FState->LayerExists(id))
            return TState::Refuse("Слой не найден: " + id);
        return Give(aLayer, new TRecLayer(FState, id));
    }
    HRESULT ORBIS_STDCALL StyleExists(BSTR anId, VARIANT_BOOL* anExists) override
    {
        const std::string id = BStrToUtf8(anId);
        ENTER("Db.StyleExists(" + id + ")");
        if (!anExists)
            return E_POINTER;
        *anExists = FState->FindStyle(id) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT ORBIS_STDCALL GetStyle(BSTR anId, IOrbisStyle** aStyle) override
    {
        const std::string id = BStrToUtf8(anId);
        ENTER("Db.GetStyle(" + id + ")");
        if (!FState->FindStyle(id))
            return TState::Refuse("Стиль не найден: " + id);
        return Give(aStyle, new TRecStyle(FState, id));
    }
    HRESULT ORBIS_STDCALL get_MapObjects(IOrbisMapObjects** anObjects) override
    {
        ENTER("Db.MapObjects");
        // Counts how often the map-object collection is fetched; each fetch makes a new
        // TRecMapObjects over the same state.
        ++FState->MapObjectsFetches;
        return Give(anObjects, new TRecMapObjects(FState));
    }
    HRESULT ORBIS_STDCALL LocalIdFromGlobal(BSTR aSpaceId, std::int32_t aNumber, BSTR* aLocalId) override
    {
        ENTER("Db.LocalIdFromGlobal(" + BStrToUtf8(aSpaceId) + "," + std::to_string(aNumber) + ")");
        // The space id only enters the call text; the local id is 'G' plus the padded number as
        // MakeId builds it, 7 giving G00000000007.
        return GiveText(aLocalId, MakeId('G', aNumber));
    }
};

class TRecMap final : public TRecObject<IOrbisMap>
{
public:
    using TRecObject::TRecObject;
    HRESULT ORBIS_STDCALL get_Area(IOrbisArea** anArea) override
    {
        ENTER("Map.Area");
        // With no active area this call is refused, whereas ProjectView.ActiveMap reports no map
        // as S_OK with a null pointer.
        if (FState->ActiveMapArea < 0)
            return TState::Refuse("Нет территории карты");
        return Give(anArea, new TRecArea(FState, static_cast<std::size_t>(FState->ActiveMapArea)));
    }
};

class TRecMapView final : public TRecObject<IOrbisMapView>
{
public:
    using TRecObject::TRecObject;
    HRESULT ORBIS_STDCALL get_Map(IOrbisMap** aMap) override
    {
        ENTER("MapView.Map");
        return Give(aMap, new TRecMap(FState));
    }
};

class TRecProjectView final : public TRecObject<IOrbisProjectView>
{
public:
    using TRecObject::TRecObject;
    HRESULT ORBIS_STDCALL get_ActiveMap(IOrbisMapView** aMapView) override
    {
        ENTER("ProjectView.ActiveMap");
        if (!aMapView)
            return E_POINTER;
        *aMapView = nullptr;
        return FState->ActiveMapArea < 0 ? S_OK : Give(aMapView, new TRecMapView(FState));
    }
};

class TRecMapWindow final : public TRecObject<IOrbisMapWindow>
{
public:
    using TRecObject::TRecObject;
    HRESULT ORBIS_STDCALL Invalidate() override
    {
        ENTER("MapWindow.Invalidate");
        ++FState->Invalidates;
        return S_OK;
    }
};

class TRecMainWindow final : public TRecObject<IOrbisMainWindow>
{
public:
    using TRecObject::TRecObject;
    HRESULT ORBIS_STDCALL get_MapWindow(IOrbisMapWindow** aWindow) override
    {
        ENTER("MainWindow.MapWindow");
        return Give(aWindow, new TRecMapWindow(FState));
    }
};

class TRecApplication final : public TRecObject<IOrbisApplication>
{
public:
    using TRecObject::TRecObject;
    HRESULT ORBIS_STDCALL get_MainWindow(IOrbisMainWindow** aWindow) override
    {
        ENTER("Application.MainWindow");
        return Give(aWindow, new TRecMainWindow(FState));
    }
    HRESULT ORBIS_STDCALL get_ActiveDb(IOrbisDb** aDb) override
    {
        ENTER("Application.ActiveDb");
        if (!aDb)
            return E_POINTER;
        *aDb = nullptr;
        // A closed database is reported as S_OK with a null pointer, not as a failure.
        return FState->DbOpen ? Give(aDb, new TRecDb(FState)) : S_OK;
    }
    HRESULT ORBIS_STDCALL get_ActiveProjectView(IOrbisProjectView** aView) override
    {
        ENTER("Application.ActiveProjectView");
        return Give(aView, new TRecProjectView(FState));
    }
};

#undef ENTER

} // namespace

// The state is created here and shared with every object handed out.
TRecordingHost::TRecordingHost() : FState(std::make_shared<TState>()) {}

TRecordingHost::~TRecordingHost() = default;

std::string TRecordingHost::AddLayer(const std::string& aName)
{
    // Ids come from the shared sequence; names need not be unique.
    const std::string id = FState->NewId('L');
    FState->Layers.push_back({id, aName});
    return id;
}

std::string TRecordingHost::AddStyle(const std::string& aName, const std::string& aLayerId)
{
    // The layer id is stored as given, without checking that the layer exists.
    const std::string id = FState->NewId('S');
    FState->Styles.push_back({id, aName, aLayerId});
    return id;
}

void TRecordingHost::AddDbTable(const std::string& aName, const std::vector<TField>& aFields)
{
    // Replaces any fields the table had and marks it existing.
    TDbTable& table = FState->DbTable(aName);
    table.Fields = aFields;
    table.Exists = true;
}

void TRecordingHost::AddSemTable(const std::string& aLayerId, const std::string& aName,
                                 const std::string& aTableName, const std::vector<TField>& aFields)
{
    // Registers a one-to-one semantic table whose field infos are the field names, then creates or
    // replaces its database table with the same fields.
    TSemTable table;
    table.LayerId = aLayerId;
    table.Name = aName;
    table.TableName = aTableName;
    table.LinkType = stLinkOneToOne;
    for (const TField& field : aFields)
        table.FieldInfos.push_back(field.Name);
    FState->SemTables.push_back(table);
    AddDbTable(aTableName, aFields);
}

void TRecordingHost::SetMakeUniqueName(std::function<std::string(const std::string&)> aRule)
{
    FState->UniqueName = std::move(aRule);
}

int TRecordingHost::AddArea(const TArea& anArea)
{
    FState->Areas.push_back(anArea);
    // Returns the new area's position, the value SetActiveMapArea expects.
    return static_cast<int>(FState->Areas.size()) - 1;
}

void TRecordingHost::SetActiveMapArea(int anAreaIndex)
{
    // A negative value means no active map; any other value is used as an index into Areas.
    FState->ActiveMapArea = anAreaIndex;
}

void TRecordingHost::SetDbOpen(bool anOpen)
{
    FState->DbOpen = anOpen;
}

void TRecordingHost::FailOn(const std::string& aCallPrefix, const std::string& aMessage, int anOccurrence)
{
    // Rules are checked in the order added; see TFailRule for anOccurrence.
    FState->FailRules.push_back({aCallPrefix, aMessage, anOccurrence, 0});
}

void TRecordingHost::SetLightweight(bool aLightweight)
{
    // Objects already recorded stay when this is switched on; objects added afterwards overwrite
    // Objects[0].
    FState->Lightweight = aLightweight;
}

TComPtr<IOrbisApplication> TRecordingHost::Application()
{
    // Each call builds a new object tree over the same state.
    return TComPtr<IOrbisApplication>(new TRecApplication(FState));
}

TComPtr<IOrbisDb> TRecordingHost::Db()
{
    return TComPtr<IOrbisDb>(new TRecDb(FState));
}

const std::vector<std::string>& TRecordingHost::Calls() const
{
    return FState->Calls;
}

std::vector<std::string> TRecordingHost::CallsStartingWith(std::initializer_list<const char*> aPrefixes) const
{
    // Keeps call order and lists each call once, even when several prefixes match it.
    std::vector<std::string> result;
    for (const std::string& call : FState->Calls)
        for (const char* prefix : aPrefixes)
            if (call.rfind(prefix, 0) == 0)
            {
                result.push_back(call);
                break;
            }
    return result;
}

void TRecordingHost::ClearCalls()
{
    FState->Calls.clear();
}

const std::vector<TRecordingHost::TObject>& TRecordingHost::AllObjects() const
{
    return FState->Objects;
}

std::vector<const TRecordingHost::TObject*> TRecordingHost::Objects() const
{
    // Pointers into Objects, valid until the next AddObject grows it; deleted objects are left
    // out.
    std::vector<const TObject*> result;
    for (const TObject& object : FState->Objects)
        if (!object.Deleted)
            result.push_back(&object);
    return result;
}

int TRecordingHost::CommitCount() const
{
    return FState->Commits;
}

int TRecordingHost::AddedObjectCount() const
{
    return FState->ObjectsAdded;
}

int TRecordingHost::MapObjectsFetchCount() const
{
    return FState->MapObjectsFetches;
}

const std::vector<TRecordingHost::TSemTable>& TRecordingHost::SemTables() const
{
    return FState->SemTables;
}

const TRecordingHost::TDbTable* TRecordingHost::FindDbTable(const std::string& aName) const
{
    // Returns null for a name never used; a table created only by a lookup is found even though
    // DbTables.Exists does not count it.
    const auto found = FState->DbTables.find(aName);
    return found == FState->DbTables.end() ? nullptr : &found->second;
}

const std::vector<TRecordingHost::TArea>& TRecordingHost::Areas() const
{
    return FState->Areas;
}

int TRecordingHost::InvalidateCount() const
{
    return FState->Invalidates;
}

const TVariant* TRecordingHost::FindValue(const TObject& anObject, const std::string& aTable,
                                          const std::string& aField)
{
    // The last matching value wins, since SetValue appends repeated writes.
    const TVariant* result = nullptr;
    for (const TValue& value : anObject.Values)
        if (value.Table == aTable && value.Field == aField)
            result = &value.Value;
    return result;
}

std::string TRecordingHost::VariantText(const VARIANT& aValue)
{
    // Gives each variant a type tag and value, e.g. an I4 of 2 gives "i4:2" as the import test
    // expects; strings are quoted and other types show their vt number.
    switch (aValue.vt)
    {
    case VT_EMPTY:
        return "empty";
    case VT_NULL:
        return "null";
    case VT_I2:
        return "i2:" + std::to_string(aValue.iVal);
    case VT_I4:
        return "i4:" + std::to_string(aValue.lVal);
    case VT_I8:
        return "i8:" + std::to_string(aValue.llVal);
    case VT_R8:
        return "r8:" + Number(aValue.dblVal);
    case VT_CY:
        // The raw 64-bit currency value is printed unscaled.
        return "cy:" + std::to_string(aValue.cyVal.int64);
    case VT_DATE:
        return "date:" + Number(aValue.date);
    case VT_BOOL:
        // Any non-zero boolVal reads as true.
        return aValue.boolVal ? "bool:true" : "bool:false";
    case VT_BSTR:
        return "'" + BStrToUtf8(aValue.bstrVal) + "'";
    default:
        return "vt" + std::to_string(aValue.vt);
    }
}

} // namespace orbis
