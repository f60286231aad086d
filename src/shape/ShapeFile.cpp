/*
 * Reads a shapefile's header, index, records and attribute table, and imports them as map objects
 * into a host database. The constructor reads the main header, takes the record count from the
 * .shx (or from walking the main file when the index does not match), and opens the .dbf only for
 * its field count. Init must supply the database before Import. Import prepares the attribute
 * table and walks the records from byte 100, decoding each with FDecoder. It writes the vertices
 * through CheckCoord and the coordinate space, copies row n of the table into record n's object,
 * and commits in batches. Texts pass through DecodeText according to the encoding or code page set
 * last.
 */
#include "shape/ShapeFile.h"

#include "base/ByteOrder.h"
#include "base/InternalError.h"
#include "base/MessageFormat.h"
#include "base/NumberFormat.h"
#include "dbf/Dbf.h"
#include "platform/CodePages.h"
#include "platform/FileStream.h"
#include "platform/OleCheck.h"
#include "platform/Variant.h"
#include "platform/WideString.h"
#include "shape/CodePageNames.h"
#include "shape/CompanionFiles.h"
#include "shape/Messages.h"
#include "shape/TextCompare.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace orbis
{

namespace
{

// The big-endian code at the start of a main file; the constructor refuses any other value.
constexpr std::int32_t ShpFileCode = 9994;
constexpr std::int64_t ShpHeaderSize = 100;
// Each index entry is a record offset and a length, 4 bytes each, both counted in 16-bit words.
constexpr std::int64_t ShxEntrySize = 8;
// Changes are committed each time the imported count reaches a multiple of this.
constexpr std::int32_t CommitBatch = 500;
// After a commit that lands on a multiple of this count, the map object collection is fetched
// again from the database.
constexpr std::int32_t MapObjectsRefresh = 5000;
/// A record buffer larger than this is given back once its record is written.
constexpr std::size_t LargeRecordBytes = 1 << 20;
// CheckCoord refuses any coordinate whose absolute value exceeds this, both before and after
// transformation.
constexpr double MaxCoordinate = 1e20;

// Z and M types reach this test only after Import has replaced them with their plain types.
bool IsSupportedShapeType(std::int32_t aType)
{
    return aType == 1 || aType == 3 || aType == 5 || aType == 8;
}

// The smallest record: its header and the shape type.
constexpr std::int32_t MinContentWords = 2;

std::string Str(std::int64_t aValue)
{
    return std::to_string(aValue);
}

// Index offsets are stored big-endian, unlike the shape types and coordinates.
std::uint32_t ReadUInt32BE(TFileStream& aStream)
{
    std::uint8_t bytes[4];
    aStream.ReadBuffer(bytes, sizeof bytes);
    return LoadUInt32BE(bytes);
}

/// The bit-pattern tests of the format's readers: exponent all ones, fraction zero or not.
bool IsInfinite(double aValue)
{
    const auto bits = std::bit_cast<std::uint64_t>(aValue);
    return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (bits & 0x000FFFFFFFFFFFFFull) == 0;
}

bool IsNotANumber(double aValue)
{
    const auto bits = std::bit_cast<std::uint64_t>(aValue);
    return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (bits & 0x000FFFFFFFFFFFFFull) != 0;
}

std::string CoordinateText(double aValue)
{
    // More than 18 digits before the separator do not fit the fixed form's precision.
    if (std::fabs(aValue) >= 1e18)
        return FormatGeneral(aValue);
    return FormatFixed(aValue, 18);
}

/// The first aCount UTF-16 units of a text, without splitting a surrogate pair.
std::string FirstCharacters(const std::string& aText, std::size_t aCount)
{
    // Lengths are counted in UTF-16 units to match the limit NumberedTableName applies.
    std::u16string text = Utf8ToUtf16(aText);
    if (text.size() <= aCount)
        return aText;
    std::size_t cut = aCount;
    // With aCount 32 and a high surrogate at unit 31, the cut moves to 31 so that its low
    // surrogate is not left alone.
    if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF)
        --cut;
    text.resize(cut);
    return Utf16ToUtf8(text);
}

} // namespace

