#pragma once

#include "base/Error.h"
#include "dbf/FieldType.h"
#include "hostapi/OrbisApi.h"
#include "platform/ComPtr.h"
#include "platform/WideString.h"
#include "shape/BufferedReadStream.h"
#include "shape/Encoding.h"
#include "shape/RecordDecoder.h"
#include "transform/CoordSpace.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbis
{

class TDbf;
class TVariant;
struct TDbfValue;

/// A notification bound to an object; the import passes a null sender.
using TNotifyEvent = std::function<void(void* aSender)>;
/// A message sink bound to an object: takes one line of text (UTF-8).
using TGetStrProc = std::function<void(const std::string& aText)>;

/// A shapefile the reader refuses ("Неизвестный код файла").
class EShapeFileError : public EError
{
public:
    using EError::EError;
};

/// One imported table field: its definition's index in the table and its host field name.
struct TImportFieldInfo
{
    std::int32_t FieldDefIndex = 0;
    std::string FieldName;
    TBStr WideFieldName; ///< FieldName as the host takes it, converted once per import
};

using TImportFieldInfoArray = std::vector<TImportFieldInfo>;

/// One shapefile opened for import: the main file (.shp) read through a buffer, the record count
/// from its index (.shx) and its attribute table (.dbf). The companion files are found regardless
/// of the case of their names. Construction refuses a file it cannot use with an exception (the
/// platform's file-open error, "Неизвестный код файла", a stream read error, or the table
/// reader's error) and closes whatever it had opened.
///
/// Import turns each point, polyline, polygon and multipoint record into a host map object with
/// the values of the table row at the same position. A record that fails (bad coordinates, counts
/// that do not fit the record, a host refusal) is logged through WriteMessage, its object is
/// deleted and the run goes on; damaged file structure (a record header past the real end of the
/// file, a negative record length) ends the loop with one log line, and the changes made so far
/// are committed. Memory does not grow with the number of records.
class TShapeFile
{
public:
    TShapeFile(const std::string& aFileName, TEncoding anEncoding);
    ~TShapeFile();
    TShapeFile(const TShapeFile&) = delete;
    TShapeFile& operator=(const TShapeFile&) = delete;

    /// The host map database; must be set before Import.
    void Init(TComPtr<IOrbisDb> anOrbisDb);

    TEncoding Encoding() const { return FEncoding; }
    /// Also sets the code page handed to the table reader at the next import (1251, 866, 65001).
    void SetEncoding(TEncoding aValue);
    std::uint32_t CodePage() const { return FCodePage; }
    /// Any code page of CodePageChoices(): 1251, 866 and 65001 act as SetEncoding does; any other
    /// one is decoded straight from the table's bytes to Unicode, without the detour through the
    /// ANSI code page that would turn letters it lacks into '?'. Takes effect at the next import.
    void SetCodePage(std::uint32_t aCodePage);

    /// Whether records with Z or M (types 11, 13, 15, 18, 21, 23, 25, 28) import their X and Y
    /// like their 2D types, their Z and M dropped. Off by default: they are skipped with a log
    /// line each. MultiPatch (31) is skipped either way.
    bool ImportZM() const { return FImportZM; }
    void SetImportZM(bool aValue) { FImportZM = aValue; }
    /// Whether the last .shx entry did not lead to a record of the main file, so that the record
    /// count came from walking the main file's record headers.
    bool IndexDamaged() const { return FIndexDamaged; }

    /// Runs the import into the style aStyleID (see the class comment). aNotify, when set, is
    /// called after each record of a supported type with ProcessedCount already counting it.
    /// Raises on errors outside a single record: an unknown style, a failure while preparing the
    /// attribute table, a refused AddObject or DeleteObject, a failed commit ("Ошибка обновления
    /// данных: %s"), or an error raised by aNotify or WriteMessage.
    void Import(const TNotifyEvent& aNotify, const std::string& aStyleID, const TCoordSpace& aCoordSpace);

    // The summary read by the constructor.
    std::int32_t FileCode() const { return FFileCode; }
    /// The header's file length in 16-bit words, as stored (files of 2 to 4 GB read negative).
    std::int32_t FileLength() const { return FFileLength; }
    std::int32_t Version() const { return FVersion; }
    std::int32_t ShapeType() const { return FShapeType; }
    /// The number the last record carries, from the last index entry; 0 when the index has no
    /// entries.
    std::int32_t FeatureCount() const { return FFeatureCount; }
    /// The header's bounds, ordered and grown by 1 on every side.
    const TDRect& Bounds() const { return FBounds; }
    std::int32_t FieldCount() const { return FFieldCount; }
    const std::string& FileName() const { return FFileName; }
    /// The open main file; its Size is the file size shown to the user.
    const TBufferedReadStream& Stream() const { return *FStream; }

    bool Escape() const { return FEscape; }
    /// A stop request: the import stops before the next record.
    void SetEscape(bool aValue) { FEscape = aValue; }
    void SetWriteMessage(TGetStrProc aWriteMessage) { FWriteMessage = std::move(aWriteMessage); }

    std::int32_t ImportedCount() const { return FImportedCount; }
    std::int32_t ProcessedCount() const { return FProcessedCount; }

    /// Raises EError when a coordinate is infinite, not a number or larger than 1e20 in
    /// magnitude, with aContext in the message.
    static void CheckCoord(const TDPoint& aPoint, std::string_view aContext);
    /// "x: %s, y: %s" with both coordinates in fixed notation with 18 decimals (scientific
    /// notation beyond 18 integer digits), in the user's decimal separator.
    static std::string PointToText(const TDPoint& aPoint);
    /// The host field type code of a table field kind; 0 for a kind that is not imported.
    static std::int32_t OrbisFieldType(TFieldType aKind);
    /// The host field name of a table field: ID (in any case) becomes ID_.
    static std::string ImportFieldName(const std::string& aName);

private:
    [[noreturn, gnu::noinline, gnu::cold]] static void RaiseBadCoord(const TDPoint& aPoint,
                                                                    std::string_view aContext);
    struct TRecordBounds;

    void ReadFeatureCount();
    bool IsRecordHeaderAt(std::int64_t anOffset);
    std::int32_t CountRecordsByWalking();
    void OpenTable();
    void ReadFieldCount();
    void WriteLine(const std::string& aText);
    void CommitChanges();

    TComPtr<IOrbisSemTable> PrepareSemTable(const std::string& aLayerId, TImportFieldInfoArray& aFieldMap);
    std::string UniqueTableName(const std::string& aBaseName);
    std::string NumberedTableName(const std::string& aBaseName);
    TComPtr<IOrbisSemTable> FindOrCreateSemTable(const std::string& aLayerId, const std::string& aName);
    static TComPtr<IOrbisDbField> FindDbField(IOrbisDbFields* aFields, const std::string& aName);

    /// Moves to row aRow (from 1) of the table; false when the table has no such row.
    bool SeekRow(std::int64_t aRow);
    void WriteValues(IOrbisMapObject* anObject, IOrbisSemTable* aTable,
                     const TImportFieldInfoArray& aFieldMap, bool aRowExists);
    TVariant FieldValue(TFieldType aKind, const TDbfValue& aValue) const;
    std::string DecodeText(const std::string& aText) const;

    /// Writes the decoded record to the host: one shape of the style, one contour part a record
    /// part, every vertex checked and mapped; a polygon's parts are closed.
    void WriteGeometry(IOrbisMapObject* anObject, const std::string& aStyleID, const TCoordSpace& aSpace,
                       bool aPolygon);
    TComPtr<IOrbisContour> CreateContour(IOrbisMapObject* anObject, const std::string& aStyleID);
    void AddVertex(IOrbisContourPart* aPart, const TDPoint& aPoint, const TCoordSpace& aSpace);

    TComPtr<IOrbisDb> FOrbisDb;
    TComPtr<IOrbisMapObjects> FMapObjects;
    std::uint32_t FCodePage = 1251;
    TEncoding FEncoding = TEncoding::enWindows1251;
    std::int32_t FFileCode = 0;
    std::int32_t FFileLength = 0;
    std::int32_t FVersion = 0;
    std::int32_t FShapeType = 0;
    std::int32_t FFeatureCount = 0;
    TDRect FBounds;
    std::unique_ptr<TBufferedReadStream> FStream;
    bool FEscape = false;
    std::unique_ptr<TDbf> FTable;
    std::int32_t FFieldCount = 0;
    std::string FFileName;
    TGetStrProc FWriteMessage;
    std::int32_t FImportedCount = 0;
    std::int32_t FProcessedCount = 0;

    // State of the record being imported.
    std::vector<std::uint8_t> FRecordBytes; ///< the current record's content after its type
    TShapeRecordDecoder FDecoder;
    bool FTableTooShortLogged = false;
    bool FImportZM = false;
    bool FIndexDamaged = false;
    bool FDirectDecoding = false; ///< FCodePage is none of the original three
};

/// The 2D type whose X and Y a Z or M type carries (11 and 21 give 1, 13 and 23 give 3, 15 and 25
/// give 5, 18 and 28 give 8); the type itself for the 2D types; 0 for any other type.
std::int32_t PlainShapeType(std::int32_t aShapeType);
/// Whether the type carries Z or M values (11, 13, 15, 18, 21, 23, 25, 28, 31).
bool HasZOrM(std::int32_t aShapeType);
/// The format's name of a shape type ("PolygonZ", "MultiPatch"); the number for an unknown one.
std::string ShapeTypeFormatName(std::int32_t aShapeType);

} // namespace orbis
