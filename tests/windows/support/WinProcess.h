#pragma once

#include <string>
#include <vector>

// Small pieces of the system for the Windows tests, kept apart from the COM declarations of the
// boundary (the system's headers cannot meet them in one file).

namespace orbis::wintest
{

/// Runs a command line (UTF-8) and waits for it; its exit code, or -1 when it could not start.
int RunProgram(const std::string& aCommandLine);

/// The folder of the running test program, without a trailing separator (UTF-8).
std::string ProgramFolder();

/// Whether two paths name the same file (the system's comparison: case does not matter).
bool SameFile(const std::string& a, const std::string& b);

/// The program's arguments as UTF-8 (the system's wide command line, so any name survives).
std::vector<std::string> CommandLineArguments();

/// Writes bytes to a file (UTF-8 name); false when it cannot be written.
bool WriteWholeFile(const std::string& aFileName, const std::string& aBytes);

} // namespace orbis::wintest