TShapeFile::TShapeFile(const std::string& aFileName, TEncoding anEncoding)
{
    SetEncoding(anEncoding);
    FStream = std::make_unique<TBufferedReadStream>(aFileName);
    // The file code is checked before anything else is read, so a file of another kind is refused
    // at its first four bytes.
    FFileCode = FStream->ReadInt32BE();
    if (FFileCode != ShpFileCode)
        throw EShapeFileError(SUnknownFileCode);
    // Bytes 4 to 23 are skipped. The file length in words is at byte 24, followed by the
    // little-endian version, the shape type and the four bounds.
    FStream->Seek(24);
    FFileLength = FStream->ReadInt32BE();
    FVersion = FStream->ReadInt32LE();
    FShapeType = FStream->ReadInt32LE();
    FBounds.XMin = FStream->ReadDoubleLE();
    FBounds.YMin = FStream->ReadDoubleLE();
    FBounds.XMax = FStream->ReadDoubleLE();
    FBounds.YMax = FStream->ReadDoubleLE();
    // FFileName must be set before ReadFeatureCount and OpenTable, which find the .shx and .dbf
    // beside it.
    FFileName = aFileName;
    ReadFeatureCount();
    OpenTable();
    // The table is opened only to take its field count and is closed again; PrepareSemTable
    // reopens it for the import.
    ReadFieldCount();
    // ReadFeatureCount moved the stream, so it is brought back to the first record, where Import
    // starts.
    FStream->Seek(ShpHeaderSize);

    // Written as a negated test, so a reversed box is put in order; a NaN bound also makes the
    // test true.
    if (!(FBounds.XMax >= FBounds.XMin))
        std::swap(FBounds.XMin, FBounds.XMax);
    if (!(FBounds.YMax >= FBounds.YMin))
        std::swap(FBounds.YMin, FBounds.YMax);
    // The box is widened by one unit on each side. A box from 0 to 10 becomes -1 to 11.
    FBounds.XMin -= 1.0;
    FBounds.YMin -= 1.0;
    FBounds.XMax += 1.0;
    FBounds.YMax += 1.0;
}

TShapeFile::~TShapeFile()
{
    // The main file is released before the table.
    FStream.reset();
    FTable.reset();
}

void TShapeFile::Init(TComPtr<IOrbisDb> anOrbisDb)
{
    FOrbisDb = std::move(anOrbisDb);
}

void TShapeFile::SetEncoding(TEncoding aValue)
{
    FEncoding = aValue;
    FCodePage = CodePageOfEncoding(aValue);
    // The named encodings are decoded by the table reader or passed through, so the direct path is
    // switched off.
    FDirectDecoding = false;
}

void TShapeFile::SetCodePage(std::uint32_t aCodePage)
{
    switch (aCodePage)
    {
    case 1251:
        SetEncoding(TEncoding::enWindows1251);
        return;
    case 866:
        SetEncoding(TEncoding::enMsDos866);
        return;
    case CpUtf8:
        SetEncoding(TEncoding::enUtf8);
        return;
    default:
        // Any other code page keeps its number for DecodeTableText and turns direct decoding on;
        // FEncoding is set to Windows-1251 alongside it.
        FEncoding = TEncoding::enWindows1251;
        FCodePage = aCodePage;
        FDirectDecoding = true;
    }
}

void TShapeFile::ReadFeatureCount()
{
    FFeatureCount = 0;
    std::uint32_t lastOffsetWords = 0;
    {
        // The index is read in its own scope, so it is closed before the main file is examined.
        TFileStream index(FindCompanionFile(FFileName, ".shx"), TFileAccess::faRead);
        const std::int64_t size = index.Size();
        // An index of fewer than 8 bytes cannot hold even one entry and fails the constructor.
        if (size < ShxEntrySize)
            throw EReadError("Stream read error");
        // An index of its header alone has no last entry; its last eight bytes would be the
        // header's M range.
        if (size <= ShpHeaderSize)
            return;
        index.Seek(size - ShxEntrySize);
        // The last entry's first four bytes give the last record's offset in words. For example,
        // 50 words is byte 100, the first record.
        lastOffsetWords = ReadUInt32BE(index);
    }
    // In 64 bits: offsets of files of 2 to 4 GB do not fit a signed 32-bit byte count.
    const std::int64_t lastOffset = 2 * static_cast<std::int64_t>(lastOffsetWords);
    // The index is trusted only if a plausible record header sits at the offset it gives.
    if (!IsRecordHeaderAt(lastOffset))
    {
        // The index lies (cut short, or written for another version of the main file); the main
        // file's own record headers still say how many records it holds.
        FIndexDamaged = true;
        FFeatureCount = CountRecordsByWalking();
        return;
    }
    FStream->Seek(lastOffset);
    // The number stored in the last record's header is taken as the record count.
    FFeatureCount = FStream->ReadInt32BE();
}

