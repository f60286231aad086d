/*
 * Decodes one shapefile record's geometry from its bytes into part start indices and a span of X-Y
 * points, refusing counts that its length cannot hold. Decode clears the previous result and
 * dispatches on the shape type to one of three readers. Each reader fills FPartStarts, FPointBytes
 * and FPointCount from a TByteReader over the body. Part then cuts a TPartPoints slice out of
 * FPointBytes. The span points into the caller's buffer, so a result is only good until that
 * buffer changes or Decode runs again.
 */
#include "shape/RecordDecoder.h"

#include "base/ByteReader.h"
#include "base/Error.h"
#include "base/MessageFormat.h"
#include "shape/Messages.h"

#include <string>

namespace orbis
{

namespace
{

std::string Str(std::int64_t aValue)
{
    return std::to_string(aValue);
}

/// Raises when a record with aContentBytes of content (its shape type included) holds fewer than
/// aBytes after the type.
void RequireContent(std::int64_t aContentBytes, std::int64_t aBytes)
{
    // The 4 are the shape type's bytes, which aContentBytes counts and aBody does not. A point
    // record of 20 content bytes passes, since 16 > 16 is false. One of 16 content bytes raises,
    // quoting 16 against the needed 20.
    if (aBytes > aContentBytes - 4)
        throw EError(FormatMessage(SRecordTooShort, {Str(aContentBytes), Str(aBytes + 4)}));
}

} // namespace

void TShapeRecordDecoder::Decode(std::int32_t aShapeType, std::span<const std::uint8_t> aBody,
                                 std::int64_t aContentBytes)
{
    // The previous record's result is dropped first, so a reader only ever appends to empty state.
    FPartStarts.clear();
    FPointBytes = {};
    FPointCount = 0;
    try
    {
        switch (aShapeType)
        {
        case 1:
            DecodePoint(aBody, aContentBytes);
            break;
        case 3:
        case 5:
            DecodeParts(aBody, aContentBytes);
            break;
        // Any type other than 1, 3 and 5 is read as a multipoint here.
        default:
            DecodeMultiPoint(aBody, aContentBytes);
            break;
        }
    }
    catch (...)
    {
        // Clearing again on any exception leaves PartCount at 0, rather than leaving half of a
        // rejected record.
        FPartStarts.clear();
        FPointBytes = {};
        FPointCount = 0;
        throw;
    }
}

TPartPoints TShapeRecordDecoder::Part(std::size_t anIndex) const
{
    const std::size_t start = FPartStarts[anIndex];
    // The last part ends at the point count. With starts {0, 4} and 10 points, part 1 holds 6
    // points beginning at byte 64.
    const std::size_t end = anIndex + 1 < FPartStarts.size() ? FPartStarts[anIndex + 1] : FPointCount;
    return TPartPoints(FPointBytes.data() + 16 * start, end - start);
}

void TShapeRecordDecoder::DecodePoint(std::span<const std::uint8_t> aBody, std::int64_t aContentBytes)
{
    RequireContent(aContentBytes, 16);
    TByteReader reader(aBody);
    FPointBytes = reader.ReadBytes(16);
    FPointCount = 1;
    FPartStarts.push_back(0);
}

void TShapeRecordDecoder::DecodeMultiPoint(std::span<const std::uint8_t> aBody, std::int64_t aContentBytes)
{
    RequireContent(aContentBytes, 36);
    TByteReader reader(aBody);
    // The 32 skipped bytes are four doubles; the count follows at offset 32 of the body.
    reader.Skip(32); // the record's bounding box is not used
    const std::int32_t pointCount = reader.ReadInt32LE();
    // The product is taken in 64 bits, so a count near 2^31 cannot overflow. A count of 3 needs 48
    // bytes after the 36 already read.
    if (pointCount < 0 || 16 * static_cast<std::int64_t>(pointCount) > static_cast<std::int64_t>(reader.Remaining()))
        throw EError(FormatMessage(SBadPointCount, {Str(pointCount), Str(aContentBytes)}));
    FPointCount = static_cast<std::size_t>(pointCount);
    FPointBytes = reader.ReadBytes(16 * FPointCount);
    FPartStarts.push_back(0);
}

void TShapeRecordDecoder::DecodeParts(std::span<const std::uint8_t> aBody, std::int64_t aContentBytes)
{
    RequireContent(aContentBytes, 40);
    TByteReader reader(aBody);
    reader.Skip(32); // the record's bounding box is not used
    const std::int32_t partCount = reader.ReadInt32LE();
    // The check that follows needs 4 bytes per part start plus 16 per point. For example, 2 parts
    // of 10 points need 168 bytes after the first 40.
    const std::int32_t pointCount = reader.ReadInt32LE();
    // The counts are checked against the record's own length before anything is sized from them.
    if (partCount < 0 || pointCount < 0 ||
        4 * static_cast<std::int64_t>(partCount) + 16 * static_cast<std::int64_t>(pointCount) >
            static_cast<std::int64_t>(reader.Remaining()))
        throw EError(FormatMessage(SBadPartCount, {Str(partCount), Str(pointCount), Str(aContentBytes)}));
    // The part count has already been bounded by the record's length, so this reservation cannot
    // exceed what the bytes hold.
    FPartStarts.reserve(static_cast<std::size_t>(partCount));
    for (std::int32_t k = 0; k < partCount; ++k)
    {
        const std::int32_t start = reader.ReadInt32LE();
        // Start indices in range that never go back give each part a slice of the record's own
        // points.
        if (start < 0 || start > pointCount || (k > 0 && static_cast<std::uint32_t>(start) < FPartStarts.back()))
            throw EError(FormatMessage(SBadPartStart, {Str(k), Str(start), Str(pointCount)}));
        // A start equal to pointCount is allowed and gives an empty part. Equal successive starts
        // give empty parts too.
        FPartStarts.push_back(static_cast<std::uint32_t>(start));
    }
    FPointCount = static_cast<std::size_t>(pointCount);
    // The points follow the part starts, so part k's points begin 16 times its start bytes into
    // this span.
    FPointBytes = reader.ReadBytes(16 * FPointCount);
}

} // namespace orbis
