#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbis
{

/// A field of the table as the preview lists it.
struct TPreviewField
{
    std::string Name; ///< the table's field name
    std::string Kind; ///< the dBASE type letter and what the import makes of it: "C (строка)"
    int Size = 0;     ///< the field's length in the file
};

/// The attribute table of a shapefile as the import would read it with one code page.
struct TTablePreview
{
    std::vector<TPreviewField> Fields;
    /// The first rows (deleted ones skipped), one text per field: text decoded with the code page,
    /// numbers in the user's notation, dates as ISO 8601, logicals "да"/"нет", no value empty.
    std::vector<std::vector<std::string>> Rows;
    std::int64_t RowCount = 0; ///< rows in the table, deleted ones included
};

/// Reads the field list and the first aRowLimit rows of a shapefile's table, decoding text with
/// aCodePage (any code page of CodePageChoices()) as the import does. The table is opened
/// read-only. Raises the table reader's error for a table it cannot open.
TTablePreview ReadTablePreview(const std::string& aShpFileName, std::uint32_t aCodePage, int aRowLimit);

/// The preview as text: a line of field names with kind and size, then one line per row, fields
/// separated by " | ".
std::string TablePreviewText(const TTablePreview& aPreview);

} // namespace orbis
