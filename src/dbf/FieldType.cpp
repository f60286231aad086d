/*
 * Turns a TFieldType value into the text of its enumerator name, looked up by ordinal in a fixed
 * table of names.
 */
#include "dbf/FieldType.h"

#include <array>

namespace orbis
{

std::string_view FieldTypeName(TFieldType aType)
{
    // Position i must hold the name of ordinal i, because the lookup indexes by the enum's integer
    // value. Inserting or reordering one name shifts every name after it.
    static constexpr std::array<std::string_view, 52> names = {
        "ftUnknown",      "ftString",      "ftSmallint", "ftInteger",       "ftWord",
        "ftBoolean",      "ftFloat",       "ftCurrency", "ftBCD",           "ftDate",
        "ftTime",         "ftDateTime",    "ftBytes",    "ftVarBytes",      "ftAutoInc",
        "ftBlob",         "ftMemo",        "ftGraphic",  "ftFmtMemo",       "ftParadoxOle",
        "ftDBaseOle",     "ftTypedBinary", "ftCursor",   "ftFixedChar",     "ftWideString",
        "ftLargeint",     "ftADT",         "ftArray",    "ftReference",     "ftDataSet",
        "ftOraBlob",      "ftOraClob",     "ftVariant",  "ftInterface",     "ftIDispatch",
        "ftGuid",         "ftTimeStamp",   "ftFMTBcd",   "ftFixedWideChar", "ftWideMemo",
        "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint",      "ftByte",
        "ftExtended",     "ftConnection",  "ftParams",   "ftStream",        "ftTimeStampOffset",
        "ftObject",       "ftSingle"};
    const int ordinal = static_cast<int>(aType);
    // Ordinals outside the table, for example -1 or 52, fall back to entry 0 instead of reading
    // past the array.
    if (ordinal < 0 || ordinal >= static_cast<int>(names.size()))
        return names[0];
    return names[static_cast<std::size_t>(ordinal)];
}

} // namespace orbis
