/*
 * Defines the host's command-line subcommands and registers them in a command table. Each handler
 * declares its options and how many values each takes, limits the positional arguments, then calls
 * a library routine that prints to standard output. Bad arguments raise EUsageError. Most handlers
 * return 0, while import and addon list pass on a status of their own.
 */
#include "base/MessageFormat.h"
#include "base/NumberFormat.h"
#include "dbf/DbfReport.h"
#include "host/addons/AddonLoader.h"
#include "host/cli/AddOnCommands.h"
#include "host/cli/Cli.h"
#include "host/cli/CliTexts.h"
#include "host/cli/JournalCommands.h"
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

// Used whenever --db is absent.
constexpr const char* DefaultDatabase = "orbis.sqlite";

int Init(const std::vector<std::string>& anArgs)
{
    // Each pair is an option and how many values follow it; --db takes one.
    const TCliArgs args(anArgs, {{"--db", 1}});
    // No positional arguments are accepted.
    args.AtMost(0);
    const std::string file = args.Value("--db", DefaultDatabase);
    // Opened only for the side effect of creating the file; the handle is not kept.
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
    // WriteDump stops as soon as the stream fails and leaves the failure in it; the state is
    // checked afterwards and passed to NoteOutputFailure, while this handler still returns 0.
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
                                 {"--table", 1},
                                 {"--no-error-log", 0},
                                 {"--no-grow", 0},
                                 {"--with-zm", 0},
                                 {"--recursive", 0},
                                 {"--quiet", 0}});
    // At least one input is required; all positionals become inputs.
    args.Required(0, "shp-файл или папка");
    TImportOptions options;
    options.Inputs = args.Positional();
    options.Recursive = args.Has("--recursive");
    options.Database = args.Value("--db", DefaultDatabase);
    options.Style = args.Value("--style");
    // Left unset when absent, so the encoding advisor chooses.
    if (args.Has("--encoding"))
        options.Encoding = args.Value("--encoding");
    options.Transform = args.Value("--transform");
    options.Table = args.Value("--table");
    // An explicitly empty --table is rejected, while an absent one leaves Table empty and the
    // session keeps its own table name.
    if (args.Has("--table") && options.Table.empty())
        throw EUsageError("пустое имя таблицы");
    options.ErrorLog = !args.Has("--no-error-log");
    options.GrowTerritory = !args.Has("--no-grow");
    options.WithZM = args.Has("--with-zm");
    options.Quiet = args.Has("--quiet");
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
            // The cap is checked before each multiply, so the int cannot overflow. "1000000" is
            // accepted, but "10000000" is rejected when its seventh digit is reached. A sign or
            // any non-digit is rejected.
            if (c < '0' || c > '9' || value > 100000)
                throw EUsageError("неверное число строк " + text);
            value = value * 10 + (c - '0');
        }
        // An empty value skips the loop, so it is rejected here.
        if (text.empty())
            throw EUsageError("неверное число строк");
        rows = value;
    }
    const std::optional<std::uint32_t> forced =
        args.Has("--encoding") ? ParseEncodingOption(args.Value("--encoding")) : std::nullopt;
    // The header is always read as Windows-1251; only the preview uses the chosen code page.
    std::cout << ShapeInfoText(file, TEncoding::enWindows1251, args.Has("--with-zm"));
    if (rows)
    {
        // The advisor runs only when a preview is requested and no code page was forced.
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
        // Same digit parse as --rows, with the same overflow cap.
        for (const char c : text)
        {
            if (c < '0' || c > '9' || value > 100000)
                throw EUsageError("неверная кодовая страница " + text);
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        if (text.empty())
            throw EUsageError("неверная кодовая страница");
        // Left empty when absent, leaving the code page to DbfToJson.
        codePage = value;
    }
    std::cout << DbfToJson(args.Required(0, "dbf-файл"), codePage) << "\n";
    return 0;
}

int Chain(const std::vector<std::string>& anArgs)
{
    // --point takes two values and may repeat; Values returns them flattened, as X1 Y1 X2 Y2.
    const TCliArgs args(anArgs, {{"--point", 2}});
    args.AtMost(1);
    const std::vector<std::string> values = args.Values("--point");
    std::vector<TDPoint> points;
    // Reads the values in pairs; an unpaired trailing value is ignored.
    for (std::size_t i = 0; i + 1 < values.size(); i += 2)
    {
        TDPoint point;
        // Parses with the invariant format, so "1.5" uses a dot whatever the locale.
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
    // The first positional selects the action, and the positional limit depends on it.
    const std::string& action = args.Required(0, "режим (register или list)");
    if (action == "register")
    {
        // Allows the action plus the module path.
        args.AtMost(2);
        const std::string& module = args.Required(1, "модуль");
        // --inactive registers the module as not active.
        RegisterAddOnModule(module, args.Value("--app-key"), !args.Has("--inactive"));
        std::cout << "Зарегистрирован модуль " << module << "\n";
        return 0;
    }
    if (action == "list")
    {
        args.AtMost(1);
        // Exits with 1 when listing fails.
        return ListAddOns(std::cout) ? 0 : 1;
    }
    throw EUsageError("неизвестное действие " + action);
}

} // namespace

// Each entry gives the name, usage line, handler, summary and help. Import and chain append the
// transform-chain grammar to their help.
void RegisterHostCommands(TCommandTable& aTable)
{
    using namespace CliTexts;
    aTable.Add({"init", "init [--db ФАЙЛ]", Init, InitSummary, InitHelp});
    aTable.Add({"tree", "tree [--db ФАЙЛ]", Tree, TreeSummary, TreeHelp});
    aTable.Add({"import",
                "import ФАЙЛ_ИЛИ_ПАПКА... [--db ФАЙЛ] [--style СТИЛЬ] [--encoding КОДИРОВКА] "
                "[--transform ЦЕПОЧКА] [--table ИМЯ] [--no-error-log] [--no-grow] [--with-zm] [--recursive] "
                "[--quiet]",
                Import, ImportSummary, std::string(ImportHelp) + "\n" + ChainGrammar});
    aTable.Add({"dump", "dump [--db ФАЙЛ]", Dump, DumpSummary, DumpHelp});
    RegisterJournalCommands(aTable);
    aTable.Add({"info", "info ФАЙЛ [--rows N] [--encoding КОДИРОВКА] [--with-zm]", Info, InfoSummary, InfoHelp});
    aTable.Add({"dbf", "dbf ФАЙЛ [--codepage N]", Dbf, DbfSummary, DbfHelp});
    aTable.Add({"chain", "chain ЦЕПОЧКА [--point X Y]...", Chain, ChainSummary,
                std::string(ChainHelp) + "\n" + ChainGrammar});
    aTable.Add({"addon", "addon register МОДУЛЬ [--app-key КЛЮЧ] [--inactive] | addon list", AddOn, AddOnSummary,
                AddOnHelp});
}

} // namespace orbis
