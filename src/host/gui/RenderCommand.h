#pragma once

#include "host/cli/Cli.h"

namespace orbis
{

/// Adds `orbis render --db FILE --out PNG [--size WxH] [--bbox X1 Y1 X2 Y2] [--style ID_OR_NAME]`:
/// the map window's picture without a window. Without --bbox it shows all objects (of the style,
/// when one is given), or the territory when there is none. The spatial index is brought up to
/// date first when the database can be written.
void RegisterRenderCommand(TCommandTable& aTable);

} // namespace orbis
