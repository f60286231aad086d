/*
 * Lets a test host answer an import's project questions from an in-memory scene and then turns
 * what the import recorded into JSON. TTestScene fills the recording host with one layer, three
 * styles and one area. It then builds TTestServices over that host, which answers map, layer,
 * style and area queries from fixed lists and the host's first area. ObjectsJson walks the host's
 * recorded objects and semantic tables. It turns style identifiers back into names through the
 * scene's StyleNames and renders each value through WriteValue, and DateText for dates.
 */
#include "TestServices.h"

#include "base/JsonWriter.h"
#include "platform/CodePages.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace orbis::wintest
{

namespace
{

// Names and other texts go to the host in the system's ANSI code page, so the scene's UTF-8 names
// pass through here first.
std::string Ansi(const std::string& aUtf8)
{
    return Utf8ToAnsi(aUtf8);
}

/// A date of the host (days since 1899-12-30) as `orbis dump` writes it.
std::string DateText(double aDays)
{
    // floor rather than truncation keeps the time-of-day fraction in [0, 1) for negative dates as
    // well. Trace for 25569.5: z = 719468, era = 4, doe = 135080, yoe = 369, doy = 306, mp = 10,
    // day = 1, month = 1, and the year goes from 1969 to 1970. The half day gives 43200000 ms, so
    // the result is "1970-01-01T12:00:00.000".
    const double wholeDays = std::floor(aDays);
    // Civil from days (proleptic Gregorian): 25569 days lie between 1899-12-30 and 1970-01-01.
    const long long z = static_cast<long long>(wholeDays) - 25569 + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long year = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    // The computed year begins in March, so January and February belong to the following calendar
    // year.
    if (month <= 2)
        ++year;
    char text[64];
    const long long milliseconds = std::llround((aDays - wholeDays) * 86400000.0);
    // A date with no time part is written as the date alone; otherwise milliseconds are split into
    // hours, minutes, seconds and milliseconds.
    if (milliseconds == 0)
        std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", year, month, day);
    else
        std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lld", year, month, day,
                      milliseconds / 3600000, milliseconds / 60000 % 60, milliseconds / 1000 % 60,
                      milliseconds % 1000);
    return text;
}

void WriteValue(TJsonWriter& aJson, const TVariant& aValue)
{
    // Only the numeric, date, boolean and string variant types get a JSON value; every other type,
    // empty and null included, is written as JSON null.
    const VARIANT& raw = aValue.Raw();
    switch (raw.vt)
    {
    case VT_I2:
        aJson.Integer(raw.iVal);
        break;
    case VT_I4:
        aJson.Integer(raw.lVal);
        break;
    case VT_I8:
        aJson.Integer(raw.llVal);
        break;
    case VT_R8:
        aJson.Number(raw.dblVal);
        break;
    case VT_CY:
        // Currency is a 64-bit integer scaled by 10000, so 12345 is written as 1.2345.
        aJson.Number(static_cast<double>(raw.cyVal.int64) / 10000.0);
        break;
    case VT_DATE:
        aJson.String(DateText(raw.date));
        break;
    case VT_BOOL:
        // Any non-zero boolean counts as true, not only VARIANT_TRUE.
        aJson.Bool(raw.boolVal != VARIANT_FALSE);
        break;
    case VT_BSTR:
        aJson.String(aValue.AsUtf8());
        break;
    default:
        aJson.Null();
        break;
    }
}

} // namespace

// The map list always holds a single fixed identifier, and the layer list holds only the given
// layer.
TTestServices::TTestServices(TRecordingHost& aHost, std::string aMapName, std::string aLayerId,
                             std::string aLayerName, std::vector<std::string> aStyleIds)
    : FHost(aHost), FMapName(std::move(aMapName)), FLayerName(std::move(aLayerName)), FMaps({"MAP000000001"}),
      FLayers({std::move(aLayerId)}), FStyles(std::move(aStyleIds))
{
}

HRESULT TTestServices::QueryInterface(REFIID aIid, void** anObject)
{
    if (!anObject)
        return E_POINTER;
    *anObject = nullptr;
    // IUnknown is answered with the IZ7MapProject base, so both interfaces report one identity. An
    // unknown IID leaves *anObject null and adds no reference.
    if (aIid == IUnknown::Iid || aIid == IZ7MapProject::Iid)
        *anObject = static_cast<IZ7MapProject*>(this);
    else if (aIid == IZ7GISDatabase::Iid)
        *anObject = static_cast<IZ7GISDatabase*>(this);
    else
        return E_NOINTERFACE;
    DoAddRef();
    return S_OK;
}

HRESULT TTestServices::GetProjectInfo(TZ7ProjectInfo* anInfo)
{
    anInfo->AreaID.Assign("AREA00000001");
    return S_OK;
}

HRESULT TTestServices::GetMaps(IZ7IDsList** aMaps)
{
    *aMaps = &FMaps;
    // The caller gets the member list itself with one reference added and releases it as usual.
    // The list lives as long as this services object.
    FMaps.AddRef();
    return S_OK;
}

