/*
 * Turns a map database into a JSON dump and a plain-text tree. WriteDump opens ordered queries
 * over objects, shapes, parts and each stored attribute table, then walks them together as a merge
 * join on the object number. Each object's JSON is built and written before the next object row is
 * read. WriteValue maps each stored SQLite value to JSON, guided by the field's declared type. The
 * attribute-table list and the areas follow as whole arrays, and WriteTree nests maps, layers and
 * styles by matching parent numbers.
 */
#include "host/cli/DumpWriter.h"

#include "base/JsonWriter.h"
#include "host/storage/LocalId.h"
#include "host/storage/MapDatabase.h"
#include "hostapi/OrbisApi.h"

#include <cstring>
#include <sqlite3.h>

namespace orbis
{

namespace
{

/// The rows of one attribute table's database table in object order, read alongside the objects.
struct TValueCursor
{
    // Attribute table whose layer decides which objects get its values.
    const TSemTableRecord* SemTable;
    // Storage description; its Fields order matches the statement's columns 1..N.
    const TDbTableRecord* Table;
    std::unique_ptr<TSqlStatement> Statement;
    // False once the statement is exhausted; Object() may only be called while this is true.
    bool HasRow = false;

    // Column 0 is the link column, selected first by WriteDump's query.
    std::int64_t Object() const { return Statement->Int64(0); }
    void Advance() { HasRow = Statement->Step(); }
};

// Checks the SQLite storage class before trusting aType, so a value stored against its field type
// falls through to the generic branch instead of being misread.
void WriteValue(TJsonWriter& aJson, const TSqlStatement& aRow, int aColumn, std::int32_t aType)
{
    const int storage = aRow.ColumnType(aColumn);
    // NULL becomes JSON null whatever the field type.
    if (storage == SQLITE_NULL)
    {
        aJson.Null();
        return;
    }
    switch (aType)
    {
    case oftInteger:
    case oftLargeInt:
        // Text stored in an integer field is not converted; it falls through and is written as a
        // string.
        if (storage == SQLITE_INTEGER)
            return void(aJson.Integer(aRow.Int64(aColumn)));
        break;
    case oftFloat:
    case oftCurrency:
        // Integer and float storage both become JSON numbers, read as double.
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return void(aJson.Number(aRow.Double(aColumn)));
        break;
    case oftBoolean:
        // Any nonzero integer is true.
        if (storage == SQLITE_INTEGER)
            return void(aJson.Bool(aRow.Int64(aColumn) != 0));
        break;
    // Hex-encodes the blob whatever the storage class: high nibble first, so byte 0xA7 gives "a7".
    case oftBinary:
    {
        static const char hex[] = "0123456789abcdef";
        std::string text;
        for (const std::uint8_t byte : aRow.Blob(aColumn))
        {
            text += hex[byte >> 4];
            text += hex[byte & 0xF];
        }
        return void(aJson.String(text));
    }
    default:
        break;
    }
    // Text fields, date-times (stored as their ISO text) and values a user stored by hand.
    if (storage == SQLITE_INTEGER)
        aJson.Integer(aRow.Int64(aColumn));
    else if (storage == SQLITE_FLOAT)
        aJson.Number(aRow.Double(aColumn));
    else
        aJson.String(aRow.Text(aColumn));
}

} // namespace

// Requires every query to be ordered by object number, because the shape, part and value cursors
// only ever move forward. Each object consumes exactly the rows carrying its number.
void WriteDump(TMapDatabase& aDb, std::ostream& anOutput)
{
    TSqlConnection& sql = aDb.Connection();
    const auto objectRows = sql.NewStatement("SELECT num, layer FROM orbis_objects ORDER BY num");
    const auto shapeRows = sql.NewStatement("SELECT object, idx, style FROM orbis_shapes ORDER BY object, idx");
    // Parts are ordered by shape inside each object, so the part cursor can follow the shape
    // cursor.
    const auto partRows = sql.NewStatement("SELECT object, shape, idx, closed, coords FROM orbis_parts "
                                           "ORDER BY object, shape, idx");
    TSqlStatement& objects = *objectRows;
    TSqlStatement& shapes = *shapeRows;
    TSqlStatement& parts = *partRows;
    std::vector<TValueCursor> cursors;
    for (const auto& semTable : aDb.SemTables())
    {
        const TDbTableRecord* table = semTable->Storage;
        // Tables without storage, or whose database table does not exist, get no cursor, so their
        // values never appear.
        if (!table || !table->Exists)
            continue;
        std::string text = "SELECT " + QuoteIdentifier(DbLinkColumn);
        for (const TDbFieldRecord& field : table->Fields)
            text += ", " + QuoteIdentifier(field.Name);
        // ORDER BY 1 sorts by the link column, the object number.
        text += " FROM " + QuoteIdentifier(table->Name) + " ORDER BY 1";
        // Column i+1 of this statement holds Fields[i], because the link column comes first.
        cursors.push_back({semTable.get(), table, sql.NewStatement(text)});
        // Primes the first row, so HasRow is valid before the object loop.
        cursors.back().Advance();
    }

    anOutput << "{\"objects\": [";
    // Both cursors are primed once and then shared by all objects.
    bool hasShape = shapes.Step();
    bool hasPart = parts.Step();
    bool first = true;
    while (objects.Step())
    {
        const std::int64_t number = objects.Int64(0);
        const std::int64_t layer = objects.Int64(1);
        // A fresh writer per object keeps memory bounded to one object.
        TJsonWriter json;
        json.BeginObject();
        json.Key("id").String(FormatLocalId(number));
        json.Key("layer").String(FormatLocalId(layer));
        json.Key("shapes").BeginArray();
        // Rows of objects that no longer exist (there should be none) are passed over.
        while (hasShape && shapes.Int64(0) < number)
            hasShape = shapes.Step();
        while (hasPart && parts.Int64(0) < number)
            hasPart = parts.Step();
        while (hasShape && shapes.Int64(0) == number)
        {
            const std::int64_t shape = shapes.Int64(1);
            json.BeginObject();
            json.Key("style").String(FormatLocalId(shapes.Int64(2)));
            json.Key("parts").BeginArray();
            // Skips parts whose shape number has no shape row for this object.
            while (hasPart && parts.Int64(0) == number && parts.Int64(1) < shape)
                hasPart = parts.Step();
            while (hasPart && parts.Int64(0) == number && parts.Int64(1) == shape)
            {
                json.BeginObject();
                json.Key("closed").Bool(parts.Int64(3) != 0);
                json.Key("vertices").BeginArray();
                const auto blob = parts.Blob(4);
                // Reads the blob as consecutive x,y pairs of doubles and ignores a trailing
                // partial pair. For example, a 40-byte blob yields vertices at offsets 0 and 16,
                // and its last 8 bytes are dropped.
                for (std::size_t offset = 0; offset + 2 * sizeof(double) <= blob.size();
                     offset += 2 * sizeof(double))
                {
                    double xy[2];
                    // memcpy avoids an unaligned double read from the blob.
                    std::memcpy(xy, blob.data() + offset, sizeof xy);
                    json.BeginArray().Number(xy[0]).Number(xy[1]).EndArray();
                }
                json.EndArray();
                json.EndObject();
                hasPart = parts.Step();
            }
            json.EndArray();
            json.EndObject();
            hasShape = shapes.Step();
        }
        json.EndArray();
        json.Key("values").BeginObject();
        for (TValueCursor& cursor : cursors)
        {
            // Every cursor advances past smaller numbers, even for tables of other layers, so each
            // stays in step.
            while (cursor.HasRow && cursor.Object() < number)
                cursor.Advance();
            // Only tables of the object's layer write values, and only when they have a row for
            // it; otherwise no key is written.
            if (cursor.SemTable->Layer != layer || !cursor.HasRow || cursor.Object() != number)
                continue;
            json.Key(cursor.SemTable->Name).BeginObject();
            for (std::size_t i = 0; i < cursor.Table->Fields.size(); ++i)
            {
                json.Key(cursor.Table->Fields[i].Name);
                WriteValue(json, *cursor.Statement, static_cast<int>(i) + 1, cursor.Table->Fields[i].Type);
            }
            json.EndObject();
        }
        json.EndObject();
        json.EndObject();
        // A comma goes before every object except the first.
        anOutput << (first ? "\n" : ",\n") << json.Text();
        // Output that cannot be written (a full disk) ends the dump at once, not after the rest
        // of the database has been read for nothing; the caller reports the stream's failure.
        if (!anOutput)
            return;
        first = false;
    }
    anOutput << "\n],\n\"tables\": ";

    TJsonWriter tables;
    tables.BeginArray();
    // Lists every attribute table, including those skipped above for having no stored table.
    for (const auto& semTable : aDb.SemTables())
    {
        tables.BeginObject();
        tables.Key("name").String(semTable->Name);
        tables.Key("table").String(semTable->TableName);
        tables.Key("layer").String(FormatLocalId(semTable->Layer));
        tables.Key("fields").BeginArray();
        // A table without storage is written with an empty fields array.
        if (semTable->Storage)
            for (const TDbFieldRecord& field : semTable->Storage->Fields)
            {
                tables.BeginObject();
                tables.Key("name").String(field.Name);
                // The field type is written as its raw numeric code.
                tables.Key("type").Integer(field.Type);
                tables.Key("size").Integer(field.Size);
                tables.EndObject();
            }
        tables.EndArray();
        tables.EndObject();
    }
    tables.EndArray();
    anOutput << tables.Text() << ",\n\"areas\": ";

    TJsonWriter areas;
    areas.BeginArray();
    for (const TAreaRecord& area : aDb.Areas())
    {
        areas.BeginObject();
        areas.Key("id").String(FormatLocalId(area.Number));
        areas.Key("x1").Number(area.X1);
        areas.Key("y1").Number(area.Y1);
        areas.Key("x2").Number(area.X2);
        areas.Key("y2").Number(area.Y2);
        areas.EndObject();
    }
    areas.EndArray();
    anOutput << areas.Text() << "}\n";
}

// Lists layers under each map and styles under each layer by scanning the whole lists for matching
// parents. A layer whose map is not in Maps(), or a style whose layer is not in Layers(), is never
// printed.
void WriteTree(const TMapDatabase& aDb, std::ostream& anOutput)
{
    for (const TMapRecord& map : aDb.Maps())
    {
        anOutput << map.Name << " [" << FormatLocalId(map.Number) << "]\n";
        for (const TLayerRecord& layer : aDb.Layers())
        {
            if (layer.Map != map.Number)
                continue;
            anOutput << "  " << layer.Name << " [" << FormatLocalId(layer.Number) << "]\n";
            for (const TStyleRecord& style : aDb.Styles())
                if (style.Layer == layer.Number)
                    anOutput << "    " << style.Name << " [" << FormatLocalId(style.Number) << "]\n";
        }
    }
}

} // namespace orbis
