#include "base/MessageFormat.h"
#include "base/NumberFormat.h"
#include "dbf/DbfReport.h"
#include "host/addons/AddonLoader.h"
#include "host/cli/AddOnCommands.h"
#include "host/cli/Cli.h"
#include "host/cli/DumpWriter.h"
#include "host/objects/HostApplication.h"
#include "host/cli/ImportCommand.h"
#include "import/ImportSummary.h"
#include "shape/CodePageNames.h"
#include "shape/EncodingAdvisor.h"
#include "shape/Messages.h"
#include "shape/TablePreview.h"
#include "transform/ChainReport.h"

#include <iostream>

namespace orbis
{

namespace
{

constexpr const char* DefaultDatabase = "orbis.sqlite";

int Init(const std::vector<std::string>& anArgs)
{
    const TCliArgs args(anArgs, {{"--db", 1}});
    args.AtMost(0);
    const std::string file = args.Value("--db", DefaultDatabase);
    TMapDatabase::Open(file, TOpenMode::omCreateNew);
    std::cout << "Создана база данных " << file << "\n";
    return 0;
}

int Tree(const std::vector<std::string>& anArgs)
{
    const TCliArgs args(anArgs, {{"--db", 1}});
    args.AtMost(0);
    const auto db = TMapDatabase::Open(args.Value("--db", DefaultDatabase), TOpenMode::omReadOnly);
    WriteTree(*db, std::cout);
    return 0;
}

int Dump(const std::vector<std::string>& anArgs)
{
    const TCliArgs args(anArgs, {{"--db", 1}});
    args.AtMost(0);
    const auto db = TMapDatabase::Open(args.Value("--db", DefaultDatabase), TOpenMode::omReadOnly);
    WriteDump(*db, std::cout);
    if (!std::cout)
        NoteOutputFailure();
    return 0;
}

int Import(const std::vector<std::string>& anArgs)
{
    const TCliArgs args(anArgs, {{"--db", 1},
                                 {"--style", 1},
                                 {"--encoding", 1},
                                 {"--transform", 1},
                                 {"--no-error-log", 0},
                                 {"--no-grow", 0},
                                 {"--with-zm", 0}});
    args.AtMost(1);
    TImportOptions options;
    options.ShapeFile = args.Required(0, "shp-файл");
    options.Database = args.Value("--db", DefaultDatabase);
    options.Style = args.Value("--style");
    if (args.Has("--encoding"))
        options.Encoding = args.Value("--encoding");
    options.Transform = args.Value("--transform");
    options.ErrorLog = !args.Has("--no-error-log");
    options.GrowTerritory = !args.Has("--no-grow");
    options.WithZM = args.Has("--with-zm");
    return RunImport(options);
}

int Info(const std::vector<std::string>& anArgs)
{
    const TCliArgs args(anArgs, {{"--rows", 1}, {"--encoding", 1}, {"--with-zm", 0}});
    args.AtMost(1);
    const std::string& file = args.Required(0, "shp-файл");
    // Options are checked before anything is printed.
    std::optional<int> rows;
    if (args.Has("--rows"))
    {
        const std::string text = args.Value("--rows");
        int value = 0;
        for (const char c : text)
        {
            if (c < '0' || c > '9' || value > 100000)
                throw EUsageError("неверное число строк " + text);
            value = value * 10 + (c - '0');
        }
        if (text.empty())
            throw EUsageError("неверное число строк");
        rows = value;
    }
    const std::optional<std::uint32_t> forced =
        args.Has("--encoding") ? ParseEncodingOption(args.Value("--encoding")) : std::nullopt;
    std::cout << ShapeInfoText(file, TEncoding::enWindows1251, args.Has("--with-zm"));
    if (rows)
    {
        const std::uint32_t codePage = forced ? *forced : AdviseEncodingOfFile(file).CodePage;
        std::cout << "\n" << FormatMessage(SPreviewCaption, {CodePageCaption(codePage)}) << "\n";
        std::cout << TablePreviewText(ReadTablePreview(file, codePage, *rows));
    }
    return 0;
}

int Dbf(const std::vector<std::string>& anArgs)
{
    const TCliArgs args(anArgs, {{"--codepage", 1}});
    args.AtMost(1);
    std::optional<std::uint32_t> codePage;
    if (args.Has("--codepage"))
    {
        const std::string text = args.Value("--codepage");
        std::uint32_t value = 0;
        for (const char c : text)
        {
            if (c < '0' || c > '9' || value > 100000)
                throw EUsageError("неверная кодовая страница " + text);
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        if (text.empty())
            throw EUsageError("неверная кодовая страница");
        codePage = value;
    }
    std::cout << DbfToJson(args.Required(0, "dbf-файл"), codePage) << "\n";
    return 0;
}

int Chain(const std::vector<std::string>& anArgs)
{
    const TCliArgs args(anArgs, {{"--point", 2}});
    args.AtMost(1);
    const std::vector<std::string> values = args.Values("--point");
    std::vector<TDPoint> points;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2)
    {
        TDPoint point;
        if (!TryStrToFloatInvariant(values[i], point.X) || !TryStrToFloatInvariant(values[i + 1], point.Y))
            throw EUsageError("неверная точка " + values[i] + " " + values[i + 1]);
        points.push_back(point);
    }
    std::cout << ChainReport(args.Required(0, "цепочка"), points);
    return 0;
}

int AddOn(const std::vector<std::string>& anArgs)
{
    const TCliArgs args(anArgs, {{"--app-key", 1}, {"--inactive", 0}});
    const std::string& action = args.Required(0, "режим (register или list)");
    if (action == "register")
    {
        args.AtMost(2);
        const std::string& module = args.Required(1, "модуль");
        RegisterAddOnModule(module, args.Value("--app-key"), !args.Has("--inactive"));
        std::cout << "Зарегистрирован модуль " << module << "\n";
        return 0;
    }
    if (action == "list")
    {
        args.AtMost(1);
        return ListAddOns(std::cout) ? 0 : 1;
    }
    throw EUsageError("неизвестное действие " + action);
}

} // namespace

void RegisterHostCommands(TCommandTable& aTable)
{
    aTable.Add({"init", "init [--db FILE]", Init});
    aTable.Add({"tree", "tree [--db FILE]", Tree});
    aTable.Add({"import",
                "import SHP [--db FILE] [--style ID_OR_NAME] [--encoding auto|1251|866|utf8|CODEPAGE] "
                "[--transform CHAIN] [--no-error-log] [--no-grow] [--with-zm]",
                Import});
    aTable.Add({"dump", "dump [--db FILE]", Dump});
    aTable.Add({"info", "info SHP [--rows N] [--encoding auto|CODEPAGE] [--with-zm]", Info});
    aTable.Add({"dbf", "dbf FILE [--codepage N]", Dbf});
    aTable.Add({"chain", "chain CHAIN [--point X Y]...", Chain});
    aTable.Add({"addon", "addon register MODULE [--app-key KEY] [--inactive] | addon list", AddOn});
}

} // namespace orbis
