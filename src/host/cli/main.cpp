#include "host/cli/Cli.h"

#ifdef ORBIS_WITH_GUI
#include "host/gui/GuiCommand.h"
#endif

// Builds the command table from the host commands, plus the GUI command in ORBIS_WITH_GUI builds,
// and returns RunCli's result as the exit code.
int main(int argc, char** argv)
{
    orbis::TCommandTable commands;
    orbis::RegisterHostCommands(commands);
#ifdef ORBIS_WITH_GUI
    orbis::RegisterGuiCommand(commands);
#endif
    return orbis::RunCli(commands, argc, argv);
}
