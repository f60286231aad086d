#pragma once

#include "dbf/DbfFieldDef.h"
#include "dbf/DbfTranslation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbis
{

class TDbfGlobals;
class TDbfTextDecoder;
class TFileStream;

/// Dialect of a table, from its version byte.
enum class TXBaseVersion : int
{
    xUnknown,
    xClipper,
    xBaseIII,
    xBaseIV,
    xBaseV,
    xFoxPro,
    xBaseVII,
};

/// "xBaseIII" and so on.
const char* XBaseVersionName(TXBaseVersion aVersion);
/// The table level of a dialect (xBaseIII 3, xFoxPro 25, ...).
int XBaseVersionLevel(TXBaseVersion aVersion);
/// The dialect of a version byte; xUnknown for one the reader refuses.
TXBaseVersion XBaseVersionOf(std::uint8_t aVersionByte, std::uint8_t aLangId);

/// The table file: header, dialect, field descriptors, code pages and record access. Open refuses
/// a damaged file with EDbfError ("Invalid DBF file." and the like) before anything is allocated
/// from its sizes; a field never reaches outside its record. A file that may not be written is
/// read all the same, without the header corrections.
class TDbfFile
{
public:
    TDbfFile(std::string aFileName, const TDbfGlobals& aGlobals);
    ~TDbfFile();
    TDbfFile(const TDbfFile&) = delete;
    TDbfFile& operator=(const TDbfFile&) = delete;

    /// Opening, in the order the format asks for: file, header and dialect, code pages,
    /// descriptors, record count, memo and index files, then the header corrections. With
    /// aReadOnly the file is never opened for writing and nothing is corrected.
    void Open(bool aReadOnly = false);
    void Close();
    bool Active() const { return FStream != nullptr; }

    const std::string& FileName() const { return FFileName; }
    TXBaseVersion DbfVersion() const { return FDbfVersion; }
    std::uint8_t VersionByte() const { return FVersionByte; }
    int HeaderSize() const { return FHeaderSize; }
    int RecordSize() const { return FRecordSize; }
    /// Whether the file was opened for reading only (no header corrections were made).
    bool ReadOnly() const { return FReadOnly; }
    const TDbfFieldDefs& FieldDefs() const { return FFieldDefs; }
    /// The FoxPro null-flag field, or null.
    const TDbfFieldDef* NullFlagsField() const
    {
        return FNullFlagsField < 0 ? nullptr : &FFieldDefs[static_cast<std::size_t>(FNullFlagsField)];
    }

    /// Header byte 29 as stored.
    std::uint8_t HeaderLangId() const { return FHeaderLangId; }
    /// The language driver ID in use: the stored one, or the default one when the stored one is 0.
    std::uint8_t FileLangId() const { return FFileLangId; }
    /// Code page of the stored language driver; 0 when it has none.
    std::uint32_t FileCodePage() const { return FFileCodePage; }
    /// The working code page from which character data is converted.
    std::uint32_t UseCodePage() const { return FUseCodePage; }
    /// Sets the working code page; the translation mode follows it, so a client's choice of code
    /// page governs every later conversion.
    void SetUseCodePage(std::uint32_t aCodePage);
    TTranslationMode TranslationMode() const { return FTranslationMode; }
    const TDbfTextDecoder& Decoder() const { return *FDecoder; }

    /// Number of whole records the file holds now: (size - header size) div record size, an
    /// end-of-file byte not counted. Taken from the current file size, since other programs may
    /// write the table while it is open.
    std::int64_t RecordCount();
    /// The record count as last taken from the file size (RecordCount takes it anew).
    std::int64_t KnownRecordCount() const { return FCountedRecords; }
    /// Reads record aRecNo (from 1) into aBuffer (RecordSize bytes). False when the file holds no
    /// such whole record.
    bool ReadRecord(std::int64_t aRecNo, std::uint8_t* aBuffer);

private:
    void ReadHeader();
    void ReadFieldDefs(const std::vector<std::uint8_t>& aHeader);
    void AddFieldDef(TDbfFieldDef aDef);
    void OpenCompanionFiles();
    void CorrectHeader();

    std::string FFileName;
    const TDbfGlobals& FGlobals;
    std::unique_ptr<TFileStream> FStream;
    std::unique_ptr<TFileStream> FMemoStream;
    std::unique_ptr<TFileStream> FIndexStream;
    bool FReadOnly = false;
    std::uint8_t FVersionByte = 0;
    std::uint32_t FStoredRecordCount = 0;
    std::uint8_t FIndexFlag = 0;
    TXBaseVersion FDbfVersion = TXBaseVersion::xUnknown;
    int FHeaderSize = 0;
    int FRecordSize = 0;
    std::uint8_t FHeaderLangId = 0;
    std::uint8_t FFileLangId = 0;
    std::uint32_t FFileCodePage = 0;
    std::uint32_t FUseCodePage = 0;
    TTranslationMode FTranslationMode = TTranslationMode::tmNoneAvailable;
    const TDbfTextDecoder* FDecoder = nullptr;
    TDbfFieldDefs FFieldDefs;
    int FNullFlagsField = -1;
    bool FHasMemo = false;
    std::string FIndexFileName;

    std::int64_t FCountedSize = -1;
    std::int64_t FCountedRecords = 0;
    std::vector<std::uint8_t> FBuffer;
    std::int64_t FBufferStart = 0;
    std::size_t FBufferLength = 0;
};

} // namespace orbis