bool TShapeFile::IsRecordHeaderAt(std::int64_t anOffset)
{
    // A record cut short by the file's end is still a record: the loop reads what is there and
    // says where the file ends.
    const std::int64_t size = FStream->Size();
    // The 8 bytes are the record number and the content length, both big-endian.
    if (anOffset < ShpHeaderSize || anOffset + 8 > size)
        return false;
    FStream->Seek(anOffset);
    const std::int32_t number = FStream->ReadInt32BE();
    const std::int32_t contentWords = FStream->ReadInt32BE();
    // Record numbers of 0 or less are rejected, and so is content too short to hold the shape
    // type.
    if (number <= 0 || contentWords < MinContentWords)
        return false;
    // A header whose shape type lies past the end still counts as a record.
    if (anOffset + 12 > size)
        return true;
    const std::int32_t shapeType = FStream->ReadInt32LE();
    // The accepted types are null (0), every plain, Z or M type that PlainShapeType knows, and 31.
    return shapeType == 0 || PlainShapeType(shapeType) != 0 || shapeType == 31;
}

std::int32_t TShapeFile::CountRecordsByWalking()
{
    const std::int64_t size = FStream->Size();
    std::int32_t count = 0;
    std::int64_t offset = ShpHeaderSize;
    // The walk stops at the int32 maximum, so the count always fits FFeatureCount.
    while (offset + 8 <= size && count < std::numeric_limits<std::int32_t>::max())
    {
        FStream->Seek(offset + 4);
        const std::int32_t contentWords = FStream->ReadInt32BE();
        // Computed in 64 bits. A record at offset 100 with 10 content words gives the next record
        // at 128.
        const std::int64_t next = offset + 8 + 2 * static_cast<std::int64_t>(contentWords);
        // A length below the shape type or one that runs past the end ends the walk; only the
        // records before it are counted.
        if (contentWords < MinContentWords || next > size)
            break;
        ++count;
        offset = next;
    }
    return count;
}

void TShapeFile::OpenTable()
{
    const std::string tableFile = FindCompanionFile(FFileName, ".dbf");
    FTable = std::make_unique<TDbf>();
    // The table reader is given the folder and the file name separately.
    FTable->SetFilePath(ExtractFilePath(tableFile));
    FTable->SetTableName(ExtractFileName(tableFile));
}

void TShapeFile::ReadFieldCount()
{
    FTable->Open();
    FFieldCount = FTable->FieldCount();
    FTable->Close();
}

void TShapeFile::WriteLine(const std::string& aText)
{
    // Without a message handler, every notice of the import is dropped.
    if (FWriteMessage)
        FWriteMessage(aText);
}

// ---------------------------------------------------------------------------------------------
// Import run

