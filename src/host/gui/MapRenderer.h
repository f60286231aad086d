#pragma once

#include "host/gui/MapViewport.h"

#include <QColor>
#include <QImage>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace orbis
{

class TSqlConnection;

/// What to draw: the viewport, the colour of each style (black for one missing here), the styles
/// to draw (all when empty), the project territory (null for none) and an object to highlight.
struct TRenderRequest
{
    TMapViewport Viewport;
    std::map<std::int64_t, QColor> StyleColors;
    std::set<std::int64_t> Styles;
    QRectF Territory;
    std::int64_t Highlight = 0;
    /// The asker's count of its requests, handed back with the picture, so a picture drawn for an
    /// older request (another highlight, say) is never taken for the current one.
    std::uint64_t Version = 0;
};

/// The colour of the style at a position of the project's style list.
QColor StyleColor(int aStyleIndex);
/// Every style of the database's project with its colour, by position.
std::map<std::int64_t, QColor> StyleColorsOf(TSqlConnection& aDb);

/// Draws the committed map objects in the viewport into a picture of its size, with or without a
/// window: only what the spatial index finds in view is read; a part smaller than a pixel is one
/// pixel of its style's colour and a line or polygon under three pixels the pixels of its box,
/// both without reading their vertices; points are small discs. Polygons
/// come first, lines over them, points on top; the parts of a shape fill together, so holes stay
/// empty. aCancelled is asked now and then; when it returns true the result is a null image, as
/// it is when the picture cannot be allocated.
/// Raises ESqliteError when the database cannot be read.
QImage RenderMap(TSqlConnection& aDb, const TRenderRequest& aRequest,
                 const std::function<bool()>& aCancelled = {});

/// The territory of the project in aDb (null when unset or not finite).
QRectF ProjectTerritory(TSqlConnection& aDb);

} // namespace orbis
