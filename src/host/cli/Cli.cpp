/*
 * Parses the command line, dispatches to a subcommand from a TCommandTable and turns its result,
 * its exceptions and any failure to write standard output into an exit status. RunCommand handles
 * help, version and unknown commands itself, strips the program and command names and calls the
 * command's Run. RunCli then flushes standard output through StandardOutputFailure and replaces
 * the status with 1 when the output did not arrive. gOutputError carries the first write error
 * noted by NoteOutputFailure to that check.
 */
#include "host/cli/Cli.h"

#include "host/cli/CliTexts.h"
#include "platform/SystemErrorText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace orbis
{

namespace
{

constexpr const char* UsagePrefix = "использование: ";

// The errno of the first failed write to standard output, 0 when none was noted.
int gOutputError = 0;

bool IsWriteError(int anError)
{
    // Only these codes count as a reason a write gives; any other errno may come from an unrelated
    // call.
    return anError == ENOSPC || anError == EDQUOT || anError == EFBIG || anError == EPIPE || anError == EIO;
}

std::string WriteErrorReason(int anError)
{
    switch (anError)
    {
    case ENOSPC:
        return "нет места на диске";
    case EDQUOT:
        return "превышена дисковая квота";
    case EFBIG:
        return "файл слишком велик";
    case EPIPE:
        return "канал закрыт читающей стороной";
    case EIO:
        return "ошибка ввода-вывода";
    // 0 means a failure is known but its reason is not.
    case 0:
        return "ошибка записи";
    default:
        return SystemErrorText(anError);
    }
}

} // namespace

void NoteOutputFailure()
{
    // Only the first reason is kept, and only when errno holds a write error.
    if (gOutputError == 0 && IsWriteError(errno))
        gOutputError = errno;
}

std::string StandardOutputFailure()
{
    // A write that failed earlier (a dump stops at it) left its reason in errno, unless other
    // calls came since: only a reason a write gives is believed.
    int error = gOutputError;
    if (error == 0 && (!std::cout || std::ferror(stdout)))
        error = IsWriteError(errno) ? errno : 0;
    // std::cout writes through stdout's buffer; the last of it reaches the file only here, and
    // a full disk or a closed pipe may show only here.
    errno = 0;
    std::cout.flush();
    if (error == 0 && IsWriteError(errno))
        error = errno;
    // errno is cleared again so a reason left by the C++ flush is not taken for one from fflush.
    errno = 0;
    if (std::fflush(stdout) != 0 && error == 0)
        error = errno;
    // The message depends only on the stream states: a reason kept earlier is reported only when
    // cout or stdout shows an error.
    if (!std::cout || std::ferror(stdout))
        return "не удалось записать вывод: " + WriteErrorReason(error);
    return {};
}

TCliArgs::TCliArgs(const std::vector<std::string>& anArgs, const std::map<std::string, int>& anOptions)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < anArgs.size(); ++i)
    {
        const std::string& arg = anArgs[i];
        // "-" alone is a word; "-o" and "--bogus" are options, refused below when unknown.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-')
        {
            FPositional.push_back(arg);
            continue;
        }
        // After "--" every word is positional, a later "--" included.
        if (arg == "--")
        {
            optionsEnded = true;
            continue;
        }
        const auto option = anOptions.find(arg);
        if (option == anOptions.end())
            throw EUsageError("неизвестный параметр " + arg);
        // The entry is created even for a flag taking no values, so Has reports it; repeated
        // occurrences append their values.
        auto& values = FValues[arg];
        for (int n = 0; n < option->second; ++n)
        {
            // An option's values are the next words whatever they look like: with {"--db", 1},
            // "--db -x" gives --db the value -x.
            if (++i >= anArgs.size())
                throw EUsageError("параметру " + arg + " не хватает значения");
            values.push_back(anArgs[i]);
        }
    }
}

const std::string& TCliArgs::Required(std::size_t anIndex, const char* aWhat) const
{
    if (anIndex >= FPositional.size())
        throw EUsageError(std::string("не задан ") + aWhat);
    return FPositional[anIndex];
}

void TCliArgs::AtMost(std::size_t aCount) const
{
    // The first extra word is named: AtMost(1) with "a b" names b.
    if (FPositional.size() > aCount)
        throw EUsageError("лишний аргумент " + FPositional[aCount]);
}

std::string TCliArgs::Value(const std::string& anOption, const std::string& aDefault) const
{
    const auto found = FValues.find(anOption);
    // A flag has no values, so Value returns aDefault for it.
    return found == FValues.end() || found->second.empty() ? aDefault : found->second.back();
}

std::vector<std::string> TCliArgs::Values(const std::string& anOption) const
{
    const auto found = FValues.find(anOption);
    return found == FValues.end() ? std::vector<std::string>{} : found->second;
}