void TShapeFile::Import(const TNotifyEvent& aNotify, const std::string& aStyleID,
                        const TCoordSpace& aCoordSpace)
{
    // Init must have given the database before any import.
    if (!FOrbisDb)
        throw EInternal("не задана база данных", "TShapeFile.Import");

    TComPtr<IOrbisStyle> style;
    OleCheck(FOrbisDb->GetStyle(TBStr(aStyleID).Get(), style.Out()));
    TComPtr<IOrbisLayer> layer;
    OleCheck(style->get_Layer(layer.Out()));
    TBStr layerIdText;
    OleCheck(layer->get_ID(layerIdText.Out()));
    const std::string layerId = layerIdText.ToUtf8();

    FImportedCount = 0;
    FProcessedCount = 0;
    FSkippedCount = 0;
    TImportFieldInfoArray fieldMap;
    // This also opens the table and moves it to its first row. The table stays open for SeekRow
    // and WriteValues throughout the loop.
    const TComPtr<IOrbisSemTable> semTable = PrepareSemTable(layerId, fieldMap);
    OleCheck(FOrbisDb->get_MapObjects(FMapObjects.Out()));

    // The header's length is unsigned in effect: files of 2 to 4 GB have lengths of 2^30 words
    // and more, which a signed 32-bit byte count would turn negative.
    const std::int64_t declaredEnd = 2 * static_cast<std::int64_t>(static_cast<std::uint32_t>(FFileLength));
    const std::int64_t realEnd = FStream->Size();
    const TBStr layerIdArgument(layerId);
    std::int64_t recordIndex = 0;
    // The notice about a table with too few rows is given at most once per import.
    FTableTooShortLogged = false;

    // The loop runs up to the length the header states, read as unsigned: 0x80000000 words is
    // 4294967296 bytes. FEscape ends it between records, and the objects made so far are still
    // committed after it.
    while (!FEscape && FStream->Position() < declaredEnd)
    {
        const std::int64_t recordStart = FStream->Position();
        // A file cut short, or a record that runs past its end: stop at the real end with one
        // line; the objects made so far are committed below.
        const auto stopAtEnd = [&]
        {
            WriteLine(declaredEnd > realEnd
                          ? FormatMessage(SFileTruncated, {Str(realEnd), Str(declaredEnd)})
                          : FormatMessage(SRecordPastEnd, {Str(recordStart), Str(realEnd)}));
        };
        // 12 bytes are the record header and the shape type, the least a record can be read from.
        if (recordStart + 12 > realEnd)
        {
            stopAtEnd();
            break;
        }
        const std::int32_t recordNumber = FStream->ReadInt32BE();
        const std::int32_t contentLength = FStream->ReadInt32BE();
        if (contentLength < 0)
        {
            // Nothing after such a header can be trusted to be a record.
            WriteLine(FormatMessage(SBadRecordLength, {Str(recordNumber), Str(contentLength)}));
            // The record is counted as skipped, and the loop stops before the final commit.
            ++FSkippedCount;
            break;
        }
        // For example, a record at 100 with 10 content words ends at 128.
        const std::int64_t recordEnd = recordStart + 8 + 2 * static_cast<std::int64_t>(contentLength);
        if (recordEnd > realEnd)
        {
            stopAtEnd();
            ++FSkippedCount;
            break;
        }
        // With FImportZM set, type 13 becomes 3. Type 31 becomes 0 and is still reported as
        // unknown. With FImportZM off, every Z or M type stays as stored and falls to the
        // unknown-type branch.
        const std::int32_t storedType = FStream->ReadInt32LE();
        // Z and M follow X and Y in every type that has them, so the 2D reading takes X and Y
        // and the seek to the record's end drops the rest.
        const std::int32_t shapeType = FImportZM && HasZOrM(storedType) ? PlainShapeType(storedType) : storedType;
        // Every record read is counted, supported or not, so record n always pairs with row n of
        // the table.
        ++recordIndex;

        if (IsSupportedShapeType(shapeType))
        {
            // Record n has row n of the table. A deleted row belongs to a deleted feature.
            const bool rowExists = SeekRow(recordIndex);
            // A row that does not exist is not treated as deleted; its object is imported without
            // values.
            if (rowExists && FTable->IsDeleted())
            {
                WriteLine(FormatMessage(SDeletedRow, {Str(recordNumber), Str(recordIndex)}));
                ++FSkippedCount;
            }
            else
            {
                // FProcessedCount counts attempted objects and numbers them in the read-error
                // message.
                ++FProcessedCount;
                TComPtr<IOrbisMapObject> object;
                // The object is created before its record is decoded, so a record that fails has
                // to delete it again.
                OleCheck(FMapObjects->AddObject(layerIdArgument.Get(), object.Out()));
                try
                {
                    // The record's bytes are decoded whole before the host hears of its geometry.
                    FRecordBytes.resize(
                        static_cast<std::size_t>(std::max<std::int64_t>(recordEnd - FStream->Position(), 0)));
                    // The buffer holds the bytes from just past the shape type to the record's
                    // end. A record of 10 words gets 16 bytes, and 20 bytes of content length are
                    // passed on for the messages.
                    if (!FRecordBytes.empty())
                        FStream->ReadBuffer(FRecordBytes.data(), FRecordBytes.size());
                    FDecoder.Decode(shapeType, FRecordBytes, 2 * static_cast<std::int64_t>(contentLength));
                    // Only type 5 gets the ring handling of WriteGeometry.
                    WriteGeometry(object.Get(), aStyleID, aCoordSpace, shapeType == 5);
                    WriteValues(object.Get(), semTable.Get(), fieldMap, rowExists);
                    ++FImportedCount;
                }
                catch (const EError& error)
                {
                    // An EError raised while decoding, checking or writing this record removes its
                    // object and lets the import go on with the next record.
                    WriteLine(FormatMessage(SObjectReadError, {Str(FProcessedCount), error.what()}));
                    TBStr objectId;
                    OleCheck(object->get_ID(objectId.Out()));
                    OleCheck(FMapObjects->DeleteObject(objectId.Get()));
                }
                // One huge record must not keep its buffer for the rest of the file.
                if (FRecordBytes.capacity() > LargeRecordBytes)
                    std::vector<std::uint8_t>().swap(FRecordBytes);
                // The notification is sent once per attempted object, whether it succeeded or
                // failed.
                if (aNotify)
                    aNotify(nullptr);
                if (FImportedCount % CommitBatch == 0)
                    CommitChanges();
            }
        }
        else
        {
            // The message gives the record number, the length in words less the type's 2, and the
            // type as stored.
            WriteLine(FormatMessage(SUnknownShapeType,
                                    {Str(recordNumber), Str(contentLength - 2), Str(storedType)}));
            ++FSkippedCount;
        }

        // Seeking to the record's end drops Z, M and any bytes the decoder did not read. After
        // skipped records, which read nothing past the type, it is what moves to the next record.
        FStream->Seek(recordEnd);
    }
    // This commits the objects made after the last full batch, including when the loop stopped
    // early.
    CommitChanges();
}

