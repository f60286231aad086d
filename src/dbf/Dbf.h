#pragma once

#include "dbf/DbfFile.h"
#include "dbf/DbfValue.h"
#include "dbf/FieldType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbis
{

class TDbfGlobals;

/// A field as the table publishes it: unique name (UTF-8), kind, size for ftString, ftBCD and
/// ftBytes (0 for the rest), precision for ftFloat (0 for the rest).
struct TFieldDef
{
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;
    int Precision = 0;
    bool ReadOnly = false;
    /// Index of the descriptor in TDbfFile::FieldDefs.
    int FieldNo = 0;
};

/// A dBASE table opened for reading: field definitions, a cursor over the rows that skips deleted
/// ones, positional access to every physical row, and the current row's values. Open refuses a
/// damaged file with EDbfError and a missing one with EPagedFile; a header or record size of 0 is
/// a silent EDbfAbort. Values that cannot be read are null, never an error.
///
/// Rows are numbered from 1 (the first physical record is row 1), as shapefile records are.
class TDbf
{
public:
    TDbf();
    explicit TDbf(const TDbfGlobals& aGlobals);
    ~TDbf();
    TDbf(const TDbf&) = delete;
    TDbf& operator=(const TDbf&) = delete;

    /// The directory of the table; the file is FilePath joined with TableName.
    const std::string& FilePath() const { return FFilePath; }
    void SetFilePath(const std::string& aPath) { FFilePath = aPath; }
    const std::string& TableName() const { return FTableName; }
    void SetTableName(const std::string& aName) { FTableName = aName; }
    std::string FileName() const;

    /// Deleted rows are skipped by First/Next unless this is set.
    bool ShowDeleted() const { return FShowDeleted; }
    void SetShowDeleted(bool aShow) { FShowDeleted = aShow; }
    /// Open the file for reading only and leave its header as it is (for inspection).
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool aReadOnly) { FReadOnly = aReadOnly; }

    void Open();
    void Close();
    bool Active() const { return FFile != nullptr; }

    /// The open table file (header, descriptors, working code page). Only while open.
    TDbfFile& DbfFile() { return *FFile; }
    const TDbfFile& DbfFile() const { return *FFile; }
    /// Sets the working code page of the open table (TDbfFile::SetUseCodePage).
    void SetUseCodePage(std::uint32_t aCodePage) { FFile->SetUseCodePage(aCodePage); }
    TTranslationMode TranslationMode() const { return FFile->TranslationMode(); }
    TXBaseVersion DbfVersion() const { return FFile->DbfVersion(); }
    /// 3, 4, 5, 7 or 25 (FoxPro).
    int TableLevel() const { return XBaseVersionLevel(FFile->DbfVersion()); }

    const std::vector<TFieldDef>& FieldDefs() const { return FFieldDefs; }
    int FieldCount() const { return static_cast<int>(FFieldDefs.size()); }
    /// Index of the published field with that name (ignoring ASCII case), or -1.
    int FieldIndex(std::string_view aName) const;

    /// Makes the first non-deleted row current; with none, there is no current row and Eof is set.
    void First();
    /// Makes the next non-deleted row current; at the end the last row stays current and Eof is set.
    void Next();
    bool Eof() const { return FEof; }

    /// Number of physical rows, deleted ones included, taken from the current file size.
    std::int64_t RecordCount();
    /// Makes physical row aRecNo (from 1) current whether or not it is deleted. Outside 1 to
    /// RecordCount there is no current row afterwards and the answer is false.
    bool GoToRecord(std::int64_t aRecNo);
    /// Physical number of the current row; 0 when there is none.
    std::int64_t RecNo() const { return FRecNo; }
    bool HasCurrentRow() const { return FRecNo > 0; }
    /// Whether the current row is marked deleted ("*").
    bool IsDeleted() const;

    /// The current row's value of published field aField (0-based). Without a current row, null.
    TDbfValue ReadValue(int aField) const;
    bool IsNull(int aField) const { return ReadValue(aField).IsNull(); }
    /// The raw bytes of the field in the current row (empty without a current row).
    std::string_view FieldBytes(int aField) const;

    // Typed readers: a null reads as 0, 0.0, false, the empty text and date-time 0.
    std::string GetAsString(int aField) const;
    /// Low 32 bits of a 64-bit value, as the platform's integer accessor gives them.
    std::int32_t GetAsInteger(int aField) const;
    std::int64_t GetAsLargeInt(int aField) const;
    bool GetAsBoolean(int aField) const;
    double GetAsFloat(int aField) const;
    double GetAsCurrency(int aField) const;
    double GetAsDateTime(int aField) const;

private:
    const TDbfFieldDef& FileDef(int aField) const;
    bool LoadRecord(std::int64_t aRecNo);
    bool RowVisible() const;

    const TDbfGlobals& FGlobals;
    std::string FFilePath;
    std::string FTableName;
    bool FShowDeleted = false;
    bool FReadOnly = false;
    std::unique_ptr<TDbfFile> FFile;
    std::vector<TFieldDef> FFieldDefs;
    std::vector<std::uint8_t> FRecord;
    std::int64_t FRecNo = 0;
    bool FEof = true;
};

} // namespace orbis
