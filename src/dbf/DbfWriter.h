#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbis
{

class TFileStream;

/// One field of a table to write. Length may exceed 255 only for character fields of FoxPro
/// tables, where the high byte goes into the decimal count as FoxPro stores it.
struct TDbfWriterField
{
    std::string Name;
    char Type = 'C';
    int Length = 10;
    int Decimals = 0;
    std::uint8_t Flags = 0;
};

/// Header settings of a table to write. The sizes and the stored record count default to the
/// correct ones; tests set them to build damaged files.
struct TDbfWriterOptions
{
    std::uint8_t Version = 0x03;
    std::uint8_t LangId = 0;
    std::uint8_t IndexFlag = 0;
    std::uint8_t Terminator = 0x0D;
    bool EofMarker = true;
    std::optional<std::uint16_t> HeaderSize = std::nullopt;
    std::optional<std::uint16_t> RecordSize = std::nullopt;
    std::optional<std::uint32_t> StoredRecordCount = std::nullopt;
};

/// A small dBASE table writer for tests, benchmarks, samples and the shapefile writer: header,
/// descriptors (32-byte, or the 48-byte ones of dBASE 7 when the version byte says so) and rows of
/// raw field texts. Rows are streamed to the file, so tables of any length take little memory.
/// Values longer than their field are cut; a field name longer than the descriptor holds is cut.
/// File errors raise EFileOpenError / EError.
class TDbfWriter
{
public:
    TDbfWriter(const std::string& aFileName, std::vector<TDbfWriterField> aFields,
               TDbfWriterOptions anOptions = {});
    /// Closes the table if Close was not called; errors are swallowed there, so call Close.
    ~TDbfWriter();
    TDbfWriter(const TDbfWriter&) = delete;
    TDbfWriter& operator=(const TDbfWriter&) = delete;

    /// One row: a raw value per field, as the bytes stored in the field. Numbers (N, F) are
    /// right-aligned, every other text left-aligned and padded with spaces; binary types (I, O, B
    /// in FoxPro, T in FoxPro, @, Y, 0, +) are padded with zero bytes. Missing values are blank.
    void AddRow(const std::vector<std::string>& aValues, bool aDeleted = false);
    /// One record as raw bytes, deletion flag included; cut or padded with spaces to the record size.
    void AddRawRecord(std::string_view aRecord);
    /// Writes the record count and the end-of-file byte and closes the file.
    void Close();

    int HeaderSize() const { return FHeaderSize; }
    int RecordSize() const { return FRecordSize; }
    std::int64_t RowCount() const { return FRowCount; }

    static std::string Int32LE(std::int32_t aValue);
    static std::string Int64LE(std::int64_t aValue);
    static std::string DoubleLE(double aValue);

private:
    void Flush();

    std::unique_ptr<TFileStream> FStream;
    std::vector<TDbfWriterField> FFields;
    TDbfWriterOptions FOptions;
    bool FFoxPro = false;
    int FHeaderSize = 0;
    int FRecordSize = 0;
    std::int64_t FRowCount = 0;
    std::string FPending;
};

} // namespace orbis