void TShapeFile::CommitChanges()
{
    try
    {
        OleCheck(FMapObjects->UpdateChanges());
    }
    catch (const EError& error)
    {
        // The host's failure is raised again with the update text wrapped around it.
        throw EError(FormatMessage(SUpdateError, {error.what()}));
    }
    // Fetching the collection again happens only after a successful commit.
    if (FImportedCount % MapObjectsRefresh == 0)
        OleCheck(FOrbisDb->get_MapObjects(FMapObjects.Out()));
}

// ---------------------------------------------------------------------------------------------
// Geometry

TComPtr<IOrbisContour> TShapeFile::CreateContour(IOrbisMapObject* anObject, const std::string& aStyleID)
{
    TComPtr<IOrbisShapes> shapes;
    OleCheck(anObject->get_Shapes(shapes.Out()));
    TComPtr<IOrbisShape> shape;
    // Each object gets one new shape in the given style, and all of its parts go into that shape's
    // contour.
    OleCheck(shapes->Insert(-1, TBStr(aStyleID).Get(), shape.Out()));
    TComPtr<IOrbisContour> contour;
    OleCheck(shape->get_Contour(contour.Out()));
    return contour;
}

void TShapeFile::AddVertex(IOrbisContourPart* aPart, const TDPoint& aPoint, const TCoordSpace& aSpace)
{
    // The source point is checked before the transformation and its result after it, so each
    // message tells at which stage the coordinate went bad.
    CheckCoord(aPoint, SCheckSourceCoord);
    const TDPoint mapped = TransformPoint(aSpace, aPoint);
    CheckCoord(mapped, SCheckTransformedCoord);
    OleCheck(aPart->InsertVertex(-1, mapped.X, mapped.Y, 0.0));
}

void TShapeFile::WriteGeometry(IOrbisMapObject* anObject, const std::string& aStyleID,
                               const TCoordSpace& aSpace, bool aPolygon)
{
    const TComPtr<IOrbisContour> contour = CreateContour(anObject, aStyleID);
    // A record whose decoding gave no parts produces an empty contour.
    for (std::size_t k = 0; k < FDecoder.PartCount(); ++k)
    {
        const TPartPoints points = FDecoder.Part(k);
        TComPtr<IOrbisContourPart> part;
        OleCheck(contour->Insert(-1, part.Out()));
        for (std::size_t j = 0; j < points.size(); ++j)
        {
            // A ring's last point is left to the host's closing only when it repeats the first
            // one; a ring stored open keeps all its points.
            const bool last = j + 1 == points.size();
            const TDPoint point = points[j];
            // A ring of 5 points whose last point repeats the first gives 4 vertices. A part of a
            // single point loses that point, leaving an empty closed part.
            if (aPolygon && last && (j == 0 || (point.X == points.front().X && point.Y == points.front().Y)))
                continue;
            AddVertex(part.Get(), point, aSpace);
        }
        // Every polygon part is closed by the host, whether or not its last point was dropped.
        if (aPolygon)
            OleCheck(part->SetClosed(VARIANT_TRUE));
    }
}

void TShapeFile::CheckCoord(const TDPoint& aPoint, std::string_view aContext)
{
    // Runs twice per vertex: one comparison each clears every sound coordinate (a NaN compares
    // false), and only a failing one is classified for its message.
    if (std::fabs(aPoint.X) <= MaxCoordinate && std::fabs(aPoint.Y) <= MaxCoordinate) [[likely]]
        return;
    // Only a failing point reaches the classification of Inf, NaN and overflow.
    RaiseBadCoord(aPoint, aContext);
}

void TShapeFile::RaiseBadCoord(const TDPoint& aPoint, std::string_view aContext)
{
    // Infinity is tested before NaN, so a point holding both is reported as Inf.
    if (IsInfinite(aPoint.X) || IsInfinite(aPoint.Y))
        throw EError(FormatMessage(SInfNumber, {std::string(aContext)}));
    if (IsNotANumber(aPoint.X) || IsNotANumber(aPoint.Y))
        throw EError(FormatMessage(SNanValue, {std::string(aContext)}));
    // CheckCoord calls this only when a coordinate is larger than the limit.
    throw EError(FormatMessage(SCoordTooLarge, {PointToText(aPoint), std::string(aContext)}));
}

std::string TShapeFile::PointToText(const TDPoint& aPoint)
{
    return FormatMessage(SPointText, {CoordinateText(aPoint.X), CoordinateText(aPoint.Y)});
}

