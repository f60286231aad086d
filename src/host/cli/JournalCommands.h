#pragma once

#include <string>
#include <vector>

namespace orbis
{

class TCommandTable;

/// Adds `orbis imports` (the import journal, as text or JSON) and `orbis remove-import N`.
void RegisterJournalCommands(TCommandTable& aTable);

} // namespace orbis
