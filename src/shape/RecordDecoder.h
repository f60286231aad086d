#pragma once

#include "base/ByteOrder.h"
#include "transform/CoordSpace.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orbis
{

/// The points of one part, read from the record's bytes as they are visited: a record of
/// millions of vertices is not copied a second time.
class TPartPoints
{
public:
    TPartPoints(const std::uint8_t* aFirst, std::size_t aCount) : FFirst(aFirst), FCount(aCount) {}

    std::size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }
    TDPoint operator[](std::size_t anIndex) const
    {
        const std::uint8_t* point = FFirst + 16 * anIndex;
        return {LoadDoubleLE(point), LoadDoubleLE(point + 8)};
    }
    TDPoint front() const { return (*this)[0]; }

private:
    const std::uint8_t* FFirst;
    std::size_t FCount;
};

/// The geometry of one shapefile record, decoded from its bytes alone: no file, no host. A point
/// record gives one part of one point, a multipoint record one part of all its points, a polyline
/// or polygon record its parts in order. Z and M values that follow X and Y are not read. The
/// parts refer to the bytes given to Decode, which must stay as they are while they are read.
class TShapeRecordDecoder
{
public:
    /// Decodes a record of type 1, 3, 5 or 8 (a Z or M type is passed as its plain type). aBody
    /// holds the record's content after its shape type; aContentBytes is the content length its
    /// header states, which the messages quote. Counts and part starts are checked against the
    /// record's own length before anything is taken from them; a record they do not fit raises
    /// EError with the engine's text, and nothing of it is kept.
    void Decode(std::int32_t aShapeType, std::span<const std::uint8_t> aBody, std::int64_t aContentBytes);

    std::size_t PartCount() const { return FPartStarts.size(); }
    TPartPoints Part(std::size_t anIndex) const;

private:
    void DecodePoint(std::span<const std::uint8_t> aBody, std::int64_t aContentBytes);
    void DecodeMultiPoint(std::span<const std::uint8_t> aBody, std::int64_t aContentBytes);
    void DecodeParts(std::span<const std::uint8_t> aBody, std::int64_t aContentBytes);

    std::vector<std::uint32_t> FPartStarts;
    std::span<const std::uint8_t> FPointBytes; ///< 16 bytes a point: X, then Y
    std::size_t FPointCount = 0;
};

} // namespace orbis
