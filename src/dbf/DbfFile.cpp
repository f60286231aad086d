/*
 * Opens a dBASE or FoxPro table file, checks its fixed header and field descriptors, and turns the
 * descriptors into TDbfFieldDef entries with sizes, offsets and null bits. It also chooses the
 * working code page and opens the memo and production-index files found beside the table. Open
 * runs ReadHeader (which runs ReadFieldDefs and AddFieldDef), then OpenCompanionFiles, then
 * CorrectHeader only when the file is writable. A failure at any stage closes the object before
 * the exception leaves. Once the file is open, RecordCount derives the row count from the file
 * size and caches it per size, and ReadRecord serves fixed-size rows from a read-ahead block.
 */
#include "dbf/DbfFile.h"

#include "base/ByteReader.h"
#include "dbf/DbfErrors.h"
#include "dbf/DbfGlobals.h"
#include "dbf/Detail.h"
#include "dbf/LangId.h"
#include "platform/FileStream.h"

#include <algorithm>
#include <cstring>

namespace orbis
{

using dbfdetail::HexByte;

namespace
{

// ReadFieldDefs refuses a table with more descriptors than this, using the SInvalidFieldCount
// text.
constexpr int MaxFieldCount = 4095;
// Size of each ReadRecord refill; a record larger than this raises the block to one record.
constexpr std::size_t ReadAheadSize = 64 * 1024;

// Structural refusals share the fixed SInvalidDbfFile text, and only the detail differs.
[[noreturn]] void Refuse(const std::string& aDetail)
{
    throw EDbfError(SInvalidDbfFile, aDetail);
}

bool IsDescriptorTerminator(std::uint8_t aByte)
{
    // Some writers end the descriptors with a line feed instead of a carriage return.
    return aByte == 0x0D || aByte == 0x0A;
}

} // namespace

const char* XBaseVersionName(TXBaseVersion aVersion)
{
    // A value outside the enumeration also reads as "xUnknown".
    switch (aVersion)
    {
    case TXBaseVersion::xUnknown:
        return "xUnknown";
    case TXBaseVersion::xClipper:
        return "xClipper";
    case TXBaseVersion::xBaseIII:
        return "xBaseIII";
    case TXBaseVersion::xBaseIV:
        return "xBaseIV";
    case TXBaseVersion::xBaseV:
        return "xBaseV";
    case TXBaseVersion::xFoxPro:
        return "xFoxPro";
    case TXBaseVersion::xBaseVII:
        return "xBaseVII";
    }
    return "xUnknown";
}

int XBaseVersionLevel(TXBaseVersion aVersion)
{
    switch (aVersion)
    {
    case TXBaseVersion::xBaseIII:
    case TXBaseVersion::xClipper:
        return 3;
    case TXBaseVersion::xBaseIV:
        return 4;
    case TXBaseVersion::xBaseV:
        return 5;
    case TXBaseVersion::xFoxPro:
        return 25;
    case TXBaseVersion::xBaseVII:
        return 7;
    case TXBaseVersion::xUnknown:
        break;
    }
    return 0;
}

// The low three bits decide first: 3 is dBASE III, or dBASE V when a language driver is set; 2 and
// 5 are FoxPro; 4 is dBASE 7. Other bytes are matched whole, so 0x30 (low bits 0) falls through to
// the check and is FoxPro.
TXBaseVersion XBaseVersionOf(std::uint8_t aVersionByte, std::uint8_t aLangId)
{
    switch (aVersionByte & 7)
    {
    case 3:
        return aLangId != 0 ? TXBaseVersion::xBaseV : TXBaseVersion::xBaseIII;
    case 2:
    case 5:
        return TXBaseVersion::xFoxPro;
    case 4:
        return TXBaseVersion::xBaseVII;
    default:
        break;
    }
    if (aVersionByte == 0x30 || aVersionByte == 0x31 || aVersionByte == 0xF5 || aVersionByte == 0xFB)
        return TXBaseVersion::xFoxPro;
    return TXBaseVersion::xUnknown;
}

TDbfFile::TDbfFile(std::string aFileName, const TDbfGlobals& aGlobals)
    : FFileName(std::move(aFileName)), FGlobals(aGlobals)
{
}

TDbfFile::~TDbfFile() = default;

void TDbfFile::Open(bool aReadOnly)
{
    // Closing first makes a second Open discard the earlier streams and descriptors.
    Close();
    // A pipe or a folder at the path is not "missing": the stream below refuses it by name.
    if (!PathExists(FFileName))
        throw EPagedFile(FormatFileNotFound(FFileName));
    // Shared reading and writing, so that other programs may use the table meanwhile. A file that
    // may not be written (read-only file or medium) is still read; it only goes uncorrected.
    FReadOnly = aReadOnly;
    // Only EFileOpenError turns the attempt into read-only use. Any other exception from the
    // writable open propagates.
    if (!aReadOnly)
    {
        try
        {
            FStream = std::make_unique<TFileStream>(FFileName, TFileAccess::faReadWrite);
        }
        catch (const EFileOpenError&)
        {
            FReadOnly = true;
        }
    }
    if (!FStream)
        FStream = std::make_unique<TFileStream>(FFileName, TFileAccess::faRead);
    // Every stage reads or writes FStream, so the stream must be open before this block.
    try
    {
        ReadHeader();
        OpenCompanionFiles();
        if (!FReadOnly)
            CorrectHeader();
    }
    catch (...)
    {
        // Drops the streams and any partly built descriptors, so a refused table leaves the object
        // closed.
        Close();
        throw;
    }
}

void TDbfFile::Close()
{
    FStream.reset();
    FMemoStream.reset();
    FIndexStream.reset();
    FFieldDefs.clear();
    FNullFlagsField = -1;
    FHasMemo = false;
    // -1 matches no real size, so the next RecordCount recounts.
    FCountedSize = -1;
    FCountedRecords = 0;
    FBuffer.clear();
    FBufferStart = 0;
    FBufferLength = 0;
}

void TDbfFile::ReadHeader()
{
    const std::int64_t fileSize = FStream->Size();
    // Fewer bytes than the fixed header cannot be a table.
    if (fileSize < 32)
        Refuse("в файле " + std::to_string(fileSize) + " байт, меньше 32-байтового заголовка");
    std::uint8_t fixed[32];
    FStream->Seek(0);
    FStream->ReadBuffer(fixed, sizeof fixed);
    TByteReader header({fixed, sizeof fixed});
    // The fixed header holds the version at byte 0, the stored row count at 4, the header size at
    // 8 and the record size at 10 (little-endian), the index flag at 28 and the language driver at
    // 29.
    FVersionByte = header.ReadUInt8();
    header.Skip(3);
    FStoredRecordCount = header.ReadUInt32LE();
    FHeaderSize = header.ReadUInt16LE();
    FRecordSize = header.ReadUInt16LE();
    header.Seek(28);
    FIndexFlag = header.ReadUInt8();
    FHeaderLangId = header.ReadUInt8();

    FDbfVersion = XBaseVersionOf(FVersionByte, FHeaderLangId);
    if (FDbfVersion == TXBaseVersion::xUnknown)
        Refuse("неизвестный байт версии " + HexByte(FVersionByte));
    // Checked after the version, so an unknown version byte is refused with a message rather than
    // aborted silently.
    if (FHeaderSize == 0 || FRecordSize == 0)
        throw EDbfAbort();

    // Code pages: the language driver's, else the default one.
    FFileLangId = FHeaderLangId;
    // A language driver that maps to no code page falls back to DefaultOpenCodePage. Language
    // driver 0 replaces both values with DefaultCodePage and the driver used for new tables.
    FFileCodePage = LangIdToCodePage(FHeaderLangId);
    FUseCodePage = FFileCodePage != 0 ? FFileCodePage : FGlobals.DefaultOpenCodePage();
    if (FHeaderLangId == 0)
    {
        FUseCodePage = FGlobals.DefaultCodePage();
        FFileLangId = FGlobals.DefaultCreateLangId();
    }
    // Derives the translation mode and decoder from the chosen code page.
    SetUseCodePage(FUseCodePage);

    const bool isSeven = FDbfVersion == TXBaseVersion::xBaseVII;
    // dBASE 7 descriptors start at byte 68 and take 48 bytes each; the other formats start at 32
    // with 32 bytes each.
    const int descriptorStart = isSeven ? 68 : 32;
    if (FHeaderSize > fileSize)
        Refuse("размер заголовка " + std::to_string(FHeaderSize) + " больше размера файла " +
               std::to_string(fileSize));
    // The header must reach past the descriptor start, so at least a terminator byte can be read:
    // a 33-byte header passes.
    if (FHeaderSize <= descriptorStart)
        Refuse("размер заголовка " + std::to_string(FHeaderSize) + " не оставляет места для описаний полей");
    // Header sizes are 16-bit, so this buffer is bounded; the first descriptor is read even when the
    // stored size is too small for it, as the format's readers do.
    const std::int64_t wanted =
        std::max<std::int64_t>(FHeaderSize, descriptorStart + (isSeven ? 48 : 32) + 1);
    // Capped at the file size. ReadFieldDefs checks every descriptor against the bytes actually
    // read, not against the stored header size.
    std::vector<std::uint8_t> area(static_cast<std::size_t>(std::min(wanted, fileSize)));
    FStream->Seek(0);
    FStream->ReadBuffer(area.data(), area.size());
    ReadFieldDefs(area);
}

void TDbfFile::ReadFieldDefs(const std::vector<std::uint8_t>& aHeader)
{
    const bool isSeven = FDbfVersion == TXBaseVersion::xBaseVII;
    const bool isFoxPro = FDbfVersion == TXBaseVersion::xFoxPro;
    const std::size_t descriptorStart = isSeven ? 68 : 32;
    const std::size_t descriptorSize = isSeven ? 48 : 32;
    const std::size_t nameSize = isSeven ? 32 : 11;
    const std::size_t typePos = isSeven ? 32 : 11;
    const std::size_t lengthPos = isSeven ? 33 : 16;
    // For a 97-byte header outside dBASE 7 this is (97 - 32) / 32 = 2.
    const std::size_t maxCount = (static_cast<std::size_t>(FHeaderSize) - descriptorStart) / descriptorSize;

    std::size_t pos = descriptorStart;
    // A descriptor area that begins with its terminator holds no fields: geometry-only shapefiles
    // come with such 33-byte tables.
    if (!IsDescriptorTerminator(aHeader[pos]))
    {
        // Byte 0 of each record is the deletion flag, so the first field starts at 1.
        int offset = 1;
        for (;;)
        {
            // Refuses a descriptor that runs past the bytes read from the file.
            if (pos + descriptorSize > aHeader.size())
                Refuse("описание поля " + std::to_string(FFieldDefs.size() + 1) +
                       " выходит за конец файла");
            std::span<const std::uint8_t> bytes(aHeader.data() + pos, descriptorSize);
            TDbfFieldDef def;
            std::string name;
            // The name ends at the first zero byte or after 11 bytes (32 in dBASE 7). Only a to z
            // are upper-cased; other bytes are kept raw.
            for (std::size_t i = 0; i < nameSize && bytes[i] != 0; ++i)
            {
                char c = static_cast<char>(bytes[i]);
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
                name += c;
            }
            std::uint8_t type = bytes[typePos];
            if (type >= 'a' && type <= 'z')
                type = static_cast<std::uint8_t>(type - 'a' + 'A');
            // Single bytes: offsets 16 and 17 outside dBASE 7, and 33 and 34 inside it.
            const int length = bytes[lengthPos];
            const int decimals = bytes[lengthPos + 1];
            def.SetFieldName(name);
            def.SetNativeFieldType(type);
            // dBASE 7 descriptors have no flags byte here, so their flags read as 0.
            def.SetFlags(isSeven ? 0 : bytes[18]);
            def.SetOffset(offset);
            def.SetDataLength(length);
            def.SetPrecision(decimals);
            const std::string where = "поле " + std::to_string(FFieldDefs.size() + 1);
            if (name.empty())
                Refuse(where + " без имени");

            // The shortest stored length the type can hold; 0 allows any length.
            int needed = 0; // bytes a binary value takes
            switch (type)
            {
            case 'C':
            case 0x91:
                def.SetFieldType(TFieldType::ftString);
                if (isFoxPro)
                {
                    // FoxPro keeps the high byte of long character fields in the decimal count.
                    def.SetDataLength(length + 256 * decimals);
                    // The decimal byte was part of the length, so no precision is left. For
                    // example, length 44 with decimals 1 gives 300 bytes.
                    def.SetPrecision(0);
                }
                def.SetSize(def.DataLength());
                break;
            case 'N':
            case 'F':
            {
                // The size is clamped to 1 to 20 and the precision to 0 to size - 2. The kind
                // follows the stored decimals: length 1 with decimals 3 has precision 0 yet is
                // ftFloat. With decimals 0, lengths up to 4 are ftSmallint, up to 9 ftInteger, and
                // longer ones ftLargeint.
                const int size = std::clamp(length, 1, 20);
                def.SetSize(size);
                def.SetPrecision(std::max(0, std::min(decimals, size - 2)));
                if (decimals != 0)
                    def.SetFieldType(TFieldType::ftFloat);
                else if (size <= 4)
                    def.SetFieldType(TFieldType::ftSmallint);
                else if (size <= 9)
                    def.SetFieldType(TFieldType::ftInteger);
                else
                    def.SetFieldType(TFieldType::ftLargeint);
                break;
            }
            case 'D':
                def.SetFieldType(TFieldType::ftDate);
                def.SetSize(8);
                break;
            case 'L':
                def.SetFieldType(TFieldType::ftBoolean);
                def.SetSize(1);
                break;
            case 'M':
                def.SetFieldType(TFieldType::ftMemo);
                // Size is 4 only for a FoxPro 4-byte reference; DataLength keeps the stored length
                // either way.
                def.SetSize(isFoxPro && length == 4 ? 4 : 10);
                break;
            case 'G':
                def.SetFieldType(TFieldType::ftDBaseOle);
                def.SetSize(isFoxPro && length == 4 ? 4 : 10);
                break;
            case 'I':
                def.SetFieldType(TFieldType::ftInteger);
                def.SetSize(4);
                needed = 4;
                break;
            case '+':
                if (!isSeven)
                    Refuse(where + " (" + name + ") имеет тип '+', который бывает только в таблицах dBASE 7");
                def.SetFieldType(TFieldType::ftAutoInc);
                def.SetSize(4);
                needed = 4;
                break;
            case '@':
                def.SetFieldType(TFieldType::ftDateTime);
                def.SetSize(8);
                needed = 8;
                break;
            case 'O':
                def.SetFieldType(TFieldType::ftFloat);
                def.SetSize(8);
                needed = 8;
                break;
            case 'T':
                def.SetFieldType(TFieldType::ftDateTime);
                // FoxPro stores 'T' as 8 binary bytes; elsewhere the size is 14 and no minimum
                // length applies.
                def.SetSize(isFoxPro ? 8 : 14);
                needed = isFoxPro ? 8 : 0;
                break;
            case 'B':
                // In FoxPro, 'B' is an 8-byte double. Elsewhere it is a blob reference and counts
                // as a memo field below.
                if (isFoxPro)
                {
                    def.SetFieldType(TFieldType::ftFloat);
                    def.SetSize(length);
                    needed = 8;
                }
                else
                {
                    def.SetFieldType(TFieldType::ftBlob);
                    def.SetSize(10);
                }
                break;
            case 'Y':
                def.SetFieldType(TFieldType::ftBCD);
                def.SetSize(8);
                def.SetPrecision(4);
                needed = 8;
                break;
            case '0':
                def.SetFieldType(TFieldType::ftBytes);
                // The first such field in a FoxPro table becomes the null-flag field (see
                // AddFieldDef).
                def.SetSize(length);
                break;
            default:
                // A printable type byte is shown quoted; any other byte is shown in hex.
                Refuse(where + " (" + name + ") имеет тип " +
                       (type >= 0x21 && type < 0x7F ? "'" + std::string(1, static_cast<char>(type)) + "'"
                                                    : HexByte(type)) +
                       ", которому не соответствует вид поля");
            }
            if (def.DataLength() < needed)
                Refuse(where + " (" + name + ") длиной " + std::to_string(def.DataLength()) +
                       " байт, а его типу нужно " + std::to_string(needed));
            // For a record size of 11, a field at offset 1 with length 11 would end at byte 12 and
            // is refused.
            if (offset + def.DataLength() > FRecordSize)
                Refuse(where + " (" + name + ") кончается на байте " + std::to_string(offset + def.DataLength()) +
                       " записи длиной " + std::to_string(FRecordSize) + " байт");
            // Offsets add up the stored lengths. Bytes left over at the end of the record are
            // allowed.
            offset += def.DataLength();
            AddFieldDef(std::move(def));

            pos += descriptorSize;
            // Stops after maxCount descriptors, or at a CR or LF terminator. A terminator past the
            // bytes read does not stop the loop; the next pass refuses instead.
            if (FFieldDefs.size() >= maxCount ||
                (pos < aHeader.size() && IsDescriptorTerminator(aHeader[pos])))
                break;
        }
    }
    // Uses the field-count text, not SInvalidDbfFile.
    if (FFieldDefs.size() > MaxFieldCount)
        throw EDbfError(FormatInvalidFieldCount(static_cast<int>(FFieldDefs.size())));
    // With a 33-byte header, maxCount is 0, so one descriptor is read, pos becomes 64 and the
    // table is refused.
    if (pos > static_cast<std::size_t>(FHeaderSize))
        Refuse("описания полей кончаются на байте " + std::to_string(pos) + ", за размером заголовка " +
               std::to_string(FHeaderSize));

    // FoxPro: every field that may hold null owns the next bit of the null-flag field.
    if (isFoxPro && FNullFlagsField >= 0)
    {
        // Fields with flag bit 0x02 get the next bit in descriptor order until the flag field's
        // bits run out. Later fields keep -1.
        const int bits = FFieldDefs[static_cast<std::size_t>(FNullFlagsField)].DataLength() * 8;
        int next = 0;
        for (TDbfFieldDef& def : FFieldDefs)
            if (!def.IsNullFlags() && (def.Flags() & 0x02) && next < bits)
                def.SetNullPosition(next++);
    }
    // dBASE blobs ('B' outside FoxPro) need the memo file just as 'M' and 'G' do.
    FHasMemo = std::any_of(FFieldDefs.begin(), FFieldDefs.end(),
                           [isFoxPro](const TDbfFieldDef& aDef)
                           {
                               return aDef.NativeFieldType() == 'M' || aDef.NativeFieldType() == 'G' ||
                                      (aDef.NativeFieldType() == 'B' && !isFoxPro);
                           });
}

void TDbfFile::AddFieldDef(TDbfFieldDef aDef)
{
    // Only the first '0' field of a FoxPro table is taken as the null-flag field.
    if (aDef.IsNullFlags() && FDbfVersion == TXBaseVersion::xFoxPro && FNullFlagsField < 0)
        FNullFlagsField = static_cast<int>(FFieldDefs.size());
    FFieldDefs.push_back(std::move(aDef));
}

void TDbfFile::OpenCompanionFiles()
{
    if (FHasMemo)
    {
        // The import never reads memo contents; the file is only held open with the table.
        const std::string memo =
            dbfdetail::FindCompanionFile(FFileName, FDbfVersion == TXBaseVersion::xFoxPro ? ".fpt" : ".dbt");
        if (!memo.empty())
            FMemoStream = std::make_unique<TFileStream>(memo, TFileAccess::faRead);
    }
    // Searched even when the index flag is clear, because CorrectHeader clears the flag when no
    // index file exists.
    FIndexFileName = dbfdetail::FindCompanionFile(FFileName, ".mdx");
    // Opened only when the header flags an index and the file exists.
    if (FIndexFlag != 0 && !FIndexFileName.empty())
    {
        FIndexStream = std::make_unique<TFileStream>(FIndexFileName, TFileAccess::faRead);
        // A production index starts with a 512-byte header block and one 32-byte tag header.
        if (FIndexStream->Size() < 544)
            throw EDbfError(SInvalidMdxFile, "the index file \"" + FIndexFileName + "\" has " +
                                                 std::to_string(FIndexStream->Size()) +
                                                 " bytes, less than its 544-byte header");
    }
}

void TDbfFile::CorrectHeader()
{
    const bool isFoxPro = FDbfVersion == TXBaseVersion::xFoxPro;
    try
    {
        const std::int64_t count = RecordCount();
        // The count is capped to the 32-bit header field.
        const auto stored = static_cast<std::uint32_t>(std::min<std::int64_t>(count, 0xFFFFFFFF));
        if (stored != FStoredRecordCount)
        {
            // Written little-endian at offset 4, where ReadHeader read it.
            const std::uint8_t bytes[4] = {
                static_cast<std::uint8_t>(stored), static_cast<std::uint8_t>(stored >> 8),
                static_cast<std::uint8_t>(stored >> 16), static_cast<std::uint8_t>(stored >> 24)};
            FStream->Seek(4);
            FStream->WriteBuffer(bytes, sizeof bytes);
            FStoredRecordCount = stored;
        }
        if (!isFoxPro)
        {
            // Outside FoxPro, the top bit of the version byte is kept set exactly when the table
            // has memo fields, so 0x03 with a memo field becomes 0x83.
            const auto version =
                static_cast<std::uint8_t>(FHasMemo ? FVersionByte | 0x80 : FVersionByte & 0x7F);
            if (version != FVersionByte)
            {
                FStream->Seek(0);
                FStream->WriteBuffer(&version, 1);
                FVersionByte = version;
            }
            if (FIndexFlag != 0 && FIndexFileName.empty())
            {
                const std::uint8_t cleared = 0;
                FStream->Seek(28);
                FStream->WriteBuffer(&cleared, 1);
                FIndexFlag = 0;
            }
        }
    }
    catch (const EError&)
    {
        // A header that cannot be repaired is still read: the corrections only serve other programs.
    }
}

void TDbfFile::SetUseCodePage(std::uint32_t aCodePage)
{
    FUseCodePage = aCodePage;
    FTranslationMode = FGlobals.TranslationModeFor(aCodePage);
    // FDecoder keeps the address of the decoder that FGlobals returns for this code page.
    FDecoder = &FGlobals.DecoderFor(aCodePage);
}

std::int64_t TDbfFile::RecordCount()
{
    if (!FStream)
        return 0;
    const std::int64_t size = FStream->Size();
    // The count is recomputed only when the file size changes, for example when another program
    // appends rows.
    if (size == FCountedSize)
        return FCountedRecords;
    // Trailing partial bytes are ignored: a header of 65, records of 11 and a 98-byte file give
    // (98 - 65) / 11 = 3.
    std::int64_t count = size > FHeaderSize ? (size - FHeaderSize) / FRecordSize : 0;
    // With one-byte records (no fields) the end-of-file byte would pass for a record.
    if (count > 0)
    {
        std::uint8_t first = 0;
        // Only the first byte of the last counted record is checked. A 0x1A there drops that
        // record whatever the record size.
        FStream->Seek(FHeaderSize + (count - 1) * FRecordSize);
        if (FStream->Read(&first, 1) == 1 && first == 0x1A)
            --count;
    }
    FCountedSize = size;
    FCountedRecords = count;
    return count;
}

bool TDbfFile::ReadRecord(std::int64_t aRecNo, std::uint8_t* aBuffer)
{
    if (!FStream || aRecNo < 1)
        return false;
    const auto recordSize = static_cast<std::size_t>(FRecordSize);
    const std::int64_t pos = FHeaderSize + (aRecNo - 1) * FRecordSize;
    // The block is refilled only when the record does not lie wholly inside the current window.
    if (pos < FBufferStart || pos + FRecordSize > FBufferStart + static_cast<std::int64_t>(FBufferLength))
    {
        // Rows are read ahead in blocks: the import walks them in order.
        if (FBuffer.size() < std::max(ReadAheadSize, recordSize))
            FBuffer.resize(std::max(ReadAheadSize, recordSize));
        FStream->Seek(pos);
        FBufferStart = pos;
        // A short read at the end of the file, such as a truncated last record, gives false.
        FBufferLength = FStream->Read(FBuffer.data(), FBuffer.size());
        if (FBufferLength < recordSize)
            return false;
    }
    // aBuffer must hold FRecordSize bytes.
    std::memcpy(aBuffer, FBuffer.data() + (pos - FBufferStart), recordSize);
    return true;
}

} // namespace orbis
