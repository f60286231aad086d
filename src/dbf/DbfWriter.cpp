/*
 * Writes dBASE tables in a stream. The constructor lays out the whole header in memory (fixed
 * part, one descriptor per field, terminator, optional padding) and creates the file; AddRow
 * formats field values into a record for AddRawRecord, which fits it to the record size and
 * buffers it, and Flush writes the buffer once it reaches the flush size. Close adds the
 * end-of-file byte, flushes, and seeks back to write the record count, known only then.
 */
#include "dbf/DbfWriter.h"

#include "base/Error.h"
#include "platform/FileStream.h"

#include <algorithm>
#include <bit>

namespace orbis
{

namespace
{

// Pending bytes are written once they reach 1 MiB, bounding memory for long tables.
constexpr std::size_t FlushSize = 1 << 20;

void PutUInt16(std::string& aTarget, std::size_t aPos, std::uint32_t aValue)
{
    aTarget[aPos] = static_cast<char>(aValue & 0xFF);
    aTarget[aPos + 1] = static_cast<char>((aValue >> 8) & 0xFF);
}

void PutUInt32(std::string& aTarget, std::size_t aPos, std::uint32_t aValue)
{
    for (std::size_t i = 0; i < 4; ++i)
        aTarget[aPos + i] = static_cast<char>((aValue >> (8 * i)) & 0xFF);
}

// Types padded with zero bytes rather than spaces; B and T count as binary only in FoxPro tables.
bool IsBinaryType(char aType, bool aFoxPro)
{
    switch (aType)
    {
    case 'I':
    case 'O':
    case '@':
    case 'Y':
    case '0':
    case '+':
        return true;
    case 'B':
    case 'T':
        return aFoxPro;
    default:
        return false;
    }
}

} // namespace

TDbfWriter::TDbfWriter(const std::string& aFileName, std::vector<TDbfWriterField> aFields,
                       TDbfWriterOptions anOptions)
    : FFields(std::move(aFields)), FOptions(anOptions)
{
    // FoxPro is told by the low three bits 2 or 5, or by version 0x30 or 0x31: 0xF5 & 7 = 5.
    const std::uint8_t low = FOptions.Version & 7;
    FFoxPro = low == 2 || low == 5 || FOptions.Version == 0x30 || FOptions.Version == 0x31;
    // Low bits 4 select the 48-byte descriptors after a 68-byte fixed part, with 31-byte names.
    const bool isSeven = low == 4;
    const std::size_t start = isSeven ? 68 : 32;
    const std::size_t descriptorSize = isSeven ? 48 : 32;
    const std::size_t nameSize = isSeven ? 31 : 10;

    // Fixed part, descriptors, then one terminator byte: two fields in the 32-byte layout give 32
    // + 64 + 1 = 97.
    std::string header(start + descriptorSize * FFields.size() + 1, '\0');
    int recordSize = 1;
    for (std::size_t i = 0; i < FFields.size(); ++i)
    {
        const TDbfWriterField& field = FFields[i];
        const std::size_t pos = start + i * descriptorSize;
        const std::string name = field.Name.substr(0, nameSize);
        std::copy(name.begin(), name.end(), header.begin() + static_cast<std::ptrdiff_t>(pos));
        int length = field.Length;
        int decimals = field.Decimals;
        // A character length above 255 is split: 300 stores length 44 and decimals 1 (1 * 256 +
        // 44).
        if (field.Type == 'C' && length > 255)
        {
            decimals = length >> 8;
            length &= 0xFF;
        }
        header[pos + (isSeven ? 32 : 11)] = field.Type;
        header[pos + (isSeven ? 33 : 16)] = static_cast<char>(length);
        header[pos + (isSeven ? 34 : 17)] = static_cast<char>(decimals);
        if (!isSeven)
            header[pos + 18] = static_cast<char>(field.Flags);
        recordSize += field.Length;
    }
    header[header.size() - 1] = static_cast<char>(FOptions.Terminator);
    FHeaderSize = FOptions.HeaderSize ? *FOptions.HeaderSize : static_cast<int>(header.size());
    FRecordSize = FOptions.RecordSize ? *FOptions.RecordSize : recordSize;
    // The header stores both sizes in 16 bits, so larger ones are refused before the file is
    // created.
    if (FHeaderSize > 0xFFFF || FRecordSize > 0xFFFF)
        throw EError("Table layout too large for dBASE: header " + std::to_string(FHeaderSize) +
                     " bytes, record " + std::to_string(FRecordSize) + " bytes");
    header[0] = static_cast<char>(FOptions.Version);
    // Bytes 1 to 3 are fixed, so the header does not depend on when it is written.
    header[1] = 125; // last update 2025-01-01
    header[2] = 1;
    header[3] = 1;
    PutUInt16(header, 8, static_cast<std::uint32_t>(FHeaderSize));
    PutUInt16(header, 10, static_cast<std::uint32_t>(FRecordSize));
    header[28] = static_cast<char>(FOptions.IndexFlag);
    header[29] = static_cast<char>(FOptions.LangId);
    // A header size larger than what the descriptors need is padded with zeros (FoxPro keeps its
    // backlink there).
    if (static_cast<std::size_t>(FHeaderSize) > header.size())
        header.resize(static_cast<std::size_t>(FHeaderSize), '\0');

    FStream = std::make_unique<TFileStream>(aFileName, TFileAccess::faCreate);
    FPending = std::move(header);
}

TDbfWriter::~TDbfWriter()
{
    // Close resets FStream, so after an explicit Close this does nothing.
    if (FStream)
    {
        try
        {
            Close();
        }
        catch (...)
        {
        }
    }
}

void TDbfWriter::AddRow(const std::vector<std::string>& aValues, bool aDeleted)
{
    std::string record(1, aDeleted ? '*' : ' ');
    for (std::size_t i = 0; i < FFields.size(); ++i)
    {
        const TDbfWriterField& field = FFields[i];
        const auto length = static_cast<std::size_t>(field.Length);
        std::string value = i < aValues.size() ? aValues[i] : std::string();
        if (value.size() > length)
            value.resize(length);
        // Cut first, then padded: "12" in an N field of length 5 becomes "   12".
        if (IsBinaryType(field.Type, FFoxPro))
            value.resize(length, '\0');
        else if (field.Type == 'N' || field.Type == 'F')
            value.insert(0, length - value.size(), ' ');
        else
            value.resize(length, ' ');
        record += value;
    }
    AddRawRecord(record);
}

void TDbfWriter::AddRawRecord(std::string_view aRecord)
{
    // The record size may be overridden in the options, so each record is fitted to it rather than
    // to the field lengths.
    std::string record(aRecord.substr(0, static_cast<std::size_t>(FRecordSize)));
    record.resize(static_cast<std::size_t>(FRecordSize), ' ');
    FPending += record;
    ++FRowCount;
    if (FPending.size() >= FlushSize)
        Flush();
}

void TDbfWriter::Flush()
{
    FStream->WriteBuffer(FPending.data(), FPending.size());
    FPending.clear();
}

void TDbfWriter::Close()
{
    if (!FStream)
        return;
    if (FOptions.EofMarker)
        FPending += '\x1A';
    Flush();
    std::string count(4, '\0');
    // The override, when set, is stored in place of the number of rows added.
    PutUInt32(count, 0,
              FOptions.StoredRecordCount ? *FOptions.StoredRecordCount
                                         : static_cast<std::uint32_t>(FRowCount));
    FStream->Seek(4);
    FStream->WriteBuffer(count.data(), count.size());
    FStream.reset();
}

std::string TDbfWriter::Int32LE(std::int32_t aValue)
{
    std::string bytes(4, '\0');
    PutUInt32(bytes, 0, static_cast<std::uint32_t>(aValue));
    return bytes;
}

std::string TDbfWriter::Int64LE(std::int64_t aValue)
{
    const auto bits = static_cast<std::uint64_t>(aValue);
    return Int32LE(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits))) +
           Int32LE(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32)));
}

std::string TDbfWriter::DoubleLE(double aValue)
{
    return Int64LE(std::bit_cast<std::int64_t>(aValue));
}

} // namespace orbis
