#pragma once

#include "HostTestSupport.h"
#include "host/storage/LocalId.h"
#include "hostapi/OrbisApi.h"

#include <initializer_list>
#include <string>
#include <tuple>

namespace orbis::test
{

/// A new map database reached through the automation objects as the import engine reaches it:
/// the application, its database and map objects, with the project's style and layer identifiers
/// and attribute tables made as the import makes them.
class THostObjectModel
{
protected:
    /// Creates the database at aPath, a file or a server address.
    void OpenModel(const std::string& aPath)
    {
        App = TComPtr<THostApplication>(new THostApplication());
        App->OpenDatabase(aPath, TOpenMode::omCreateNew);
        ASSERT_EQ(App->get_ActiveDb(Db.Out()), S_OK);
        OleCheck(Db->get_MapObjects(Objects.Out()));
    }

    std::string StyleId(const std::string& aName) const
    {
        for (const TStyleRecord& style : App->MapDb().Styles())
            if (style.Name == aName)
                return FormatLocalId(style.Number);
        return {};
    }
    std::string LayerId() const { return FormatLocalId(App->MapDb().Layers().front().Number); }

    /// Creates an attribute table of the layer with the given fields (name, type, size).
    TComPtr<IOrbisSemTable> MakeTable(const std::string& aName,
                                      std::initializer_list<std::tuple<const char*, int, int>> aFields)
    {
        TComPtr<IOrbisLayer> layer;
        OleCheck(Db->GetLayer(B(LayerId()).Get(), layer.Out()));
        TComPtr<IOrbisSemTables> tables;
        OleCheck(layer->get_SemTables(tables.Out()));
        TComPtr<IOrbisSemTable> table;
        OleCheck(tables->Add(table.Out()));
        OleCheck(table->SetName(B(aName).Get()));
        OleCheck(table->SetTableName(B(aName).Get()));
        OleCheck(table->SetLinkType(0));
        TComPtr<IOrbisDbTable> dbTable;
        OleCheck(table->get_DbTable(dbTable.Out()));
        TComPtr<IOrbisDbFields> fields;
        OleCheck(dbTable->get_Fields(fields.Out()));
        TComPtr<IOrbisSemFieldInfos> infos;
        OleCheck(table->get_FieldInfos(infos.Out()));
        for (const auto& [name, type, size] : aFields)
        {
            OleCheck(fields->Add(B(name).Get(), type, size, 0, 0));
            OleCheck(infos->Add(B(name).Get(), B(name).Get(), 0, 0, 0));
        }
        OleCheck(dbTable->ApplyChanges());
        OleCheck(table->Update());
        return table;
    }

    TComPtr<THostApplication> App;
    TComPtr<IOrbisDb> Db;
    TComPtr<IOrbisMapObjects> Objects;
};

} // namespace orbis::test
