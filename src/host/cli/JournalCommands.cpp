/*
 * Implements two journal commands. `imports` lists every import journal entry from a read-only
 * database, either as indented text or as one JSON object with an "imports" array. `remove-import`
 * parses a positive import number, opens an existing database and has the journal remove that
 * import and its objects. It passes ProcessMayRun so the journal can ask whether the process that
 * recorded the import may still be running. RegisterJournalCommands adds both commands with their
 * usage lines and help texts.
 */
#include "host/cli/JournalCommands.h"

#include "base/JsonWriter.h"
#include "host/cli/Cli.h"
#include "host/cli/CliTexts.h"
#include "host/cli/ProcessIdentity.h"
#include "host/storage/ImportJournal.h"
#include "host/storage/MapDatabase.h"

#include <cstdio>
#include <iostream>

namespace orbis
{

namespace
{

// This is the same default as TImportOptions::Database, so without --db these commands read the
// database that imports write to.
constexpr const char* DefaultDatabase = "orbis.sqlite";

// Seconds and rates are shown with two decimals, so 3.14159 gives "3.14".
std::string Fixed(double aValue)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", aValue);
    return text;
}

// Each entry becomes one block: a header with number, status and times, one line per recorded
// file, a line with encoding, style and chain, and a line of counters.
void WriteText(const std::vector<TJournalEntry>& anEntries, std::ostream& anOutput)
{
    if (anEntries.empty())
    {
        anOutput << "Журнал импорта пуст\n";
        return;
    }
    for (const TJournalEntry& entry : anEntries)
    {
        // An import that has not finished has an empty Finished, and only its start time is shown.
        anOutput << "Импорт " << entry.Number << ": " << JournalStatusText(entry.Status) << ", " << entry.Started
                 << (entry.Finished.empty() ? "" : " — " + entry.Finished) << "\n";
        for (const TJournalFile& file : entry.Files)
            anOutput << "  " << file.Role << " " << file.Path << " (" << file.Size << " байт, SHA-256 " << file.Sha256
                     << ")\n";
        anOutput << "  кодировка " << entry.CodePage << " — " << entry.EncodingReason << "; стиль " << entry.Style
                 << "; цепочка " << (entry.Chain.empty() ? "<>" : entry.Chain) << "\n";
        anOutput << "  таблица " << (entry.TableName.empty() ? "-" : entry.TableName) << "; записей " << entry.Records
                 << ", обработано " << entry.Processed << ", импортировано " << entry.Imported << ", с ошибками "
                 << entry.Failed << ", пропущено " << entry.Skipped << "; " << Fixed(entry.Seconds) << " с, "
                 << Fixed(entry.Rate) << " объектов/с\n";
    }
}

// The JSON form carries more than the text form: the log, machine, process and object ranges. An
// unfinished import gets "finished": null rather than an empty string.
void WriteJson(const std::vector<TJournalEntry>& anEntries, std::ostream& anOutput)
{
    TJsonWriter json;
    json.BeginObject().Key("imports").BeginArray();
    for (const TJournalEntry& entry : anEntries)
    {
        json.BeginObject();
        json.Key("number").Integer(entry.Number);
        json.Key("status").String(JournalStatusText(entry.Status));
        json.Key("started").String(entry.Started);
        json.Key("finished");
        if (entry.Finished.empty())
            json.Null();
        else
            json.String(entry.Finished);
        json.Key("files").BeginArray();
        for (const TJournalFile& file : entry.Files)
            json.BeginObject()
                .Key("role")
                .String(file.Role)
                .Key("path")
                .String(file.Path)
                .Key("size")
                .Integer(file.Size)
                .Key("sha256")
                .String(file.Sha256)
                .EndObject();
        json.EndArray();
        json.Key("codePage").Integer(entry.CodePage);
        json.Key("encodingReason").String(entry.EncodingReason);
        json.Key("style").String(entry.Style);
        json.Key("chain").String(entry.Chain);
        json.Key("table").String(entry.TableName);
        json.Key("records").Integer(entry.Records);
        json.Key("processed").Integer(entry.Processed);
        json.Key("imported").Integer(entry.Imported);
        json.Key("failed").Integer(entry.Failed);
        json.Key("skipped").Integer(entry.Skipped);
        json.Key("seconds").Number(entry.Seconds);
        json.Key("rate").Number(entry.Rate);
        json.Key("log").String(entry.Log);
        json.Key("machine").String(entry.Machine);
        json.Key("process").Integer(entry.Process);
        json.Key("objects").BeginArray();
        // Each object range becomes a two-element array [first, last].
        for (const auto& [first, last] : entry.Objects)
            json.BeginArray().Integer(first).Integer(last).EndArray();
        json.EndArray();
        json.EndObject();
    }
    json.EndArray().EndObject();
    anOutput << json.Text() << "\n";
}

int Imports(const std::vector<std::string>& anArgs)
{
    const TCliArgs args(anArgs, {{"--db", 1}, {"--json", 0}});
    args.AtMost(0);
    // Listing only reads the journal, so the database is opened read-only.
    const auto db = TMapDatabase::Open(args.Value("--db", DefaultDatabase), TOpenMode::omReadOnly);
    const std::vector<TJournalEntry> entries = TImportJournal(*db).List();
    if (args.Has("--json"))
        WriteJson(entries, std::cout);
    else
        WriteText(entries, std::cout);
    return ExitCode::Success;
}

int RemoveImport(const std::vector<std::string>& anArgs)
{
    const TCliArgs args(anArgs, {{"--db", 1}});
    args.AtMost(1);
    const std::string& text = args.Required(0, "номер импорта");
    std::int64_t number = 0;
    // The number is parsed by hand, so only decimal digits pass; signs, spaces and letters are
    // refused. The bound is checked before each multiplication, which keeps the value below about
    // 10^13, far inside int64. "0012" gives 12.
    for (const char c : text)
    {
        if (c < '0' || c > '9' || number > 1'000'000'000'000)
            throw EUsageError("неверный номер импорта " + text);
        number = number * 10 + (c - '0');
    }
    // An empty text and any all-zero text, such as "0" or "000", are refused, since they give 0.
    if (text.empty() || number == 0)
        throw EUsageError("неверный номер импорта " + text);
    // Removal writes, so the database is opened with omExisting instead of read-only.
    const auto db = TMapDatabase::Open(args.Value("--db", DefaultDatabase), TOpenMode::omExisting);
    // ProcessMayRun tells the journal whether the importing process on the recorded machine could
    // still be alive; the result is the number of objects removed.
    const std::int64_t removed = TImportJournal(*db).Remove(number, ProcessMayRun);
    std::cout << "Импорт " << number << " отменен: удалено объектов " << removed << "\n";
    return ExitCode::Success;
}

} // namespace

void RegisterJournalCommands(TCommandTable& aTable)
{
    using namespace CliTexts;
    // Each entry gives the command name, its usage line, the handler, and its short and long help
    // texts.
    aTable.Add({"imports", "imports [--db ФАЙЛ] [--json]", Imports, ImportsSummary, ImportsHelp});
    aTable.Add({"remove-import", "remove-import N [--db ФАЙЛ]", RemoveImport, RemoveImportSummary, RemoveImportHelp});
}

} // namespace orbis
