#include "host/cli/Cli.h"

#include <iostream>

namespace orbis
{

TCliArgs::TCliArgs(const std::vector<std::string>& anArgs, const std::map<std::string, int>& anOptions)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < anArgs.size(); ++i)
    {
        const std::string& arg = anArgs[i];
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0)
        {
            FPositional.push_back(arg);
            continue;
        }
        if (arg == "--")
        {
            optionsEnded = true;
            continue;
        }
        const auto option = anOptions.find(arg);
        if (option == anOptions.end())
            throw EUsageError("неизвестный параметр " + arg);
        auto& values = FValues[arg];
        for (int n = 0; n < option->second; ++n)
        {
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
    if (FPositional.size() > aCount)
        throw EUsageError("лишний аргумент " + FPositional[aCount]);
}

std::string TCliArgs::Value(const std::string& anOption, const std::string& aDefault) const
{
    const auto found = FValues.find(anOption);
    return found == FValues.end() || found->second.empty() ? aDefault : found->second.back();
}

std::vector<std::string> TCliArgs::Values(const std::string& anOption) const
{
    const auto found = FValues.find(anOption);
    return found == FValues.end() ? std::vector<std::string>{} : found->second;
}

const TCliCommand* TCommandTable::Find(const std::string& aName) const
{
    for (const TCliCommand& command : FCommands)
        if (command.Name == aName)
            return &command;
    return nullptr;
}

std::string TCommandTable::UsageText() const
{
    std::string text;
    for (const TCliCommand& command : FCommands)
        text += "usage: orbis " + command.Usage + "\n";
    return text;
}

int RunCli(const TCommandTable& aTable, int argc, char** argv)
{
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
    {
        (args.empty() ? std::cerr : std::cout) << aTable.UsageText();
        return args.empty() ? 2 : 0;
    }
    const TCliCommand* command = aTable.Find(args[0]);
    if (!command)
    {
        std::cerr << "orbis: неизвестная команда " << args[0] << "\n" << aTable.UsageText();
        return 2;
    }
    args.erase(args.begin());
    try
    {
        return command->Run(args);
    }
    catch (const EUsageError& e)
    {
        std::cout.flush();
        std::cerr << "orbis " << command->Name << ": " << e.what() << "\nusage: orbis " << command->Usage
                  << "\n";
        return 2;
    }
    catch (const std::exception& e)
    {
        std::cout.flush();
        std::cerr << e.what() << "\n";
        return 1;
    }
}

} // namespace orbis