const TCliCommand* TCommandTable::Find(const std::string& aName) const
{
    // Linear search; with duplicate names the first added command wins.
    for (const TCliCommand& command : FCommands)
        if (command.Name == aName)
            return &command;
    return nullptr;
}

std::string TCommandTable::UsageText() const
{
    std::string text;
    for (const TCliCommand& command : FCommands)
        text += std::string(UsagePrefix) + "orbis " + command.Usage + "\n";
    return text;
}

std::string TCommandTable::OverviewText() const
{
    std::string text = CliTexts::Overview;
    text += "\n";
    text += CliTexts::CommandsCaption;
    for (const TCliCommand& command : FCommands)
    {
        text += "  orbis " + command.Usage + "\n";
        if (!command.Summary.empty())
            text += "      " + command.Summary + "\n";
    }
    text += "\n";
    text += CliTexts::CommonOptions;
    text += "\n";
    text += CliTexts::ExitCodes;
    return text;
}

std::string CommandHelpText(const TCliCommand& aCommand)
{
    std::string text = std::string(UsagePrefix) + "orbis " + aCommand.Usage + "\n";
    if (!aCommand.Summary.empty())
        text += "\n" + aCommand.Summary + "\n";
    if (!aCommand.Help.empty())
        text += "\n" + aCommand.Help;
    return text;
}

std::string ProductVersion()
{
    // The four parts come from build-time macros.
    return std::to_string(ORBIS_VERSION_MAJOR) + "." + std::to_string(ORBIS_VERSION_MINOR) + "." +
           std::to_string(ORBIS_VERSION_PATCH) + "." + std::to_string(ORBIS_VERSION_TWEAK);
}

namespace
{

bool IsHelpWord(const std::string& aWord)
{
    return aWord == "--help" || aWord == "-h";
}

/// Whether the command's arguments ask for its help: "--help" or "-h" before any "--".
bool AsksForHelp(const std::vector<std::string>& anArgs)
{
    for (const std::string& arg : anArgs)
    {
        if (arg == "--")
            return false;
        if (IsHelpWord(arg))
            return true;
    }
    return false;
}

} // namespace

int RunCli(const TCommandTable& aTable, int argc, char** argv)
{
    // The output check runs even after a failed command, and its failure takes precedence: the
    // status becomes 1.
    const int status = RunCommand(aTable, argc, argv);
    if (const std::string failure = StandardOutputFailure(); !failure.empty())
    {
        std::cerr << "orbis";
        if (argc > 1)
            std::cerr << " " << argv[1];
        std::cerr << ": " << failure << "\n";
        return 1;
    }
    return status;
}

int RunCommand(const TCommandTable& aTable, int argc, char** argv)
{
    // Skips the program name; with argc 0 the list is empty.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.empty())
    {
        // No command at all is wrong use: the overview goes to stderr with status 2, unlike
        // requested help, which goes to stdout with status 0.
        std::cerr << aTable.OverviewText();
        return ExitCode::Usage;
    }
    if (IsHelpWord(args[0]) || args[0] == "help")
    {
        // "help" followed by an unknown name falls back to the overview.
        if (args.size() > 1)
            if (const TCliCommand* command = aTable.Find(args[1]))
            {
                std::cout << CommandHelpText(*command);
                return ExitCode::Success;
            }
        std::cout << aTable.OverviewText();
        return ExitCode::Success;
    }
    if (args[0] == "--version")
    {
        std::cout << "orbis " << ProductVersion() << "\n";
        return ExitCode::Success;
    }
    const TCliCommand* command = aTable.Find(args[0]);
    if (!command)
    {
        // A word starting with "-" is reported as an unknown option, any other as an unknown
        // command.
        std::cerr << "orbis: " << (args[0].starts_with("-") ? "неизвестный параметр " : "неизвестная команда ")
                  << args[0] << "\n"
                  << aTable.UsageText() << CliTexts::MoreHelp;
        return ExitCode::Usage;
    }
    // The command sees only its own arguments.
    args.erase(args.begin());
    if (AsksForHelp(args))
    {
        std::cout << CommandHelpText(*command);
        return ExitCode::Success;
    }
    try
    {
        // EUsageError is caught first so wrong use gets status 2 and the usage line; any other
        // exception is a failure with status 1.
        return command->Run(args);
    }
    catch (const EUsageError& e)
    {
        // Flushing stdout first keeps output the command already wrote from being held back behind
        // the error message.
        std::cout.flush();
        std::cerr << "orbis " << command->Name << ": " << e.what() << "\n"
                  << UsagePrefix << "orbis " << command->Usage << "\n"
                  << "Подробнее: orbis " << command->Name << " --help\n";
        return ExitCode::Usage;
    }
    catch (const std::exception& e)
    {
        std::cout.flush();
        std::cerr << e.what() << "\n";
        return ExitCode::Failure;
    }
}

} // namespace orbis
