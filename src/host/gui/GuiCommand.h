#pragma once

#include "host/cli/Cli.h"

namespace orbis
{

/// Adds `orbis gui [--db FILE]`: the desktop window over the database (orbis.sqlite in the
/// current folder by default, created when missing) with the active add-ons of the registry.
/// Without a display it fails with a message instead of ending the process.
void RegisterGuiCommand(TCommandTable& aTable);

/// Runs the desktop window until it is closed; the exit status of its event loop.
int RunGui(const std::string& aDbFile);

} // namespace orbis
