/*
 * Reads a shapefile's .dbf the way the import would and turns it into a preview: each field with
 * its dBASE type letter, host kind and size, then the first rows as display text. ReadTablePreview
 * fills TTablePreview through TDbf, with HostKindCaption for each field's kind and ValueText for
 * each value. TablePreviewText then flattens the result into lines.
 */
#include "shape/TablePreview.h"

#include "base/NumberFormat.h"
#include "dbf/Dbf.h"
#include "dbf/DbfDateTime.h"
#include "shape/CodePageNames.h"
#include "shape/CompanionFiles.h"
#include "shape/ShapeFile.h"

#include <sstream>

namespace orbis
{

namespace
{

const char* HostKindCaption(std::int32_t aHostType)
{
    // Any host type not listed here falls to the default caption.
    switch (aHostType)
    {
    case oftString:
        return "строка";
    case oftMemo:
        return "memo";
    case oftInteger:
        return "целое";
    case oftFloat:
        return "вещественное";
    case oftCurrency:
        return "денежное";
    case oftDate:
        return "дата";
    case oftTime:
        return "время";
    case oftDateTime:
        return "дата и время";
    case oftBoolean:
        return "логическое";
    case oftBinary:
        return "двоичное";
    default:
        return "не импортируется";
    }
}

std::string ValueText(const TDbfValue& aValue, std::uint32_t aCodePage)
{
    switch (aValue.Kind)
    {
    case TDbfValueKind::vkText:
        return DecodeTableText(aValue.Text, aCodePage);
    case TDbfValueKind::vkInteger:
        return std::to_string(aValue.Integer);
    // Currency is kept as an integer scaled by 10000, so 12345 reads as 1.2345.
    case TDbfValueKind::vkCurrency:
        return FormatGeneral(static_cast<long double>(aValue.Integer) / 10000.0L);
    case TDbfValueKind::vkFloat:
        return FormatGeneral(aValue.Number);
    case TDbfValueKind::vkBoolean:
        return aValue.Boolean ? "да" : "нет";
    case TDbfValueKind::vkDateTime:
        // A date the reader flags as impossible shows as empty, like a missing value.
        return aValue.ImpossibleDate ? std::string() : DateTimeToIso(aValue.Number);
    default:
        return {};
    }
}

} // namespace

TTablePreview ReadTablePreview(const std::string& aShpFileName, std::uint32_t aCodePage, int aRowLimit)
{
    const std::string tableFile = FindCompanionFile(aShpFileName, ".dbf");
    TDbf table;
    table.SetFilePath(ExtractFilePath(tableFile));
    table.SetTableName(ExtractFileName(tableFile));
    table.SetReadOnly(true);
    table.Open();
    // The code page is set after Open and before any value is read, so every text in the preview
    // decodes with it.
    table.SetUseCodePage(TableReaderCodePage(aCodePage));

    TTablePreview preview;
    preview.RowCount = table.RecordCount();
    const auto& fileDefs = table.DbfFile().FieldDefs();
    for (const TFieldDef& def : table.FieldDefs())
    {
        // A field def's FieldNo indexes the file's own definitions, which supply the native type
        // letter and the size.
        const auto& fileDef = fileDefs[static_cast<std::size_t>(def.FieldNo)];
        TPreviewField field;
        field.Name = def.Name;
        field.Kind = std::string(1, static_cast<char>(fileDef.NativeFieldType())) + " (" +
                     HostKindCaption(TShapeFile::OrbisFieldType(def.DataType)) + ")";
        field.Size = fileDef.Size();
        preview.Fields.push_back(std::move(field));
    }
    int rows = 0;
    // The loop stops at the end of the table or after aRowLimit rows, and a limit of 0 or less
    // reads none.
    for (table.First(); !table.Eof() && rows < aRowLimit; table.Next(), ++rows)
    {
        std::vector<std::string> row;
        for (int k = 0; k < table.FieldCount(); ++k)
            row.push_back(ValueText(table.ReadValue(k), aCodePage));
        preview.Rows.push_back(std::move(row));
    }
    return preview;
}

std::string TablePreviewText(const TTablePreview& aPreview)
{
    std::ostringstream text;
    for (std::size_t k = 0; k < aPreview.Fields.size(); ++k)
    {
        const TPreviewField& field = aPreview.Fields[k];
        // The separator goes only between fields, so a line never starts or ends with it.
        text << (k ? " | " : "") << field.Name << ' ' << field.Kind << ' ' << field.Size;
    }
    // The header line is written even for a table without fields.
    text << '\n';
    for (const auto& row : aPreview.Rows)
    {
        for (std::size_t k = 0; k < row.size(); ++k)
            text << (k ? " | " : "") << row[k];
        text << '\n';
    }
    return text.str();
}

} // namespace orbis
