#pragma once

#include "base/Error.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orbis
{

/// Wrong use of the command line: the command ends with exit status 2 and its usage.
class EUsageError : public EError
{
public:
    using EError::EError;
};

/// The arguments of one command: positional words and options. Options are declared with the
/// number of values each takes (0 for a flag); an option may be repeated. "--" ends the options.
/// Any other word starting with "-" is an option: an unknown one, or a missing value, raises
/// EUsageError before the command does any work.
class TCliArgs
{
public:
    TCliArgs(const std::vector<std::string>& anArgs, const std::map<std::string, int>& anOptions);

    const std::vector<std::string>& Positional() const { return FPositional; }
    /// The positional word at anIndex; raises EUsageError naming aWhat when it is missing.
    const std::string& Required(std::size_t anIndex, const char* aWhat) const;
    /// Raises EUsageError when more than aCount positional words were given.
    void AtMost(std::size_t aCount) const;

    bool Has(const std::string& anOption) const { return FValues.contains(anOption); }
    /// The value of the last occurrence of the option, or aDefault.
    std::string Value(const std::string& anOption, const std::string& aDefault = {}) const;
    /// Every value of every occurrence, in order.
    std::vector<std::string> Values(const std::string& anOption) const;

private:
    std::vector<std::string> FPositional;
    std::map<std::string, std::vector<std::string>> FValues;
};

/// One subcommand of `orbis`: its name, its usage line (without "orbis "), what it runs (returning
/// the exit status; raising EUsageError for wrong use and any other exception for a failure), a
/// one-line summary for `orbis --help` and the text `orbis CMD --help` prints after the usage.
struct TCliCommand
{
    std::string Name;
    std::string Usage;
    std::function<int(const std::vector<std::string>& anArgs)> Run;
    std::string Summary;
    std::string Help;
};

/// Exit statuses of every command.
namespace ExitCode
{
inline constexpr int Success = 0;        ///< done; for an import: every record became an object
inline constexpr int Failure = 1;        ///< the command failed; the message is on stderr
inline constexpr int Usage = 2;          ///< wrong use of the command line
inline constexpr int Incomplete = 3;     ///< an import ran to its end but some records did not become objects
inline constexpr int Interrupted = 130;  ///< stopped by the user (SIGINT or SIGTERM)
} // namespace ExitCode

/// The subcommands the executable offers. The Qt-free host registers its own
/// (RegisterHostCommands); a build with the desktop window adds `gui` to the same table.
class TCommandTable
{
public:
    void Add(TCliCommand aCommand) { FCommands.push_back(std::move(aCommand)); }
    const TCliCommand* Find(const std::string& aName) const;
    const std::vector<TCliCommand>& Commands() const { return FCommands; }
    /// "использование: orbis ..." lines of every command.
    std::string UsageText() const;
    /// What `orbis --help` prints: what orbis is, every command with its usage and summary, the
    /// exit statuses and where to read more.
    std::string OverviewText() const;

private:
    std::vector<TCliCommand> FCommands;
};

/// Registers init, tree, import, dump, info, dbf, chain and addon.
void RegisterHostCommands(TCommandTable& aTable);

/// What `orbis CMD --help` prints for the command.
std::string CommandHelpText(const TCliCommand& aCommand);

/// The version the add-on's wizard shows in its caption ("1.0.0.0").
std::string ProductVersion();

/// Runs the command named by argv[1] and returns its exit status (ExitCode): "--help"/"-h" on
/// orbis or any command prints the help on stdout; a failure prints its message on stderr (1);
/// wrong usage prints the message and the usage line on stderr (2). Output that could not be
/// written in full (a full disk, a closed pipe) is a failure as well: status 1 and a message.
int RunCli(const TCommandTable& aTable, int argc, char** argv);
/// RunCli without the check of the output.
int RunCommand(const TCommandTable& aTable, int argc, char** argv);

/// Flushes standard output: "" when everything written to it arrived, else a text saying what
/// went wrong ("не удалось записать вывод: нет места на диске").
std::string StandardOutputFailure();
/// Keeps the reason of a write to standard output that just failed (errno) for that text; for
/// a command that stops at the failure and does other work before it ends.
void NoteOutputFailure();

} // namespace orbis