// ---------------------------------------------------------------------------------------------
// Attributes

std::int32_t TShapeFile::OrbisFieldType(TFieldType aKind)
{
    switch (aKind)
    {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
        return oftString;
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        return oftMemo;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
    case TFieldType::ftLongWord:
    case TFieldType::ftShortint:
        return oftInteger;
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
    case TFieldType::ftExtended:
    case TFieldType::ftSingle:
        return oftFloat;
    case TFieldType::ftCurrency:
        return oftCurrency;
    case TFieldType::ftDate:
        return oftDate;
    case TFieldType::ftTime:
        return oftTime;
    case TFieldType::ftDateTime:
        return oftDateTime;
    case TFieldType::ftBoolean:
        return oftBoolean;
    case TFieldType::ftBlob:
        return oftBinary;
    default:
        return oftNone;
    }
}

std::string TShapeFile::ImportFieldName(const std::string& aName)
{
    // The name is compared without case, so "id" also becomes "ID_". Other names pass unchanged.
    return SameTextIgnoringCase(aName, "ID") ? "ID_" : aName;
}

TComPtr<IOrbisSemTable> TShapeFile::PrepareSemTable(const std::string& aLayerId,
                                                    TImportFieldInfoArray& aFieldMap)
{
    // The table is left open here; WriteValues reads the current row from it during the loop.
    FTable->Open();
    // A code page beyond the original three is decoded by DecodeText from the bytes themselves:
    // with the ANSI code page as the working one, the reader passes them through unchanged.
    FTable->SetUseCodePage(TableReaderCodePage(FCodePage));
    FTable->First();

    // A base name that has been set replaces the shapefile's name. Without one, "roads.shp" gives
    // "roads".
    const std::string baseName =
        FTableBaseName.empty() ? ChangeFileExt(ExtractFileName(FFileName), "") : FTableBaseName;
    const std::string tableName = UniqueTableName(baseName);
    // The chosen name is kept in FSemTableName after the import.
    FSemTableName = tableName;
    TComPtr<IOrbisSemTable> semTable = FindOrCreateSemTable(aLayerId, tableName);

    aFieldMap.clear();
    TComPtr<IOrbisDbTable> dbTable;
    OleCheck(semTable->get_DbTable(dbTable.Out()));
    TComPtr<IOrbisDbFields> dbFields;
    OleCheck(dbTable->get_Fields(dbFields.Out()));
    TComPtr<IOrbisSemFieldInfos> fieldInfos;
    const std::vector<TFieldDef>& defs = FTable->FieldDefs();
    for (std::size_t k = 0; k < defs.size(); ++k)
    {
        const TFieldDef& def = defs[k];
        const std::string fieldName = ImportFieldName(def.Name);
        const std::int32_t code = OrbisFieldType(def.DataType);
        // Fields of types the host has no counterpart for are neither created nor mapped, so their
        // values are never read.
        if (code == oftNone)
            continue;
        // Only these three types pass their size. ftFixedWideChar maps to a string field but gets
        // size 0.
        const bool sized = def.DataType == TFieldType::ftString || def.DataType == TFieldType::ftFixedChar ||
                           def.DataType == TFieldType::ftWideString;
        const std::int32_t size = sized ? def.Size : 0;
        // A field that already exists, matched without case, is not added again but is still
        // mapped, so its values still go to it.
        if (!FindDbField(dbFields.Get(), fieldName))
        {
            const TBStr name(fieldName);
            OleCheck(dbFields->Add(name.Get(), code, size, 0, 0));
            // The field infos are fetched only when the first new field is added.
            if (!fieldInfos)
                OleCheck(semTable->get_FieldInfos(fieldInfos.Out()));
            OleCheck(fieldInfos->Add(name.Get(), name.Get(), 0, 0, 0));
        }
        // FieldDefIndex keeps the field's position in FieldDefs, which WriteValues uses to find
        // its definition and read its value.
        aFieldMap.push_back({static_cast<std::int32_t>(k), fieldName, TBStr(fieldName)});
    }
    // The new fields are applied, and the attribute table is updated, before any object refers to
    // them.
    OleCheck(dbTable->ApplyChanges());
    OleCheck(semTable->Update());
    return semTable;
}

std::string TShapeFile::UniqueTableName(const std::string& aBaseName)
{
    try
    {
        TComPtr<IOrbisDbTables> tables;
        OleCheck(FOrbisDb->get_DbTables(tables.Out()));
        TBStr unique;
        OleCheck(tables->MakeUniqueName(TBStr(aBaseName).Get(), unique.Out()));
        return unique.ToUtf8();
    }
    catch (const EError&)
    {
        // When the host's name service fails with EError, numbered names are tried instead.
        return NumberedTableName(aBaseName);
    }
}

