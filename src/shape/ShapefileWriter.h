#pragma once

#include "dbf/DbfWriter.h"
#include "platform/FileStream.h"
#include "shape/Encoding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orbis
{

/// Shape type codes of the ESRI Shapefile format.
enum TShpShapeType : std::int32_t
{
    shtNull = 0,
    shtPoint = 1,
    shtPolyLine = 3,
    shtPolygon = 5,
    shtMultiPoint = 8,
    shtPointZ = 11,
    shtPolyLineZ = 13,
    shtPolygonZ = 15,
    shtMultiPointZ = 18,
    shtPointM = 21,
    shtMultiPatch = 31,
};

/// One vertex as the writer takes it.
struct TShpVertex
{
    double X = 0.0;
    double Y = 0.0;
};

using TShpPart = std::vector<TShpVertex>;

/// Writes a shapefile's main (.shp) and index (.shx) files record by record, streaming: memory
/// does not grow with the number of records. Used to make test fixtures, sample data and
/// benchmark files, so it can also write what a good writer never would (record numbers of
/// one's choosing, a wrong header length, a foreign file code, raw record bytes).
/// Given field definitions, it writes the attribute table (.dbf) too, through TDbfWriter: one
/// AddRow per record, in record order. See WriteCodePageFile for the .cpg.
/// Polygon rings are written as given: the caller repeats the first point when it wants a
/// closed ring. Raises EFileOpenError when a file cannot be created.
class TShapefileWriter
{
public:
    /// Header fields that a fixture may want wrong; unset ones are written as the format says.
    struct THeaderOverrides
    {
        std::optional<std::int32_t> FileCode;
        std::optional<std::uint32_t> FileLengthWords;
        std::optional<std::int32_t> Version;
        std::optional<TDRect> Bounds;
        /// Index file: an index holding only its header when set.
        bool IndexWithoutEntries = false;
        /// Index file: the M maximum (bytes 92..99), which the record count rule may meet.
        std::optional<double> IndexMMax;
    };

    /// aShpFileName names the .shp; the .shx is written beside it with the same base name. No
    /// table is written.
    TShapefileWriter(const std::string& aShpFileName, std::int32_t aShapeType);
    /// The same, with a .dbf of these fields beside them.
    TShapefileWriter(const std::string& aShpFileName, std::int32_t aShapeType,
                     std::vector<TDbfWriterField> aFields, TDbfWriterOptions aTableOptions = {});
    /// Finishes the files when Close was not called; errors are swallowed there.
    ~TShapefileWriter();
    TShapefileWriter(const TShapefileWriter&) = delete;
    TShapefileWriter& operator=(const TShapefileWriter&) = delete;

    THeaderOverrides& Overrides() { return FOverrides; }

    void AddNull();
    void AddPoint(double aX, double aY);
    void AddMultiPoint(std::span<const TShpVertex> aPoints);
    void AddPolyLine(std::span<const TShpPart> aParts);
    void AddPolygon(std::span<const TShpPart> aRings);
    /// PointZ: X, Y, Z and M.
    void AddPointZ(double aX, double aY, double aZ, double aM = 0.0);
    /// PolyLineZ (13) or PolygonZ (15): the 2D layout followed by the Z and M ranges and arrays;
    /// aZ holds one value per vertex (missing ones are 0).
    void AddPartsZ(std::int32_t aShapeType, std::span<const TShpPart> aParts, std::span<const double> aZ);
    /// MultiPointZ (18).
    void AddMultiPointZ(std::span<const TShpVertex> aPoints, std::span<const double> aZ);
    /// A record of any type whose content after the shape type is given as bytes.
    void AddRecord(std::int32_t aShapeType, std::span<const std::uint8_t> aContentAfterType);
    /// A record whose header is given whole: number, content length in words (as stored, may
    /// disagree with aContent) and the content bytes (shape type included).
    void AddRawRecord(std::int32_t aRecordNumber, std::int32_t aContentLengthWords,
                      std::span<const std::uint8_t> aContent);

    /// One table row (raw field texts, see TDbfWriter::AddRow). Raises EError when the writer
    /// was made without fields.
    void AddRow(const std::vector<std::string>& aValues, bool aDeleted = false);
    /// The table writer, or null when the writer was made without fields.
    TDbfWriter* Table() { return FTable.get(); }

    /// The number the next record carries (records count from 1 unless changed).
    void SetNextRecordNumber(std::int32_t aNumber) { FNextNumber = aNumber; }
    std::int32_t RecordCount() const { return FRecordCount; }

    /// Writes the headers and closes the files (the table too). Raises on write failures.
    void Close();

private:
    class TBufferedWriter;

    void BeginRecord(std::int32_t aShapeType, std::size_t aContentBytes);
    void ExtendBounds(double aX, double aY);
    /// A multipoint's box, count and points: the part that plain and Z multipoints share.
    void WriteMultiPointXY(std::span<const TShpVertex> aPoints);
    void AddParts(std::int32_t aShapeType, std::span<const TShpPart> aParts, const std::vector<double>* aZ);
    void WriteHeader(TBufferedWriter& aFile, std::uint32_t aLengthWords, bool anIndex);

    std::string FShpFileName;
    std::int32_t FShapeType;
    std::unique_ptr<TBufferedWriter> FShp;
    std::unique_ptr<TBufferedWriter> FShx;
    std::unique_ptr<TDbfWriter> FTable;
    THeaderOverrides FOverrides;
    std::int32_t FNextNumber = 1;
    std::int32_t FRecordCount = 0;
    std::uint64_t FShpBytes = 100;
    std::uint64_t FShxBytes = 100;
    bool FHaveBounds = false;
    TDRect FBounds;
    bool FClosed = false;
};

/// Writes aText (bytes as given, no line break added) as the .cpg beside a shapefile.
void WriteCodePageFile(const std::string& aShpFileName, const std::string& aText);

} // namespace orbis
