#pragma once

#include "host/storage/LocalId.h"
#include "host/storage/MapDatabase.h"

#include <memory>
#include <vector>

namespace orbis::test
{

/// One contour part of a fixture object: its vertices as x0, y0, x1, y1, ...
struct TFixturePart
{
    bool Closed = false;
    std::vector<double> Coords;
};

/// Adds an object of one shape with the given parts in the style at aStyleIndex of the project's
/// style list (their layer is the object's layer) to the open batch; returns its number.
inline std::int64_t AddFixtureObject(TMapDatabase& aDb, std::size_t aStyleIndex,
                                     const std::vector<TFixturePart>& aParts)
{
    const TStyleRecord& style = aDb.Styles().at(aStyleIndex);
    const std::shared_ptr<TObjectData> object = aDb.AddObject(style.Layer);
    aDb.InsertShape(*object, -1, FormatLocalId(style.Number));
    for (const TFixturePart& part : aParts)
    {
        auto data = std::make_unique<TPartData>();
        data->Closed = part.Closed;
        data->Coords = part.Coords;
        object->Shapes.back()->Parts.push_back(std::move(data));
    }
    return object->Number;
}

} // namespace orbis::test