std::string TShapeFile::NumberedTableName(const std::string& aBaseName)
{
    // The prefix is at most 32 UTF-16 units. The candidates are the prefix itself, then prefix1,
    // prefix2 and so on, until one does not exist.
    const std::string prefix = FirstCharacters(aBaseName, 32);
    TComPtr<IOrbisDbTables> tables;
    OleCheck(FOrbisDb->get_DbTables(tables.Out()));
    std::string candidate = prefix;
    for (std::int64_t n = 1;; ++n)
    {
        VARIANT_BOOL exists = VARIANT_FALSE;
        OleCheck(tables->Exists(TBStr(candidate).Get(), &exists));
        if (exists == VARIANT_FALSE)
            return candidate;
        candidate = prefix + std::to_string(n);
    }
}

TComPtr<IOrbisSemTable> TShapeFile::FindOrCreateSemTable(const std::string& aLayerId,
                                                         const std::string& aName)
{
    TComPtr<IOrbisLayer> layer;
    OleCheck(FOrbisDb->GetLayer(TBStr(aLayerId).Get(), layer.Out()));
    TComPtr<IOrbisSemTables> tables;
    OleCheck(layer->get_SemTables(tables.Out()));
    std::int32_t count = 0;
    OleCheck(tables->get_Count(&count));
    for (std::int32_t i = 0; i < count; ++i)
    {
        TComPtr<IOrbisSemTable> table;
        OleCheck(tables->Item(i, table.Out()));
        TBStr tableName;
        OleCheck(table->GetTableName(tableName.Out()));
        // Names are compared exactly here, unlike the comparison without case in FindDbField.
        if (tableName.ToUtf8() == aName)
            return table;
    }
    TComPtr<IOrbisSemTable> table;
    // No table of that name on the layer: one is added, named after the database table and linked
    // one to one.
    OleCheck(tables->Add(table.Out()));
    const TBStr name(aName);
    OleCheck(table->SetName(name.Get()));
    OleCheck(table->SetTableName(name.Get()));
    OleCheck(table->SetLinkType(stLinkOneToOne));
    return table;
}

TComPtr<IOrbisDbField> TShapeFile::FindDbField(IOrbisDbFields* aFields, const std::string& aName)
{
    std::int32_t count = 0;
    OleCheck(aFields->get_Count(&count));
    for (std::int32_t i = 0; i < count; ++i)
    {
        const TVariant index = TVariant::FromInt32(i);
        TComPtr<IOrbisDbField> field;
        OleCheck(aFields->Item(index.Pass(), field.Out()));
        TBStr name;
        OleCheck(field->get_Name(name.Out()));
        // The comparison ignores case, matching ImportFieldName's treatment of "ID".
        if (SameTextIgnoringCase(name.ToUtf8(), aName))
            return field;
    }
    // An empty pointer means not found; PrepareSemTable tests it as a boolean.
    return {};
}

bool TShapeFile::SeekRow(std::int64_t aRow)
{
    // The result tells whether the row exists. The deleted-row test and WriteValues both depend on
    // it.
    return FTable->GoToRecord(aRow);
}

void TShapeFile::WriteValues(IOrbisMapObject* anObject, IOrbisSemTable* aTable,
                             const TImportFieldInfoArray& aFieldMap, bool aRowExists)
{
    // With no mapped fields or no table there is nothing to write, and no notice is given.
    if (aFieldMap.empty() || !aTable)
        return;
    if (!aRowExists)
    {
        // Past the table's end an object gets no values rather than another row's.
        if (!FTableTooShortLogged)
        {
            // The notice quotes the table's row count once, at the first record past the table's
            // end.
            FTableTooShortLogged = true;
            WriteLine(FormatMessage(STableTooShort, {Str(FTable->RecordCount())}));
        }
        return;
    }
    TComPtr<IOrbisSemData> semData;
    OleCheck(anObject->get_SemData(semData.Out()));
    TBStr tableName;
    OleCheck(aTable->GetName(tableName.Out()));
    const std::vector<TFieldDef>& defs = FTable->FieldDefs();
    for (const TImportFieldInfo& info : aFieldMap)
    {
        // The mapped index points back to the definition the field was created from.
        const TFieldDef& def = defs[static_cast<std::size_t>(info.FieldDefIndex)];
        const TVariant value = FieldValue(def.DataType, FTable->ReadValue(info.FieldDefIndex));
        OleCheck(semData->SetValue(tableName.Get(), info.WideFieldName.Get(), value.Pass(), 0));
    }
}

