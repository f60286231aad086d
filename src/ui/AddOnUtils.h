#pragma once

#include "hostapi/Z7Records.h"

#include <QString>

namespace orbis
{

class TOrbisAPIHelper;
class TZ7CustomAddon;

/// The display name of the style anID: aDefault for an empty ID, for a style the host does not
/// know, and when any step of the lookup fails; no error escapes.
QString StyleNameOrDefault(TOrbisAPIHelper& anAPIHelper, TZ7CustomAddon& anAddOn, const TZ7ID& anID,
                           const QString& aDefault);

} // namespace orbis
