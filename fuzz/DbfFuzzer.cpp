// The dBASE table reader: header, dialects, descriptors, every field kind, the code pages and the
// `orbis dbf` report. Input: one option byte, then the table file.
#include "FuzzSupport.h"

#include "base/Error.h"
#include "dbf/Dbf.h"
#include "dbf/DbfReport.h"

#include <array>

using namespace orbis;

namespace
{

// Working code pages a client may set: the three of the import, the OEM and Western ones the
// language drivers name, and one that no driver names.
constexpr std::array<std::uint32_t, 8> CodePages = {1251, 866, 65001, 437, 1252, 850, 874, 20866};

void ReadRow(const TDbf& aTable)
{
    for (int field = 0; field < aTable.FieldCount(); ++field)
    {
        (void)aTable.ReadValue(field);
        (void)aTable.FieldBytes(field);
        if (!fuzz::IsValidUtf8(aTable.GetAsString(field)))
            std::abort();
        (void)aTable.GetAsInteger(field);
        (void)aTable.GetAsLargeInt(field);
        (void)aTable.GetAsBoolean(field);
        (void)aTable.GetAsFloat(field);
        (void)aTable.GetAsCurrency(field);
        (void)aTable.GetAsDateTime(field);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize)
{
    // Buffers of fixed size (the 32 KB read buffer, a 64 KB record) and what the input itself holds.
    const fuzz::TAllocationLimit limit((std::size_t{1} << 20) + 64 * aSize);
    fuzz::TInputCursor input(aData, aSize);
    const std::uint8_t options = input.Byte();
    const std::uint32_t codePage = CodePages[options & 7];
    const auto fileName = fuzz::ScratchDir() / "t.dbf";
    fuzz::WriteScratchFile(fileName, input.Rest());

    if (options & 0x40)
    {
        try
        {
            (void)DbfToJson(fileName.string(), codePage);
        }
        catch (const EError&)
        {
        }
        return 0;
    }

    TDbf table;
    table.SetFilePath(fuzz::ScratchDir().string() + "/");
    table.SetTableName("t.dbf");
    table.SetReadOnly((options & 0x08) != 0);
    table.SetShowDeleted((options & 0x10) != 0);
    try
    {
        table.Open();
    }
    catch (const EError&)
    {
        return 0;
    }
    if (options & 0x20)
        table.SetUseCodePage(codePage);
    for (const TFieldDef& def : table.FieldDefs())
        if (!fuzz::IsValidUtf8(def.Name))
            std::abort();

    // Every row the import would visit, then the rows past the end, which keep the last row.
    table.First();
    const std::int64_t rows = table.RecordCount();
    for (std::int64_t visited = 0; visited <= rows + 1; ++visited)
    {
        ReadRow(table);
        table.Next();
    }
    ReadRow(table);
    for (std::int64_t recNo : {std::int64_t{0}, std::int64_t{1}, rows, rows + 1})
    {
        (void)table.GoToRecord(recNo);
        (void)table.IsDeleted();
        ReadRow(table);
    }
    table.Close();
    return 0;
}