TVariant TShapeFile::FieldValue(TFieldType aKind, const TDbfValue& aValue) const
{
    // A field without value is null to the host, never 0, false or an empty text.
    if (aValue.IsNull())
        return TVariant::Null();
    // Integer and currency values carry their amount in Integer; every other kind carries it in
    // Number.
    const bool isInteger =
        aValue.Kind == TDbfValueKind::vkInteger || aValue.Kind == TDbfValueKind::vkCurrency;
    switch (aKind)
    {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
        return TVariant::FromUtf8(DecodeText(aValue.Text));
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
        // A value read as a number is truncated toward zero, so 3.9 gives 3.
        return TVariant::FromInt32(
            static_cast<std::int32_t>(isInteger ? aValue.Integer : static_cast<std::int64_t>(aValue.Number)));
    case TFieldType::ftLargeint:
        return TVariant::FromInt64(isInteger ? aValue.Integer : static_cast<std::int64_t>(aValue.Number));
    case TFieldType::ftBoolean:
        return TVariant::FromBool(aValue.Boolean);
    case TFieldType::ftFloat:
        return TVariant::FromDouble(isInteger ? static_cast<double>(aValue.Integer) : aValue.Number);
    case TFieldType::ftCurrency:
    {
        // The host's currency is the amount times 10000, rounded; 12.34 gives 123400.
        const double scaled =
            std::round((isInteger ? static_cast<double>(aValue.Integer) : aValue.Number) * 10000.0);
        // Written as a negated test, so NaN also becomes null. The limit keeps the scaled amount
        // within the range of a 64-bit integer.
        if (!(std::fabs(scaled) < 9.2e18))
            return TVariant::Null();
        return TVariant::FromCurrency(static_cast<std::int64_t>(scaled));
    }
    case TFieldType::ftBCD:
        // FoxPro currency: the eight-byte integer is the amount times 10000.
        return aValue.Kind == TDbfValueKind::vkCurrency ? TVariant::FromCurrency(aValue.Integer)
                                                        : TVariant::Null();
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        // A date that does not exist is no value, not 30 December 1899.
        if (aValue.ImpossibleDate || aValue.Kind != TDbfValueKind::vkDateTime)
            return TVariant::Null();
        // Other kinds hold the date in Number as a double and pass it on unchanged.
        return TVariant::FromDate(aValue.Number);
    default:
        return TVariant::Null();
    }
}

std::string TShapeFile::DecodeText(const std::string& aText) const
{
    // A code page other than 1251, 866 and UTF-8 is decoded here from the raw bytes.
    if (FDirectDecoding)
        return DecodeTableText(aText, FCodePage);
    // Text in 1251 or 866 arrives already decoded from the table reader and is passed on
    // unchanged.
    if (FEncoding != TEncoding::enUtf8)
        return aText;
    // The table reader hands UTF-8 bytes over as ANSI text: turn them back into bytes and read
    // those as UTF-8; an invalid sequence becomes U+FFFD.
    return Utf16ToUtf8(Utf8ToUtf16(Utf8ToAnsi(aText)));
}

// Z types 11 to 18 and M types 21 to 28 map to their plain type, so 25 gives 5. Any other value,
// 31 included, gives 0.
std::int32_t PlainShapeType(std::int32_t aShapeType)
{
    switch (aShapeType)
    {
    case 1:
    case 11:
    case 21:
        return 1;
    case 3:
    case 13:
    case 23:
        return 3;
    case 5:
    case 15:
    case 25:
        return 5;
    case 8:
    case 18:
    case 28:
        return 8;
    default:
        return 0;
    }
}

bool HasZOrM(std::int32_t aShapeType)
{
    // 13 gives true and 3 gives false. 31 gives true, because PlainShapeType(31) is 0 and differs
    // from it. 0 gives false.
    return aShapeType > 10 && aShapeType != PlainShapeType(aShapeType) &&
           (PlainShapeType(aShapeType) != 0 || aShapeType == 31);
}

std::string ShapeTypeFormatName(std::int32_t aShapeType)
{
    static const char* const plain[] = {"Point", "PolyLine", "Polygon", "MultiPoint"};
    const std::int32_t base = PlainShapeType(aShapeType);
    if (aShapeType == 0)
        return "Null";
    if (aShapeType == 31)
        return "MultiPatch";
    if (base == 0)
        return std::to_string(aShapeType);
    // 25 gives "PolygonM", 13 gives "PolyLineZ", and an unknown 40 gives "40".
    const char* name = plain[base == 1 ? 0 : base == 3 ? 1 : base == 5 ? 2 : 3];
    return std::string(name) + (aShapeType > 20 ? "M" : aShapeType > 10 ? "Z" : "");
}

} // namespace orbis
