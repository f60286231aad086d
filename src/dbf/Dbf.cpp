/*
 * Reads a DBF table one record at a time through TDbfFile. Open builds FFieldDefs from the file's
 * field definitions, skipping lock fields of the xFoxPro version and making names unique without
 * regard to case. It also sizes FRecord to hold one raw record. First, Next and GoToRecord load
 * records into FRecord and set FRecNo and FEof, where FRecNo 0 means there is no current row.
 * ReadValue decodes one field of the current record into a TDbfValue, either from a binary layout
 * chosen by the native type byte or from the stored text. The GetAs methods then convert that
 * value to the requested type.
 */
#include "dbf/Dbf.h"

#include "base/ByteOrder.h"
#include "base/Error.h"
#include "base/JsonWriter.h"
#include "dbf/DbfDateTime.h"
#include "dbf/DbfGlobals.h"
#include "platform/CodePages.h"
#include "platform/WideString.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>

namespace orbis
{

namespace
{

/// Upper case for comparing names: ASCII, Latin-1 and Cyrillic letters, which is what field names
/// of the tables at hand use.
std::u16string UpperName(std::string_view aUtf8)
{
    std::u16string text = Utf8ToUtf16(aUtf8);
    for (char16_t& c : text)
    {
        // Lower-case ASCII letters, Latin-1 0xE0 to 0xFE except 0xF7, and Cyrillic 0x430 to 0x44F
        // move down by 0x20; Cyrillic 0x450 to 0x45F moves down by 0x50 to 0x400 to 0x40F.
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x430 && c <= 0x44F))
            c = static_cast<char16_t>(c - 0x20);
        else if (c >= 0x450 && c <= 0x45F)
            c = static_cast<char16_t>(c - 0x50);
    }
    return text;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// An optional sign followed by decimal digits only, within [aMin, aMax].
std::optional<std::int64_t> ParseInteger(std::string_view aText, std::int64_t aMin, std::int64_t aMax)
{
    bool negative = false;
    if (!aText.empty() && (aText[0] == '+' || aText[0] == '-'))
    {
        negative = aText[0] == '-';
        aText.remove_prefix(1);
    }
    if (aText.empty())
        return std::nullopt;
    // Accumulate negatively so that the 64-bit minimum fits.
    std::int64_t value = 0;
    for (const char c : aText)
    {
        if (!IsDigit(c))
            return std::nullopt;
        const int digit = c - '0';
        // Refuses before value * 10 - digit would pass below the 64-bit minimum; the truncating
        // division gives exactly the smallest value that still fits.
        if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative)
    {
        // A positive text cannot reach 2^63, so "9223372036854775808" is refused, while the same
        // digits with '-' are accepted.
        if (value == std::numeric_limits<std::int64_t>::min())
            return std::nullopt;
        value = -value;
    }
    if (value < aMin || value > aMax)
        return std::nullopt;
    return value;
}

/// A decimal number with '.' as separator, optional sign and exponent.
std::optional<double> ParseFloat(std::string_view aText)
{
    if (!aText.empty() && aText[0] == '+')
        aText.remove_prefix(1);
    if (aText.empty())
        return std::nullopt;
    // The character filter refuses spaces, commas and the letters of "inf" or "nan" before
    // from_chars sees them.
    for (const char c : aText)
        if (!IsDigit(c) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(aText.data(), aText.data() + aText.size(), value);
    // Overflow makes from_chars report an error, so such texts end up refused here along with
    // partial parses.
    if (error != std::errc() || end != aText.data() + aText.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

/// A part of a date text read as a number; one that is not a number counts as 1.
int DatePart(std::string_view aText)
{
    while (!aText.empty() && aText.front() == ' ')
        aText.remove_prefix(1);
    // "  7" gives 7. Both "ab" and an empty part give 1.
    const auto value = ParseInteger(aText, -99999, 99999);
    return value ? static_cast<int>(*value) : 1;
}

std::string_view Part(std::string_view aText, std::size_t aPos, std::size_t aLength)
{
    // Past the end of the text this returns an empty view, so a short date text gets 1 for each
    // missing part.
    return aPos < aText.size() ? aText.substr(aPos, aLength) : std::string_view();
}

TDbfValue DateValue(std::string_view aText, bool aWithTime)
{
    TDbfValue value;
    value.Kind = TDbfValueKind::vkDateTime;
    // The text is read as four year digits, two month digits and two day digits, followed for
    // date-times by two digits each for hour, minute and second.
    const auto date =
        EncodeDate(DatePart(Part(aText, 0, 4)), DatePart(Part(aText, 4, 2)), DatePart(Part(aText, 6, 2)));
    if (!date)
    {
        // Number stays unset; only the flag records the failed date.
        value.ImpossibleDate = true;
        return value;
    }
    value.Number = *date;
    if (aWithTime)
    {
        // The modulo keeps each part in range: hour 25 becomes 1.
        const int hour = DatePart(Part(aText, 8, 2)) % 24;
        const int minute = DatePart(Part(aText, 10, 2)) % 60;
        const int second = DatePart(Part(aText, 12, 2)) % 60;
        const auto fraction = std::abs(hour * 3600 + minute * 60 + second) / 86400.0;
        // For a negative day number the fraction is subtracted, so the time still moves the value
        // away from zero.
        value.Number = value.Number >= 0 ? value.Number + fraction : value.Number - fraction;
    }
    return value;
}

} // namespace

TDbf::TDbf() : TDbf(TDbfGlobals::Instance()) {}

TDbf::TDbf(const TDbfGlobals& aGlobals) : FGlobals(aGlobals) {}

TDbf::~TDbf() = default;

std::string TDbf::FileName() const
{
    // Without a path, the table name is used as it stands.
    if (FFilePath.empty())
        return FTableName;
    return (std::filesystem::path(FFilePath) / FTableName).string();
}

void TDbf::Open()
{
    // Clears the previous table first. If file->Open throws, FFile therefore stays empty and no
    // old definitions remain.
    Close();
    auto file = std::make_unique<TDbfFile>(FileName(), FGlobals);
    file->Open(FReadOnly);
    FFile = std::move(file);

    std::vector<std::u16string> taken;
    const auto& defs = FFile->FieldDefs();
    for (std::size_t i = 0; i < defs.size(); ++i)
    {
        const TDbfFieldDef& def = defs[i];
        // Skipped fields leave gaps, so FieldNo keeps the file's index for FileDef to map back.
        if (FFile->DbfVersion() == TXBaseVersion::xFoxPro && def.IsLockField())
            continue;
        TFieldDef field;
        // Names are not converted from the table's code page: they are ANSI text.
        const std::string baseName = CodePageToUtf8(def.FieldName(), FGlobals.AnsiCodePage());
        field.Name = baseName;
        // Names are compared in upper case. A second "name" after "NAME" becomes "name2", or
        // "name3" if "name2" is taken.
        for (int suffix = 2; std::find(taken.begin(), taken.end(), UpperName(field.Name)) != taken.end();
             ++suffix)
            field.Name = baseName + std::to_string(suffix);
        taken.push_back(UpperName(field.Name));
        field.DataType = def.FieldType();
        // Size is kept only for string, BCD and bytes fields, and Precision only for float fields;
        // other kinds get 0.
        const bool sized = field.DataType == TFieldType::ftString || field.DataType == TFieldType::ftBCD ||
                           field.DataType == TFieldType::ftBytes;
        field.Size = sized ? def.Size() : 0;
        field.Precision = field.DataType == TFieldType::ftFloat ? def.Precision() : 0;
        field.ReadOnly = field.DataType == TFieldType::ftAutoInc;
        field.FieldNo = static_cast<int>(i);
        FFieldDefs.push_back(std::move(field));
    }
    FRecord.assign(static_cast<std::size_t>(FFile->RecordSize()), 0);
    // Opening positions the table on the first visible row, or at Eof when there is none.
    First();
}

void TDbf::Close()
{
    FFile.reset();
    FFieldDefs.clear();
    FRecord.clear();
    // FRecNo 0 together with FEof true is the "no current row" state that the readers check.
    FRecNo = 0;
    FEof = true;
}

int TDbf::FieldIndex(std::string_view aName) const
{
    // The search is linear and ignores case through UpperName; -1 means no field has that name.
    const std::u16string wanted = UpperName(aName);
    for (std::size_t i = 0; i < FFieldDefs.size(); ++i)
        if (UpperName(FFieldDefs[i].Name) == wanted)
            return static_cast<int>(i);
    return -1;
}

std::int64_t TDbf::RecordCount()
{
    return FFile ? FFile->RecordCount() : 0;
}

bool TDbf::LoadRecord(std::int64_t aRecNo)
{
    // Requires an open FFile. Each call overwrites FRecord, even for rows that are then skipped.
    return FFile->ReadRecord(aRecNo, FRecord.data());
}

bool TDbf::RowVisible() const
{
    // The first byte of a record is its deletion flag; '*' marks a deleted row.
    return FShowDeleted || FRecord[0] != '*';
}

void TDbf::First()
{
    FRecNo = 0;
    FEof = true;
    if (!FFile)
        return;
    const std::int64_t count = FFile->RecordCount();
    // Stops at the first visible row or at the first read that fails; if neither finds a row,
    // FRecNo stays 0.
    for (std::int64_t n = 1; n <= count && LoadRecord(n); ++n)
        if (RowVisible())
        {
            FRecNo = n;
            FEof = false;
            return;
        }
}

void TDbf::Next()
{
    // Without a current row there is nothing to advance from.
    if (!FFile || FRecNo == 0)
    {
        FEof = true;
        return;
    }
    // The count from the file size is looked up again only at the end of the known rows, which is
    // where rows added by another program meanwhile would show.
    std::int64_t count = FFile->KnownRecordCount();
    for (std::int64_t n = FRecNo + 1;; ++n)
    {
        if (n > count)
            count = FFile->RecordCount();
        if (n > count || !LoadRecord(n))
            break;
        if (RowVisible())
        {
            FRecNo = n;
            FEof = false;
            return;
        }
    }
    // At the end the last row stays current.
    FEof = true;
    // FRecord may now hold a hidden or unreadable row, so the last current row is loaded again. If
    // it can no longer be read, no row is current.
    if (!LoadRecord(FRecNo))
        FRecNo = 0;
}

bool TDbf::GoToRecord(std::int64_t aRecNo)
{
    // Rows within the known count need no size lookup: the import asks for every row in turn, and
    // a stat per row was a fifth of its system time. A table that shrank meanwhile fails the read.
    if (FFile && aRecNo >= 1 &&
        (aRecNo <= FFile->KnownRecordCount() || aRecNo <= FFile->RecordCount()) &&
        LoadRecord(aRecNo))
    {
        FRecNo = aRecNo;
        FEof = false;
        return true;
    }
    FRecNo = 0;
    FEof = true;
    return false;
}

bool TDbf::IsDeleted() const
{
    return FRecNo > 0 && FRecord[0] == '*';
}

const TDbfFieldDef& TDbf::FileDef(int aField) const
{
    // Indexes count the fields kept by Open, not the file's fields. FieldNo maps them back to the
    // file's definition.
    if (aField < 0 || aField >= static_cast<int>(FFieldDefs.size()))
        throw EError("Field index " + std::to_string(aField) + " out of range (the table has " +
                     std::to_string(FFieldDefs.size()) + " fields)");
    return FFile->FieldDefs()[static_cast<std::size_t>(FFieldDefs[static_cast<std::size_t>(aField)].FieldNo)];
}

std::string_view TDbf::FieldBytes(int aField) const
{
    const TDbfFieldDef& def = FileDef(aField);
    // Without a current row the result is empty. Otherwise it is the raw, undecoded bytes over
    // DataLength.
    if (FRecNo == 0)
        return {};
    return {reinterpret_cast<const char*>(FRecord.data()) + def.Offset(),
            static_cast<std::size_t>(def.DataLength())};
}

TDbfValue TDbf::ReadValue(int aField) const
{
    const TDbfFieldDef& def = FileDef(aField);
    TDbfValue value;
    // Without a current row the default-constructed TDbfValue is returned; every other early
    // return below gives the same value.
    if (FRecNo == 0)
        return value;
    const std::uint8_t* data = FRecord.data() + def.Offset();
    if (def.NullPosition() >= 0)
    {
        const TDbfFieldDef* flags = FFile->NullFlagsField();
        // The null bit sits in the null-flags field at byte NullPosition / 8 and bit NullPosition
        // % 8, counted from the low bit; position 10 is byte 1, bit 2.
        const std::uint8_t bits = FRecord[static_cast<std::size_t>(flags->Offset() + def.NullPosition() / 8)];
        if ((bits >> (def.NullPosition() % 8)) & 1)
            return value;
    }
    const bool isFoxPro = FFile->DbfVersion() == TXBaseVersion::xFoxPro;
    const std::uint8_t type = def.NativeFieldType();

    switch (type)
    {
    case 'I':
    case '+':
    {
        // The xFoxPro version stores plain little-endian signed integers.
        if (isFoxPro)
        {
            value.Kind = TDbfValueKind::vkInteger;
            value.Integer = static_cast<std::int32_t>(LoadUInt32LE(data));
            return value;
        }
        const std::uint32_t bits = LoadUInt32BE(data);
        if (bits == 0)
            return value;
        value.Kind = TDbfValueKind::vkInteger;
        // Other versions store big-endian with the top bit flipped, and all-zero means empty:
        // 0x80000005 reads as 5, and 0x7FFFFFFF reads as -1.
        value.Integer = static_cast<std::int32_t>(bits ^ 0x80000000u);
        return value;
    }
    case 'O':
    {
        const std::uint64_t bits = LoadUInt64BE(data);
        if (bits == 0)
            return value;
        value.Kind = TDbfValueKind::vkFloat;
        // In this sortable layout, positive doubles are stored with the sign bit set and negative
        // ones with all bits inverted. Stored 0xBFF0000000000000 bit-casts to -1.0 and is negated
        // back to 1.0.
        value.Number = (bits >> 63) ? -std::bit_cast<double>(bits) : std::bit_cast<double>(~bits);
        return value;
    }
    case 'Y':
        value.Kind = TDbfValueKind::vkCurrency;
        // The 64-bit little-endian value counts ten-thousandths; the GetAs methods divide by
        // 10000.
        value.Integer = static_cast<std::int64_t>(LoadUInt64LE(data));
        return value;
    case '@':
    {
        // The value is empty when either 32-bit half is zero.
        if (LoadUInt32BE(data) == 0 || LoadUInt32BE(data + 4) == 0)
            return value;
        // Milliseconds since 1 January of year 1 (counted from day 1), as a big-endian double.
        const double milliseconds = std::bit_cast<double>(LoadUInt64BE(data));
        // Non-finite or out-of-bound millisecond counts are left as empty.
        if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 1e15)
            return value;
        value.Kind = TDbfValueKind::vkDateTime;
        value.Number = DaysToDateTime(milliseconds / 86400000.0 - 693594.0);
        return value;
    }
    case 'T':
        if (isFoxPro)
        {
            const auto day = static_cast<std::int32_t>(LoadUInt32LE(data));
            const auto milliseconds = static_cast<std::int32_t>(LoadUInt32LE(data + 4));
            // Here a day and milliseconds pair that is zero in both parts means empty.
            if (day == 0 && milliseconds == 0)
                return value;
            value.Kind = TDbfValueKind::vkDateTime;
            value.Number = JulianDayToDateTime(day, milliseconds);
            return value;
        }
        break;
    case 'B':
        // Binary doubles are decoded only for the xFoxPro version; in other versions 'B' fields
        // stay empty.
        if (isFoxPro)
        {
            value.Kind = TDbfValueKind::vkFloat;
            value.Number = std::bit_cast<double>(LoadUInt64LE(data));
            return value;
        }
        return value;
    case 'C':
    case 0x91:
    case 'N':
    case 'F':
    case 'D':
    case 'L':
        break;
    default:
        // Memo, OLE and null-flag fields are not decoded.
        return value;
    }

    // Text-coded kinds. Numbers are read over their whole stored width: right-aligned values of
    // fields wider than the published size would otherwise lose their digits.
    const bool isNumber = type == 'N' || type == 'F';
    std::size_t length = static_cast<std::size_t>(def.DataLength());
    // Non-number kinds are cut to the published Size.
    if (!isNumber)
        length = std::min(length, static_cast<std::size_t>(def.Size()));
    std::string_view text(reinterpret_cast<const char*>(data), length);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.remove_suffix(1);
    // Leading blanks are trimmed for every kind except strings, so strings keep their leading
    // spaces.
    if (def.FieldType() != TFieldType::ftString)
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
    if (text.empty())
        return value;

    switch (def.FieldType())
    {
    case TFieldType::ftString:
    {
        // A string is cut at its first NUL. When nothing remains it is still vkText with empty
        // Text, which is different from the default value.
        const std::size_t nul = text.find('\0');
        if (nul != std::string_view::npos)
            text = text.substr(0, nul);
        value.Kind = TDbfValueKind::vkText;
        if (!text.empty())
            FFile->Decoder().Append(value.Text, text);
        return value;
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    {
        std::int64_t low = std::numeric_limits<std::int64_t>::min();
        std::int64_t high = std::numeric_limits<std::int64_t>::max();
        // The accepted range depends on the field type. Text outside it, such as "40000" in a
        // smallint, or text that is not a number, leaves the value empty.
        if (def.FieldType() == TFieldType::ftSmallint)
            low = -32768, high = 32767;
        else if (def.FieldType() == TFieldType::ftInteger)
            low = std::numeric_limits<std::int32_t>::min(), high = std::numeric_limits<std::int32_t>::max();
        if (const auto parsed = ParseInteger(text, low, high))
        {
            value.Kind = TDbfValueKind::vkInteger;
            value.Integer = *parsed;
        }
        return value;
    }
    case TFieldType::ftFloat:
        // ParseFloat accepts only '.', so "1,5" leaves the value empty.
        if (const auto parsed = ParseFloat(text))
        {
            value.Kind = TDbfValueKind::vkFloat;
            value.Number = *parsed;
        }
        return value;
    case TFieldType::ftBoolean:
        value.Kind = TDbfValueKind::vkBoolean;
        // Only 'T' or 't' gives true; any other non-blank first character, such as 'Y', gives
        // false.
        value.Boolean = text[0] == 'T' || text[0] == 't';
        return value;
    case TFieldType::ftDate:
        return DateValue(text, false);
    case TFieldType::ftDateTime:
        return DateValue(text, true);
    default:
        return value;
    }
}

std::string TDbf::GetAsString(int aField) const
{
    const TDbfValue value = ReadValue(aField);
    switch (value.Kind)
    {
    case TDbfValueKind::vkText:
        return value.Text;
    case TDbfValueKind::vkInteger:
        return std::to_string(value.Integer);
    case TDbfValueKind::vkFloat:
        // Currency 12345 is written as 1.2345.
        return TJsonWriter::FormatNumber(value.Number);
    case TDbfValueKind::vkBoolean:
        return value.Boolean ? "True" : "False";
    case TDbfValueKind::vkDateTime:
        return DateTimeToIso(value.Number);
    case TDbfValueKind::vkCurrency:
        return TJsonWriter::FormatNumber(static_cast<double>(value.Integer) / 10000.0);
    case TDbfValueKind::vkNull:
        break;
    }
    // A null value gives an empty string.
    return {};
}

std::int64_t TDbf::GetAsLargeInt(int aField) const
{
    const TDbfValue value = ReadValue(aField);
    switch (value.Kind)
    {
    case TDbfValueKind::vkInteger:
        return value.Integer;
    case TDbfValueKind::vkCurrency:
        // Currency is rounded to whole units: 12345 (1.2345) gives 1.
        return std::llround(static_cast<double>(value.Integer) / 10000.0);
    case TDbfValueKind::vkFloat:
    case TDbfValueKind::vkDateTime:
        // Values at or beyond 9.2e18 in size, just inside the 64-bit range, and non-finite values
        // give 0.
        return std::isfinite(value.Number) && std::fabs(value.Number) < 9.2e18 ? std::llround(value.Number)
                                                                               : 0;
    case TDbfValueKind::vkBoolean:
        return value.Boolean ? 1 : 0;
    case TDbfValueKind::vkText:
    case TDbfValueKind::vkNull:
        break;
    }
    return 0;
}

std::int32_t TDbf::GetAsInteger(int aField) const
{
    // Only the low 32 bits are kept through the unsigned casts: 4294967297 gives 1.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(GetAsLargeInt(aField))));
}

bool TDbf::GetAsBoolean(int aField) const
{
    const TDbfValue value = ReadValue(aField);
    if (value.Kind == TDbfValueKind::vkBoolean)
        return value.Boolean;
    if (value.Kind == TDbfValueKind::vkInteger || value.Kind == TDbfValueKind::vkCurrency)
        return value.Integer != 0;
    // Text, float, date and null values give false.
    return false;
}

double TDbf::GetAsFloat(int aField) const
{
    const TDbfValue value = ReadValue(aField);
    switch (value.Kind)
    {
    case TDbfValueKind::vkInteger:
        return static_cast<double>(value.Integer);
    case TDbfValueKind::vkCurrency:
        return static_cast<double>(value.Integer) / 10000.0;
    case TDbfValueKind::vkFloat:
    case TDbfValueKind::vkDateTime:
        return value.Number;
    case TDbfValueKind::vkBoolean:
        return value.Boolean ? 1.0 : 0.0;
    case TDbfValueKind::vkText:
    case TDbfValueKind::vkNull:
        break;
    }
    return 0.0;
}

double TDbf::GetAsCurrency(int aField) const
{
    // Currency fields therefore come back in whole units with their fraction, 12345 as 1.2345.
    return GetAsFloat(aField);
}

double TDbf::GetAsDateTime(int aField) const
{
    const TDbfValue value = ReadValue(aField);
    // Floats are returned as date-times unchanged; every other kind gives 0.
    return value.Kind == TDbfValueKind::vkDateTime || value.Kind == TDbfValueKind::vkFloat ? value.Number
                                                                                           : 0.0;
}

} // namespace orbis