HRESULT TTestServices::GetAreaInfo(const TZ7ID*, TZ7AreaInfo* anInfo)
{
    // The area identifier is ignored: the answer is always the host's first recorded area, and
    // E_FAIL when the host has none.
    if (FHost.Areas().empty())
        return E_FAIL;
    const auto& area = FHost.Areas().front();
    anInfo->XMin = area.X1;
    anInfo->YMin = area.Y1;
    anInfo->XMax = area.X2;
    anInfo->YMax = area.Y2;
    return S_OK;
}

HRESULT TTestServices::GetMapInfo(const TZ7ID*, TZ7MapInfo* anInfo)
{
    // The map identifier is ignored; there is only the one map.
    anInfo->Name.Assign(Ansi(FMapName));
    return S_OK;
}

HRESULT TTestServices::GetMapLayers(const TZ7ID*, IZ7IDsList** aLayers)
{
    *aLayers = &FLayers;
    FLayers.AddRef();
    return S_OK;
}

HRESULT TTestServices::GetLayerInfo(const TZ7ID*, TZ7LayerInfo* anInfo)
{
    anInfo->Name.Assign(Ansi(FLayerName));
    return S_OK;
}

HRESULT TTestServices::GetLayerStyles(const TZ7ID*, IZ7IDsList** aStyles)
{
    *aStyles = &FStyles;
    FStyles.AddRef();
    return S_OK;
}

TTestScene::TTestScene()
{
    // The layer must exist before the styles, because each style is added to it. The host's style
    // identifiers are kept in order for the services and mapped back to their names for
    // ObjectsJson.
    const std::string layer = Host.AddLayer("Слой");
    std::vector<std::string> styles;
    for (const char* name : {"Точки", "Линии", "Полигоны"})
    {
        styles.push_back(Host.AddStyle(name, layer));
        StyleNames[styles.back()] = name;
    }
    // One empty area is added and made active, so GetAreaInfo has an area to report.
    Host.SetActiveMapArea(Host.AddArea({}));
    // Services is created last and keeps a reference to Host, which is declared first in
    // TTestScene and so outlives it.
    Services = std::make_unique<TTestServices>(Host, "Карта", layer, "Слой", styles);
}

std::string ObjectsJson(const TTestScene& aScene)
{
    const TRecordingHost& aHost = aScene.Host;
    TJsonWriter json;
    json.BeginObject();
    json.Key("objects").BeginArray();
    for (const TRecordingHost::TObject* object : aHost.Objects())
    {
        json.BeginObject();
        json.Key("shapes").BeginArray();
        for (const auto& shape : object->Shapes)
        {
            json.BeginObject();
            const auto name = aScene.StyleNames.find(shape.StyleId);
            // A style the scene did not create is written by its raw host identifier.
            json.Key("style").String(name != aScene.StyleNames.end() ? name->second : shape.StyleId);
            json.Key("parts").BeginArray();
            for (const auto& part : shape.Parts)
            {
                json.BeginObject();
                json.Key("closed").Bool(part.Closed);
                json.Key("vertices").BeginArray();
                for (const auto& vertex : part.Vertices)
                    json.BeginArray().Number(vertex.X).Number(vertex.Y).EndArray();
                json.EndArray();
                json.EndObject();
            }
            json.EndArray();
            json.EndObject();
        }
        json.EndArray();
        // The values the import wrote, by table, each field with the last value written.
        std::map<std::string, std::vector<const TRecordingHost::TValue*>> tables;
        // Later writes replace earlier ones but keep the field's first position. For (T,a,1),
        // (T,b,2), (T,a,3) the result is T: {a: 3, b: 2}. Tables come out sorted by name because
        // std::map orders them.
        for (const auto& value : object->Values)
        {
            auto& fields = tables[value.Table];
            bool replaced = false;
            for (auto*& field : fields)
                if (field->Field == value.Field)
                {
                    field = &value;
                    replaced = true;
                }
            if (!replaced)
                fields.push_back(&value);
        }
        json.Key("values").BeginObject();
        for (const auto& [table, fields] : tables)
        {
            json.Key(table).BeginObject();
            for (const TRecordingHost::TValue* value : fields)
            {
                json.Key(value->Field);
                WriteValue(json, value->Value);
            }
            json.EndObject();
        }
        json.EndObject();
        json.EndObject();
    }
    json.EndArray();
    json.Key("tables").BeginArray();
    for (const auto& semTable : aHost.SemTables())
    {
        json.BeginObject();
        json.Key("name").String(semTable.Name);
        json.Key("table").String(semTable.TableName);
        json.Key("fields").BeginArray();
        // A semantic table whose database table is not found still appears, with an empty field
        // list.
        if (const TRecordingHost::TDbTable* table = aHost.FindDbTable(semTable.TableName))
            for (const auto& field : table->Fields)
            {
                json.BeginObject();
                json.Key("name").String(field.Name);
                json.Key("type").Integer(field.Type);
                json.Key("size").Integer(field.Size);
                json.EndObject();
            }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    return json.Text();
}

} // namespace orbis::wintest
