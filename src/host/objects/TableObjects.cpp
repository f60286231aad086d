/*
 * COM objects for a database's tables and attribute tables, each holding a counted reference to
 * its TOrbisDatabase so the database outlives them. The database-table objects read a
 * TDbTableRecord owned by the database on every call, so fields added through Add show up at once
 * in Count and Item. An attribute-table object keeps a working copy of its description and the
 * field infos added since the last save. Update hands both to SaveSemTable and keeps the record
 * pointer it returns. A field-infos object holds a reference to its table and appends to that
 * table's list, so its additions are stored only by the table's next Update.
 */
#include "base/MessageFormat.h"
#include "host/objects/OrbisDatabase.h"

#include "host/storage/LocalId.h"

namespace orbis
{

namespace
{

// Lowercases only the bytes A to Z, so "Name" and "NAME" compare equal, while multibyte UTF-8
// letters that differ only in case do not.
std::string FoldAscii(std::string_view aText)
{
    std::string folded(aText);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// Holds a copy of the field's name, so it keeps showing the name it was made with whatever later
// happens to the table record.
class TDbFieldObject final : public TComObject<IOrbisDbField>
{
public:
    explicit TDbFieldObject(std::string aName) : FName(std::move(aName)) {}
    HRESULT ORBIS_STDCALL get_Name(BSTR* aName) override
    {
        return HostCall([&] { PutText(aName, FName); });
    }

private:
    std::string FName;
};

/// The fields of a database table: the created ones first, then those waiting for ApplyChanges.
class TDbFieldsObject final : public TComObject<IOrbisDbFields>
{
public:
    // FTable points into the database's record and is read afresh on every call, so this object
    // sees fields added after it was made.
    TDbFieldsObject(TOrbisDatabase* aDb, TDbTableRecord* aTable) : FDb(aDb), FTable(aTable) {}
    HRESULT ORBIS_STDCALL get_Count(std::int32_t* aCount) override
    {
        return HostCall([&] { PutValue(aCount, static_cast<std::int32_t>(Count())); });
    }
    HRESULT ORBIS_STDCALL Item(VARIANT anIndex, IOrbisDbField** aField) override
    {
        return HostCall(
            [&]
            {
                const TDbFieldRecord* field = nullptr;
                if (anIndex.vt == VT_I2 || anIndex.vt == VT_I4 || anIndex.vt == VT_I8)
                {
                    // VT_I2 and VT_I4 are widened to 64 bits so that a single range check serves
                    // all three integer kinds.
                    const std::int64_t index = anIndex.vt == VT_I2   ? anIndex.iVal
                                               : anIndex.vt == VT_I4 ? anIndex.lVal
                                                                     : anIndex.llVal;
                    // Created fields come first, then pending ones: with 3 created and 2 pending,
                    // Count is 5, index 4 maps to Pending[1], and index 5 fails with
                    // DISP_E_BADINDEX.
                    if (index < 0 || static_cast<std::size_t>(index) >= Count())
                        throw EHostError(
                            FormatMessage(HostMessages::BadIndex,
                                                 {std::to_string(index), std::to_string(Count())}),
                            DISP_E_BADINDEX);
                    const auto position = static_cast<std::size_t>(index);
                    field = position < FTable->Fields.size()
                                ? &FTable->Fields[position]
                                : &FTable->Pending[position - FTable->Fields.size()];
                }
                else if (anIndex.vt == VT_BSTR)
                {
                    // Names are matched without ASCII case, and the created fields are searched
                    // before the pending ones; the !field test keeps the first match even though
                    // both loops run to the end.
                    const std::string name = BStrToUtf8(anIndex.bstrVal);
                    const std::string folded = FoldAscii(name);
                    for (const auto* list : {&FTable->Fields, &FTable->Pending})
                        for (const TDbFieldRecord& candidate : *list)
                            if (!field && FoldAscii(candidate.Name) == folded)
                                field = &candidate;
                    if (!field)
                        throw EHostError(
                            FormatMessage(HostMessages::FieldNotFound, {name, FTable->Name}),
                            DISP_E_BADINDEX);
                }
                else
                    throw EHostError(FormatMessage(HostMessages::TypeMismatch, {"Index"}),
                                     DISP_E_TYPEMISMATCH);
                TComPtr<TDbFieldObject> result(new TDbFieldObject(field->Name));
                PutOut(aField, result.Get());
            });
    }
    // The last two arguments are accepted but ignored; only the name, type and size reach
    // AddDbField.
    HRESULT ORBIS_STDCALL Add(BSTR aName, std::int32_t aType, std::int32_t aSize, std::int32_t,
                              std::int32_t) override
    {
        return HostCall([&] { FDb->Db().AddDbField(*FTable, BStrToUtf8(aName), aType, aSize); });
    }

private:
    std::size_t Count() const { return FTable->Fields.size() + FTable->Pending.size(); }
    TComPtr<TOrbisDatabase> FDb;
    TDbTableRecord* FTable;
};

class TDbTableObject final : public TComObject<IOrbisDbTable>
{
public:
    TDbTableObject(TOrbisDatabase* aDb, TDbTableRecord* aTable) : FDb(aDb), FTable(aTable) {}
    HRESULT ORBIS_STDCALL get_Fields(IOrbisDbFields** aFields) override
    {
        return HostCall(
            [&]
            {
                // The fields object shares this table's record pointer, so it sees the same
                // created and pending lists that ApplyChanges works on.
                TComPtr<TDbFieldsObject> fields(new TDbFieldsObject(FDb.Get(), FTable));
                PutOut(aFields, fields.Get());
            });
    }
    HRESULT ORBIS_STDCALL ApplyChanges() override
    {
        return HostCall([&] { FDb->Db().ApplyDbTableChanges(*FTable); });
    }

private:
    TComPtr<TOrbisDatabase> FDb;
    TDbTableRecord* FTable;
};

class TDbTablesObject final : public TComObject<IOrbisDbTables>
{
public:
    explicit TDbTablesObject(TOrbisDatabase* aDb) : FDb(aDb) {}
    HRESULT ORBIS_STDCALL Exists(BSTR aName, VARIANT_BOOL* anExists) override
    {
        return HostCall(
            [&] {
                PutValue(anExists, FDb->Db().DbTableExists(BStrToUtf8(aName)) ? VARIANT_TRUE : VARIANT_FALSE);
            });
    }
    HRESULT ORBIS_STDCALL MakeUniqueName(BSTR aName, BSTR* aUniqueName) override
    {
        return HostCall([&] { PutText(aUniqueName, FDb->Db().MakeUniqueTableName(BStrToUtf8(aName))); });
    }

private:
    TComPtr<TOrbisDatabase> FDb;
};

// Forward declaration, because TSemFieldInfosObject holds a reference to a TSemTableObject, and
// that class in turn creates TSemFieldInfosObject instances.
class TSemTableObject;

class TSemFieldInfosObject final : public TComObject<IOrbisSemFieldInfos>
{
public:
    // Defined out of line after TSemTableObject, at a point where TComPtr can see the complete
    // type.
    explicit TSemFieldInfosObject(TSemTableObject* aTable);
    HRESULT ORBIS_STDCALL Add(BSTR aName, BSTR aCaption, std::int32_t, std::int32_t, std::int32_t) override;

private:
    // Keeps the table object alive for as long as this object lives, so the infos added here
    // always have a table to land in.
    TComPtr<TSemTableObject> FTable;
};

/// An attribute table: a working copy of its description that Update stores. A table made by
/// IOrbisSemTables.Add exists only from its first Update on.
class TSemTableObject final : public TComObject<IOrbisSemTable>
{
public:
    // aRecord is null for a table not yet stored. The layer is taken from aLayer, even for an
    // existing record.
    TSemTableObject(TOrbisDatabase* aDb, std::int64_t aLayer, TSemTableRecord* aRecord)
        : FDb(aDb), FRecord(aRecord)
    {
        if (FRecord)
            FDescription = *FRecord;
        FDescription.Layer = aLayer;
    }
    HRESULT ORBIS_STDCALL GetName(BSTR* aName) override
    {
        return HostCall([&] { PutText(aName, FDescription.Name); });
    }
    // Like every setter here, this changes only the working copy; nothing reaches the database
    // before Update.
    HRESULT ORBIS_STDCALL SetName(BSTR aName) override
    {
        return HostCall([&] { FDescription.Name = BStrToUtf8(aName); });
    }
    HRESULT ORBIS_STDCALL GetTableName(BSTR* aTableName) override
    {
        return HostCall([&] { PutText(aTableName, FDescription.TableName); });
    }
    HRESULT ORBIS_STDCALL SetTableName(BSTR aTableName) override
    {
        return HostCall([&] { FDescription.TableName = BStrToUtf8(aTableName); });
    }
    HRESULT ORBIS_STDCALL SetLinkType(std::int32_t aLinkType) override
    {
        return HostCall(
            [&]
            {
                // Only the one-to-one link is accepted. Any other value fails with E_INVALIDARG
                // and leaves the description unchanged.
                if (aLinkType != stLinkOneToOne)
                    throw EHostError(
                        FormatMessage(HostMessages::BadLinkType, {std::to_string(aLinkType)}),
                        E_INVALIDARG);
                FDescription.LinkType = aLinkType;
            });
    }
    HRESULT ORBIS_STDCALL get_FieldInfos(IOrbisSemFieldInfos** anInfos) override
    {
        return HostCall(
            [&]
            {
                TComPtr<TSemFieldInfosObject> infos(new TSemFieldInfosObject(this));
                PutOut(anInfos, infos.Get());
            });
    }
    HRESULT ORBIS_STDCALL get_DbTable(IOrbisDbTable** aTable) override
    {
        return HostCall(
            [&]
            {
                // Uses the working copy's table name, so a name set by SetTableName but not yet
                // saved is the one looked up.
                if (FDescription.TableName.empty())
                    throw EHostError(HostMessages::TableNameEmpty, E_INVALIDARG);
                TComPtr<TDbTableObject> table(
                    new TDbTableObject(FDb.Get(), &FDb->Db().DbTable(FDescription.TableName)));
                PutOut(aTable, table.Get());
            });
    }
    HRESULT ORBIS_STDCALL Update() override
    {
        return HostCall(
            [&]
            {
                // The record SaveSemTable returns replaces FRecord, so a new table's second Update
                // saves the same record again. If the save throws, the clear below is skipped and
                // the added infos stay queued for another attempt.
                FRecord = FDb->Db().SaveSemTable(FRecord, FDescription, FAddedInfos);
                FAddedInfos.clear();
            });
    }

    // An empty name is refused; an empty caption is allowed. The info waits in FAddedInfos until
    // the next Update.
    void AddFieldInfo(std::string aName, std::string aCaption)
    {
        if (aName.empty())
            throw EHostError(HostMessages::FieldNameEmpty, E_INVALIDARG);
        FAddedInfos.push_back({std::move(aName), std::move(aCaption)});
    }

private:
    TComPtr<TOrbisDatabase> FDb;
    TSemTableRecord* FRecord;
    // Working copy that the getters and setters use; it differs from *FRecord until Update.
    TSemTableRecord FDescription;
    std::vector<TSemFieldRecord> FAddedInfos;
};

TSemFieldInfosObject::TSemFieldInfosObject(TSemTableObject* aTable) : FTable(aTable) {}

HRESULT TSemFieldInfosObject::Add(BSTR aName, BSTR aCaption, std::int32_t, std::int32_t, std::int32_t)
{
    // The last three arguments are ignored; only the name and caption are kept.
    return HostCall([&] { FTable->AddFieldInfo(BStrToUtf8(aName), BStrToUtf8(aCaption)); });
}

class TSemTablesObject final : public TComObject<IOrbisSemTables>
{
public:
    TSemTablesObject(TOrbisDatabase* aDb, std::int64_t aLayer) : FDb(aDb), FLayer(aLayer) {}
    HRESULT ORBIS_STDCALL get_Count(std::int32_t* aCount) override
    {
        return HostCall(
            [&] { PutValue(aCount, static_cast<std::int32_t>(FDb->Db().SemTablesOfLayer(FLayer).size())); });
    }
    HRESULT ORBIS_STDCALL Item(std::int32_t anIndex, IOrbisSemTable** aTable) override
    {
        return HostCall(
            [&]
            {
                // The layer's tables are asked for again on each call, so a table saved by Update
                // since the last call is counted.
                const auto tables = FDb->Db().SemTablesOfLayer(FLayer);
                if (anIndex < 0 || static_cast<std::size_t>(anIndex) >= tables.size())
                    throw EHostError(
                        FormatMessage(HostMessages::BadIndex,
                                             {std::to_string(anIndex), std::to_string(tables.size())}),
                        DISP_E_BADINDEX);
                TComPtr<TSemTableObject> table(
                    new TSemTableObject(FDb.Get(), FLayer, tables[static_cast<std::size_t>(anIndex)]));
                PutOut(aTable, table.Get());
            });
    }
    HRESULT ORBIS_STDCALL Add(IOrbisSemTable** aTable) override
    {
        return HostCall(
            [&]
            {
                // A new table is not stored, so Count does not change until its first Update.
                TComPtr<TSemTableObject> table(new TSemTableObject(FDb.Get(), FLayer, nullptr));
                PutOut(aTable, table.Get());
            });
    }

private:
    TComPtr<TOrbisDatabase> FDb;
    std::int64_t FLayer;
};

} // namespace

TComPtr<IOrbisSemTables> NewSemTablesObject(TOrbisDatabase* aDb, std::int64_t aLayer)
{
    // The layer is checked only once, here; the objects made later assume it still exists.
    if (!aDb->Db().FindLayer(aLayer))
        throw EHostError(FormatMessage(HostMessages::LayerNotFound, {FormatLocalId(aLayer)}),
                         E_INVALIDARG);
    return TComPtr<IOrbisSemTables>(new TSemTablesObject(aDb, aLayer));
}

TComPtr<IOrbisDbTables> NewDbTablesObject(TOrbisDatabase* aDb)
{
    return TComPtr<IOrbisDbTables>(new TDbTablesObject(aDb));
}

} // namespace orbis
