/*
 * Streams a shapefile's .shp and .shx through two buffered writers, with an optional .dbf kept by
 * TDbfWriter. The constructor reserves 100 zero bytes for each header. Each Add method then
 * appends the index entry and record header, through BeginRecord or, in AddRawRecord, directly.
 * FShpBytes and FShxBytes track the file sizes, and ExtendBounds grows the X/Y box. Close flushes,
 * seeks back and writes both headers from those figures unless THeaderOverrides replaces a field,
 * and only then closes the table.
 */
#include "shape/ShapefileWriter.h"

#include "base/Error.h"
#include "shape/CompanionFiles.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace orbis
{

/// Little buffer in front of a TFileStream, so a million small records cost few system calls.
class TShapefileWriter::TBufferedWriter
{
public:
    explicit TBufferedWriter(const std::string& aFileName) : FFile(aFileName, TFileAccess::faCreate)
    {
        FBuffer.reserve(BufferSize);
    }

    void Bytes(const void* aData, std::size_t aCount)
    {
        const auto* data = static_cast<const std::uint8_t*>(aData);
        // Flush first when the new bytes would not fit, so the buffer never exceeds BufferSize.
        // For example, 65530 buffered plus 8 more flushes the 65530 and then buffers the 8.
        if (FBuffer.size() + aCount > BufferSize)
            Flush();
        // A chunk of a whole buffer or more goes straight to the file after the flush above, so
        // bytes still land in order.
        if (aCount >= BufferSize)
            FFile.WriteBuffer(data, aCount);
        else
            FBuffer.insert(FBuffer.end(), data, data + aCount);
    }
    // Writes the most significant byte first, the order used for the file code, lengths, record
    // numbers and index offsets.
    void Int32BE(std::int32_t aValue)
    {
        const auto value = static_cast<std::uint32_t>(aValue);
        const std::uint8_t bytes[4] = {
            static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
        Bytes(bytes, 4);
    }
    void Int32LE(std::int32_t aValue)
    {
        const auto value = static_cast<std::uint32_t>(aValue);
        const std::uint8_t bytes[4] = {
            static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
        Bytes(bytes, 4);
    }
    void DoubleLE(double aValue)
    {
        // bit_cast takes the double's bits, which the loop writes lowest byte first whatever the
        // host's byte order.
        auto bits = std::bit_cast<std::uint64_t>(aValue);
        std::uint8_t bytes[8];
        for (std::uint8_t& byte : bytes)
        {
            byte = static_cast<std::uint8_t>(bits);
            bits >>= 8;
        }
        Bytes(bytes, 8);
    }
    void Flush()
    {
        if (!FBuffer.empty())
            FFile.WriteBuffer(FBuffer.data(), FBuffer.size());
        FBuffer.clear();
    }
    void SeekStart()
    {
        // Buffered record bytes must reach the file before the seek, or they would be written over
        // the header's place.
        Flush();
        FFile.Seek(0);
    }

private:
    static constexpr std::size_t BufferSize = 65536;
    TFileStream FFile;
    std::vector<std::uint8_t> FBuffer;
};

TShapefileWriter::TShapefileWriter(const std::string& aShpFileName, std::int32_t aShapeType)
    : FShpFileName(aShpFileName), FShapeType(aShapeType)
{
    FShp = std::make_unique<TBufferedWriter>(aShpFileName);
    FShx = std::make_unique<TBufferedWriter>(ChangeFileExt(aShpFileName, ".shx"));
    // Room for the headers; they are written by Close once lengths and bounds are known.
    const std::uint8_t zeros[100] = {};
    FShp->Bytes(zeros, sizeof zeros);
    FShx->Bytes(zeros, sizeof zeros);
}

TShapefileWriter::TShapefileWriter(const std::string& aShpFileName, std::int32_t aShapeType,
                                   std::vector<TDbfWriterField> aFields, TDbfWriterOptions aTableOptions)
    : TShapefileWriter(aShpFileName, aShapeType)
{
    FTable =
        std::make_unique<TDbfWriter>(ChangeFileExt(aShpFileName, ".dbf"), std::move(aFields), aTableOptions);
}

void TShapefileWriter::AddRow(const std::vector<std::string>& aValues, bool aDeleted)
{
    if (!FTable)
        throw EError("TShapefileWriter.AddRow: the writer was made without a table");
    FTable->AddRow(aValues, aDeleted);
}

TShapefileWriter::~TShapefileWriter()
{
    // Close may throw on write failures and a destructor must not, so errors are dropped here.
    if (!FClosed)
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

void TShapefileWriter::ExtendBounds(double aX, double aY)
{
    // The first point sets the box, so a file holding only null records keeps FBounds as
    // constructed.
    if (!FHaveBounds)
    {
        FBounds = {aX, aY, aX, aY};
        FHaveBounds = true;
        return;
    }
    FBounds.XMin = std::min(FBounds.XMin, aX);
    FBounds.YMin = std::min(FBounds.YMin, aY);
    FBounds.XMax = std::max(FBounds.XMax, aX);
    FBounds.YMax = std::max(FBounds.YMax, aY);
}

void TShapefileWriter::BeginRecord(std::int32_t aShapeType, std::size_t aContentBytes)
{
    // The stored length counts 16-bit words and includes the 4-byte shape type. A point's 16
    // content bytes give (16 + 4) / 2 = 10 words.
    const auto words = static_cast<std::int32_t>((aContentBytes + 4) / 2);
    // The index entry is written before FShpBytes advances, so its offset is this record's start
    // in words. The first record, at byte 100, gets 50.
    FShx->Int32BE(static_cast<std::int32_t>(FShpBytes / 2));
    FShx->Int32BE(words);
    FShxBytes += 8;
    FShp->Int32BE(FNextNumber++);
    FShp->Int32BE(words);
    FShp->Int32LE(aShapeType);
    // This counts 8 bytes of record number and length plus the 4-byte type, then the content.
    FShpBytes += 12 + aContentBytes;
    ++FRecordCount;
}

void TShapefileWriter::AddNull()
{
    BeginRecord(shtNull, 0);
}

void TShapefileWriter::AddPoint(double aX, double aY)
{
    BeginRecord(shtPoint, 16);
    FShp->DoubleLE(aX);
    FShp->DoubleLE(aY);
    ExtendBounds(aX, aY);
}

namespace
{

TDRect BoxOf(std::span<const TShpVertex> aPoints)
{
    if (aPoints.empty())
        return {};
    TDRect box{aPoints[0].X, aPoints[0].Y, aPoints[0].X, aPoints[0].Y};
    for (const TShpVertex& point : aPoints)
    {
        box.XMin = std::min(box.XMin, point.X);
        box.YMin = std::min(box.YMin, point.Y);
        box.XMax = std::max(box.XMax, point.X);
        box.YMax = std::max(box.YMax, point.Y);
    }
    return box;
}

std::pair<double, double> RangeOf(std::span<const double> aValues)
{
    if (aValues.empty())
        return {0.0, 0.0};
    const auto [low, high] = std::minmax_element(aValues.begin(), aValues.end());
    return {*low, *high};
}

} // namespace

void TShapefileWriter::WriteMultiPointXY(std::span<const TShpVertex> aPoints)
{
    const TDRect box = BoxOf(aPoints);
    FShp->DoubleLE(box.XMin);
    FShp->DoubleLE(box.YMin);
    FShp->DoubleLE(box.XMax);
    FShp->DoubleLE(box.YMax);
    FShp->Int32LE(static_cast<std::int32_t>(aPoints.size()));
    for (const TShpVertex& point : aPoints)
    {
        FShp->DoubleLE(point.X);
        FShp->DoubleLE(point.Y);
        ExtendBounds(point.X, point.Y);
    }
}

void TShapefileWriter::AddMultiPoint(std::span<const TShpVertex> aPoints)
{
    // 36 bytes are the 32-byte box and the 4-byte count, then 16 per point, so 3 points make 84.
    BeginRecord(shtMultiPoint, 36 + 16 * aPoints.size());
    WriteMultiPointXY(aPoints);
}

void TShapefileWriter::AddParts(std::int32_t aShapeType, std::span<const TShpPart> aParts,
                                const std::vector<double>* aZ)
{
    std::size_t pointCount = 0;
    for (const TShpPart& part : aParts)
        pointCount += part.size();
    // 40 bytes hold the box and the part and point counts, then one 4-byte start per part and 16
    // bytes per point. With Z, a Z range and array and an M range and array add 16 + 8 bytes per
    // point each. One part of 4 points gives 40 + 4 + 64 = 108 bytes, or 108 + 2 * (16 + 32) = 204
    // with Z.
    std::size_t content = 40 + 4 * aParts.size() + 16 * pointCount;
    if (aZ)
        content += 2 * (16 + 8 * pointCount);
    BeginRecord(aShapeType, content);
    TDRect box;
    bool first = true;
    for (const TShpPart& part : aParts)
        for (const TShpVertex& point : part)
        {
            if (first)
                box = {point.X, point.Y, point.X, point.Y};
            first = false;
            box.XMin = std::min(box.XMin, point.X);
            box.YMin = std::min(box.YMin, point.Y);
            box.XMax = std::max(box.XMax, point.X);
            box.YMax = std::max(box.YMax, point.Y);
        }
    FShp->DoubleLE(box.XMin);
    FShp->DoubleLE(box.YMin);
    FShp->DoubleLE(box.XMax);
    FShp->DoubleLE(box.YMax);
    FShp->Int32LE(static_cast<std::int32_t>(aParts.size()));
    FShp->Int32LE(static_cast<std::int32_t>(pointCount));
    std::size_t start = 0;
    // Each part's start is the count of vertices before it, so parts of 3 and 5 points start at 0
    // and 3.
    for (const TShpPart& part : aParts)
    {
        FShp->Int32LE(static_cast<std::int32_t>(start));
        start += part.size();
    }
    for (const TShpPart& part : aParts)
        for (const TShpVertex& point : part)
        {
            FShp->DoubleLE(point.X);
            FShp->DoubleLE(point.Y);
            ExtendBounds(point.X, point.Y);
        }
    if (aZ)
    {
        const auto [zMin, zMax] = RangeOf(*aZ);
        FShp->DoubleLE(zMin);
        FShp->DoubleLE(zMax);
        // One Z is written per vertex, in vertex order, and vertices beyond the end of aZ get 0.
        for (std::size_t i = 0; i < pointCount; ++i)
            FShp->DoubleLE(i < aZ->size() ? (*aZ)[i] : 0.0);
        // The M range and every M value are written as 0.
        FShp->DoubleLE(0.0);
        FShp->DoubleLE(0.0);
        for (std::size_t i = 0; i < pointCount; ++i)
            FShp->DoubleLE(0.0);
    }
}

void TShapefileWriter::AddPolyLine(std::span<const TShpPart> aParts)
{
    AddParts(shtPolyLine, aParts, nullptr);
}

void TShapefileWriter::AddPolygon(std::span<const TShpPart> aRings)
{
    AddParts(shtPolygon, aRings, nullptr);
}

void TShapefileWriter::AddPointZ(double aX, double aY, double aZ, double aM)
{
    BeginRecord(shtPointZ, 32);
    FShp->DoubleLE(aX);
    FShp->DoubleLE(aY);
    FShp->DoubleLE(aZ);
    FShp->DoubleLE(aM);
    ExtendBounds(aX, aY);
}

void TShapefileWriter::AddPartsZ(std::int32_t aShapeType, std::span<const TShpPart> aParts,
                                 std::span<const double> aZ)
{
    // AddParts takes a vector pointer whose being non-null selects the Z layout, so the span is
    // copied into one.
    const std::vector<double> z(aZ.begin(), aZ.end());
    AddParts(aShapeType, aParts, &z);
}

void TShapefileWriter::AddMultiPointZ(std::span<const TShpVertex> aPoints, std::span<const double> aZ)
{
    // This uses the same size rule as AddParts with Z: 36 + 16n for the plain part plus 2 * (16 +
    // 8n).
    BeginRecord(shtMultiPointZ, 36 + 16 * aPoints.size() + 2 * (16 + 8 * aPoints.size()));
    WriteMultiPointXY(aPoints);
    const auto [zMin, zMax] = RangeOf(aZ);
    FShp->DoubleLE(zMin);
    FShp->DoubleLE(zMax);
    for (std::size_t i = 0; i < aPoints.size(); ++i)
        FShp->DoubleLE(i < aZ.size() ? aZ[i] : 0.0);
    FShp->DoubleLE(0.0);
    FShp->DoubleLE(0.0);
    for (std::size_t i = 0; i < aPoints.size(); ++i)
        FShp->DoubleLE(0.0);
}

void TShapefileWriter::AddRecord(std::int32_t aShapeType, std::span<const std::uint8_t> aContentAfterType)
{
    BeginRecord(aShapeType, aContentAfterType.size());
    FShp->Bytes(aContentAfterType.data(), aContentAfterType.size());
}

void TShapefileWriter::AddRawRecord(std::int32_t aRecordNumber, std::int32_t aContentLengthWords,
                                    std::span<const std::uint8_t> aContent)
{
    // Unlike BeginRecord, the stored length is the caller's. FShpBytes still advances by the bytes
    // really written (the 8-byte header plus aContent, which holds the type), so later offsets and
    // the header length match the file.
    FShx->Int32BE(static_cast<std::int32_t>(FShpBytes / 2));
    FShx->Int32BE(aContentLengthWords);
    FShxBytes += 8;
    FShp->Int32BE(aRecordNumber);
    FShp->Int32BE(aContentLengthWords);
    FShp->Bytes(aContent.data(), aContent.size());
    FShpBytes += 8 + aContent.size();
    // Numbering continues from the given number, and the box is not extended since the content is
    // not parsed.
    FNextNumber = aRecordNumber + 1;
    ++FRecordCount;
}

void TShapefileWriter::WriteHeader(TBufferedWriter& aFile, std::uint32_t aLengthWords, bool anIndex)
{
    aFile.SeekStart();
    // The big-endian file code, five zero ints and the length in words fill bytes 0 to 27, and the
    // rest is little-endian.
    aFile.Int32BE(FOverrides.FileCode.value_or(9994));
    for (int i = 0; i < 5; ++i)
        aFile.Int32BE(0);
    aFile.Int32BE(static_cast<std::int32_t>(aLengthWords));
    aFile.Int32LE(FOverrides.Version.value_or(1000));
    aFile.Int32LE(FShapeType);
    const TDRect bounds = FOverrides.Bounds.value_or(FBounds);
    aFile.DoubleLE(bounds.XMin);
    aFile.DoubleLE(bounds.YMin);
    aFile.DoubleLE(bounds.XMax);
    aFile.DoubleLE(bounds.YMax);
    aFile.DoubleLE(0.0); // Z range
    aFile.DoubleLE(0.0);
    aFile.DoubleLE(0.0); // M range
    // Only the index's M maximum can be overridden, and the .shp always gets 0 there.
    aFile.DoubleLE(anIndex ? FOverrides.IndexMMax.value_or(0.0) : 0.0);
    // TBufferedWriter does not flush when destroyed, so the header must be flushed here before
    // Close resets the writer.
    aFile.Flush();
}

void TShapefileWriter::Close()
{
    if (FClosed)
        return;
    // The flag is set before anything can throw, so a failed Close is not retried by the
    // destructor.
    FClosed = true;
    // Both buffers are flushed so every record byte is in the file before the headers are written
    // over the reserved space.
    FShp->Flush();
    FShx->Flush();
    const auto shpWords = static_cast<std::uint32_t>(FShpBytes / 2);
    WriteHeader(*FShp, FOverrides.FileLengthWords.value_or(shpWords), false);
    if (FOverrides.IndexWithoutEntries)
    {
        // Rewrite the index as a header alone.
        FShx.reset();
        FShx = std::make_unique<TBufferedWriter>(ChangeFileExt(FShpFileName, ".shx"));
        // The new index holds just its 100-byte header, so its stored length becomes 50 words.
        FShxBytes = 100;
    }
    WriteHeader(*FShx, static_cast<std::uint32_t>(FShxBytes / 2), true);
    FShp.reset();
    FShx.reset();
    if (FTable)
        FTable->Close();
}

void WriteCodePageFile(const std::string& aShpFileName, const std::string& aText)
{
    TFileStream file(ChangeFileExt(aShpFileName, ".cpg"), TFileAccess::faCreate);
    file.WriteBuffer(aText.data(), aText.size());
}

} // namespace orbis
