#pragma once

#include "transform/CoordSpace.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orbis
{

/// The geometry of one shapefile record, decoded from its bytes alone: no file, no host. A point
/// record gives one part of one point, a multipoint record one part of all its points, a polyline
/// or polygon record its parts in order. Z and M values that follow X and Y are not read.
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
    std::span<const TDPoint> Part(std::size_t anIndex) const;

private:
    void DecodePoint(std::span<const std::uint8_t> aBody, std::int64_t aContentBytes);
    void DecodeMultiPoint(std::span<const std::uint8_t> aBody, std::int64_t aContentBytes);
    void DecodeParts(std::span<const std::uint8_t> aBody, std::int64_t aContentBytes);

    std::vector<std::uint32_t> FPartStarts;
    std::vector<TDPoint> FPoints;
};

} // namespace orbis
