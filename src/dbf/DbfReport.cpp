/*
 * Renders a table as JSON the way the import reads it. DbfToJson opens the table read-only, turns
 * each opening failure into an EError naming the file, applies an optional working code page, then
 * writes the header facts, one object per field and one object per row; WriteValue maps each value
 * kind to a JSON type.
 */
#include "dbf/DbfReport.h"

#include "base/JsonWriter.h"
#include "dbf/Dbf.h"
#include "dbf/DbfDateTime.h"
#include "dbf/DbfErrors.h"
#include "dbf/DbfGlobals.h"
#include "platform/CodePages.h"

namespace orbis
{

namespace
{

void WriteValue(TJsonWriter& aJson, const TDbfValue& aValue, bool aUtf8Text)
{
    switch (aValue.Kind)
    {
    case TDbfValueKind::vkNull:
        aJson.Null();
        return;
    case TDbfValueKind::vkText:
        // With UTF-8 as working code page the bytes arrive unchanged as ANSI text; the import turns
        // them back into bytes and decodes them as UTF-8, and so does this report.
        aJson.String(aUtf8Text ? CodePageToUtf8(Utf8ToAnsi(aValue.Text), CpUtf8) : aValue.Text);
        return;
    case TDbfValueKind::vkInteger:
        aJson.Integer(aValue.Integer);
        return;
    case TDbfValueKind::vkFloat:
        aJson.Number(aValue.Number);
        return;
    case TDbfValueKind::vkBoolean:
        aJson.Bool(aValue.Boolean);
        return;
    case TDbfValueKind::vkDateTime:
        // The import writes an impossible date as null, like a blank one.
        if (aValue.ImpossibleDate)
            aJson.Null();
        else
            aJson.String(DateTimeToIso(aValue.Number));
        return;
    case TDbfValueKind::vkCurrency:
        // The integer holds the amount times 10000: 123450 becomes 12.345.
        aJson.Number(static_cast<double>(aValue.Integer) / 10000.0);
        return;
    }
}

std::string NativeTypeText(std::uint8_t aType)
{
    // The type byte is read as an ANSI character and converted, so a byte above 127 still yields
    // valid UTF-8.
    return AnsiToUtf8(std::string(1, static_cast<char>(aType)));
}

} // namespace

std::string DbfToJson(const std::string& aFileName, std::optional<std::uint32_t> aCodePage)
{
    TDbf table;
    table.SetTableName(aFileName);
    // Must be set before Open, so the file is opened without writing and without header
    // corrections.
    table.SetReadOnly(true);
    try
    {
        table.Open();
    }
    catch (const EDbfAbort&)
    {
        throw EError(aFileName + ": таблица пуста и непригодна (размер заголовка или записи равен 0).");
    }
    catch (const EDbfError& error)
    {
        // A non-empty detail is appended in parentheses.
        throw EError(aFileName + ": " + error.what() +
                     (error.Detail().empty() ? "" : " (" + error.Detail() + ")"));
    }
    catch (const EPagedFile& error)
    {
        // EPagedFile passes on unchanged, without the file name.
        throw;
    }
    catch (const EError& error)
    {
        throw EError(aFileName + ": " + error.what());
    }
    TDbfFile& file = table.DbfFile();
    // Set after Open, overriding the code page taken from the language driver; the translation
    // mode follows it.
    if (aCodePage)
        table.SetUseCodePage(*aCodePage);
    // Read after the override, so the UTF-8 check matches the final working code page.
    const bool utf8Text = file.UseCodePage() == CpUtf8;

    TJsonWriter json;
    json.BeginObject();
    json.Key("dialect").String(XBaseVersionName(file.DbfVersion()));
    json.Key("level").Integer(table.TableLevel());
    json.Key("langId").Integer(file.HeaderLangId());
    json.Key("fileCodePage").Integer(file.FileCodePage());
    json.Key("useCodePage").Integer(file.UseCodePage());
    json.Key("translation").String(TranslationModeName(file.TranslationMode()));
    json.Key("recordCount").Integer(table.RecordCount());
    json.Key("fields").BeginArray();
    for (const TFieldDef& field : table.FieldDefs())
    {
        // FieldNo indexes the file's descriptors, which supply the stored type byte.
        const TDbfFieldDef& def = file.FieldDefs()[static_cast<std::size_t>(field.FieldNo)];
        json.BeginObject();
        json.Key("name").String(field.Name);
        json.Key("native").String(NativeTypeText(def.NativeFieldType()));
        json.Key("kind").String(FieldTypeName(field.DataType));
        json.Key("kindOrdinal").Integer(static_cast<int>(field.DataType));
        json.Key("size").Integer(field.Size);
        json.Key("precision").Integer(field.Precision);
        json.EndObject();
    }
    json.EndArray();
    json.Key("rows").BeginArray();
    for (table.First(); !table.Eof(); table.Next())
    {
        json.BeginObject();
        for (int i = 0; i < table.FieldCount(); ++i)
        {
            json.Key(table.FieldDefs()[static_cast<std::size_t>(i)].Name);
            WriteValue(json, table.ReadValue(i), utf8Text);
        }
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    return json.Text();
}

} // namespace orbis
