#include "host/cli/ImportCommand.h"

#include "base/MessageFormat.h"
#include "addon/Z7ErrorService.h"
#include "host/cli/BatchSummary.h"
#include "host/cli/Cli.h"
#include "host/cli/ImportFiles.h"
#include "host/cli/JournalFiles.h"
#include "host/cli/ProcessIdentity.h"
#include "host/cli/ProgressBar.h"
#include "host/cli/StopSignals.h"
#include "host/objects/HostApplication.h"
#include "host/storage/ImportJournal.h"
#include "host/storage/postgres/PgAddress.h"
#include "host/storage/postgres/PgGeometry.h"
#include "host/storage/postgres/PgMessages.h"
#include "shape/ProjectionFile.h"
#include "import/ImportMessages.h"
#include "import/ImportSession.h"
#include "shape/CodePageNames.h"
#include "shape/CompanionFiles.h"
#include "shape/Messages.h"
#include "transform/CoordSpace.h"
#include "transform/TransformData.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace orbis
{

namespace
{

/// The import session's view of this host: the automation root and the add-on services, all on
/// the one application object; failing service calls leave their text in its error service.
TImportHost ImportHostOf(THostApplication& anApp)
{
    SetHostErrorService(TComPtr<IZ7ErrorInfo>(static_cast<IZ7ErrorInfo*>(&anApp)));
    TImportHost host;
    host.Orbis = TComPtr<IOrbisApplication>(static_cast<IOrbisApplication*>(&anApp));
    host.MapProject.Assign(TComPtr<IZ7MapProject>(static_cast<IZ7MapProject*>(&anApp)));
    host.GISDatabase.Assign(TComPtr<IZ7GISDatabase>(static_cast<IZ7GISDatabase*>(&anApp)));
    return host;
}

void WriteLine(const TImportOptions& anOptions, const std::string& aText)
{
    if (!anOptions.ErrorLog)
        return;
    std::fwrite(aText.data(), 1, aText.size(), stdout);
    std::fputc('\n', stdout);
}

/// How often a running import tells the journal its objects, in processed records.
constexpr std::int32_t JournalProgressRecords = 500;

std::string UtcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

/// The options every file shares, checked once before any file is touched.
struct TCheckedOptions
{
    std::optional<std::uint32_t> ForcedCodePage;
    TCoordSpace Space;
};

TCheckedOptions CheckOptions(const TImportOptions& anOptions)
{
    TCheckedOptions checked;
    checked.ForcedCodePage = anOptions.Encoding ? ParseEncodingOption(*anOptions.Encoding) : std::nullopt;
    InitCoordSpace(checked.Space);
    if (!anOptions.Transform.empty())
    {
        TTransformData chain;
        try
        {
            chain.LoadFromStreamText(anOptions.Transform);
        }
        catch (const std::exception& e)
        {
            throw EUsageError(std::string("неверная цепочка преобразований: ") + e.what());
        }
        chain.AddToCoordSpace(checked.Space);
    }
    if (anOptions.Database.empty())
        throw EUsageError("не задан файл базы данных");
    return checked;
}

/// On a PostgreSQL database, the imported table becomes a PostGIS layer. The import itself is
/// stored already: a failure here is told and leaves it as it is.
void PublishPostgisLayer(TMapDatabase& aDb, const TJournalEntry& anEntry)
{
    std::string table = anEntry.TableName;
    for (const auto& semTable : aDb.SemTables())
        if (semTable->Name == anEntry.TableName && semTable->Storage)
            table = semTable->Storage->Name;
    int srid = 0;
    if (!anEntry.Files.empty() && anEntry.Files.front().Role == "shp")
        if (const auto system = ReadCoordinateSystemName(anEntry.Files.front().Path))
            srid = SridOfCoordinateSystem(system->Name);
    try
    {
        if (!table.empty() && !PgPublishGeometry(aDb.Connection(), table, srid))
            std::cerr << PgMessages::NoPostgis << "\n";
    }
    catch (const std::exception& e)
    {
        std::cerr << FormatMessage(PgMessages::GeometryNotWritten, {e.what()}) << "\n";
    }
}

/// The database of one file's import: opened only after the file passed its checks, created when
/// missing, and removed again when this run created it and the import failed, so a failed command
/// leaves no database behind.
class TImportDatabase
{
public:
    TImportDatabase(THostApplication& anApp, const std::string& aFileName) : FApp(anApp), FFileName(aFileName)
    {
        // A server database is never removed again: other imports may be writing into it.
        if (IsPostgresAddress(aFileName))
        {
            FApp.OpenDatabase(aFileName, TOpenMode::omCreateIfMissing);
            return;
        }
        // Only a file this run brings into being is removed again: a stub that counts as missing
        // (empty, or a creation cut short) is replaced but not taken away.
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(aFileName, error)))
        {
            try
            {
                FApp.OpenDatabase(aFileName, TOpenMode::omCreateNew);
                FCreated = true;
                return;
            }
            catch (const EError&)
            {
                // Another process created it meanwhile: it is used as an existing one below.
                if (!std::filesystem::exists(aFileName, error))
                    throw;
            }
        }
        FApp.OpenDatabase(aFileName, TOpenMode::omCreateIfMissing);
    }
    ~TImportDatabase()
    {
        if (FCreated && !FKept)
        {
            FApp.CloseDatabase();
            std::error_code error;
            for (const char* suffix : {"", "-wal", "-shm"})
                std::filesystem::remove(FFileName + suffix, error);
        }
    }
    TImportDatabase(const TImportDatabase&) = delete;
    TImportDatabase& operator=(const TImportDatabase&) = delete;

    /// The import used the database: it stays, whatever follows.
    void Keep() { FKept = true; }

private:
    THostApplication& FApp;
    std::string FFileName;
    bool FCreated = false;
    bool FKept = false;
};

/// Imports one file; raises on a failure (nothing changed before the import starts).
TFileOutcome ImportOneFile(const std::string& aFile, const TImportOptions& anOptions, const TCheckedOptions& aChecked)
{
    const auto start = std::chrono::steady_clock::now();
    TFileOutcome outcome;
    outcome.File = aFile;

    TComPtr<THostApplication> app(new THostApplication());
    TImportSession session(ImportHostOf(*app.Get()));
    struct TErrorServiceReset
    {
        ~TErrorServiceReset() { SetHostErrorService({}); }
    } errorServiceReset;

    TJournalEntry entry;
    // Before the session opens the files: the dBASE reader may correct a header in place.
    TJournalFiles journalFiles(aFile);
    entry.Chain = anOptions.Transform;
    session.Open(aFile, TEncoding::enWindows1251, TOpenFaults::ofNamingFile);
    // A code page given on the command line is taken as it is; otherwise the advisor chooses (a
    // .cpg first, in any spelling) and says what it chose and why.
    if (aChecked.ForcedCodePage)
    {
        session.SetCodePage(*aChecked.ForcedCodePage);
        entry.CodePage = *aChecked.ForcedCodePage;
        entry.EncodingReason = "задана параметром --encoding " + *anOptions.Encoding;
    }
    else
    {
        const TEncodingAdvice advice = session.Advice();
        session.SetCodePage(advice.CodePage);
        entry.CodePage = advice.CodePage;
        entry.EncodingReason = advice.Reason;
        std::cerr << FormatMessage(SAdviceChosen, {CodePageCaption(advice.CodePage), advice.Reason}) << "\n";
    }
    session.SetImportZM(anOptions.WithZM);
    if (!anOptions.Table.empty())
        session.SetTableBaseName(anOptions.Table);
    for (const std::string& note : session.Notes())
        std::cerr << note << "\n";
    session.SetLog(
        [&](const std::string& aText)
        {
            WriteLine(anOptions, aText);
            entry.Log += aText;
            entry.Log += '\n';
        });

    TImportDatabase database(*app.Get(), anOptions.Database);
    const std::string style = session.ResolveStyle(anOptions.Style);
    entry.Style = style;
    if (TStopSignals::Requested())
    {
        outcome.Status = ExitCode::Interrupted;
        return outcome;
    }

    // The import starts here: only now may the territory grow, and the journal hears of it.
    database.Keep();
    TMapDatabase& mapDb = app->MapDb();
    // Nothing else uses this database or this thread while the import runs. On a server the batch
    // is written as it is committed: a writer thread would hold the writers' lock for the whole
    // batch and keep the other importers of the team waiting.
    if (!IsPostgresAddress(anOptions.Database))
        mapDb.EnableBatchWriter();
    TImportJournal journal(mapDb);
    // The same file imported again gets its own table and objects, as the wizard does; say so, so
    // that a repeated run of a script is not a silent doubling. A large file is told about as soon
    // as its digest is known, a moment into the import.
    const auto earlierImport = [&]() -> std::string
    {
        if (!entry.Files.empty() && entry.Files.front().Role == "shp" && !entry.Files.front().Sha256.empty())
            if (const std::int64_t earlier = journal.LatestImportOf(entry.Files.front().Sha256))
                return "Этот файл уже импортирован в базу (импорт " + std::to_string(earlier) +
                       "); объекты добавляются еще раз, отменить импорт: orbis remove-import";
        return {};
    };
    entry.Files = journalFiles.Listed();
    bool digestsSaved = journalFiles.Ready();
    if (const std::string earlier = earlierImport(); !earlier.empty())
        std::cerr << earlier << "\n";
    entry.Started = UtcNow();
    entry.Machine = MachineName();
    entry.Process = getpid();
    entry.Number = journal.Begin(entry);
    outcome.JournalNumber = entry.Number;
    std::cerr << "Импорт записан в журнал под номером " << entry.Number << "\n";
    TObjectRanges objects;
    mapDb.SetObjectAddedHook([&](std::int64_t aNumber) { objects.Add(aNumber); });
    struct THookReset
    {
        TMapDatabase& Db;
        ~THookReset() { Db.SetObjectAddedHook({}); }
    } hookReset{mapDb};

    // The digests of a large set, once read: checked against earlier imports, then recorded. They
    // are recorded again at the end: a batch that failed after them took them back with it.
    const auto saveDigests = [&](TProgressBar* aProgress)
    {
        if (!digestsSaved)
        {
            digestsSaved = true;
            entry.Files = journalFiles.Digested();
            if (const std::string earlier = earlierImport(); !earlier.empty())
            {
                if (aProgress)
                    aProgress->Say(earlier);
                else
                    std::cerr << earlier << "\n";
            }
        }
        journal.SaveFiles(entry.Number, entry.Files);
    };
    const auto finishEntry = [&](TJournalStatus aStatus)
    {
        saveDigests(nullptr);
        entry.Status = aStatus;
        entry.Finished = UtcNow();
        entry.TableName = session.SemTableName();
        entry.Processed = session.ProcessedCount();
        entry.Imported = session.ImportedCount();
        entry.Failed = session.ProcessedCount() - session.ImportedCount();
        entry.Skipped = session.SkippedCount();
        entry.Records = entry.Processed + entry.Skipped;
        entry.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        entry.Rate = entry.Seconds > 0 ? static_cast<double>(entry.Imported) / entry.Seconds : 0.0;
        entry.Objects = objects.Ranges();
        journal.Finish(entry);
    };

    try
    {
        if (anOptions.GrowTerritory)
            session.GrowTerritory();
        else if (!session.FitsTerritory())
            std::cerr << ImportMessages::TerritoryTooSmall << "\n";

        TProgressBar progress(stderr, session.FeatureCount(), !anOptions.Quiet && isatty(STDERR_FILENO) == 1);
        session.Run(style, aChecked.Space,
                    [&]
                    {
                        if (TStopSignals::Requested())
                            session.RequestStop();
                        progress.Update(session.ProcessedCount());
                        if (session.ProcessedCount() % JournalProgressRecords == 0)
                        {
                            journal.SaveProgress(entry.Number, session.SemTableName(), objects.Ranges());
                            if (!digestsSaved && journalFiles.Ready())
                                saveDigests(&progress);
                        }
                    });
        progress.Finish();
    }
    catch (const std::exception& e)
    {
        // The failure is told by the caller; the journal keeps what was committed before it.
        entry.Log += e.what();
        entry.Log += '\n';
        try
        {
            finishEntry(TJournalStatus::jsFailed);
        }
        catch (const std::exception&)
        {
        }
        throw;
    }
    std::fflush(stdout);
    finishEntry(session.Stopped() ? TJournalStatus::jsStopped : TJournalStatus::jsFinished);
    if (IsPostgresAddress(anOptions.Database))
        PublishPostgisLayer(mapDb, entry);

    // The records the run read: the index's count may be wrong in a damaged file.
    outcome.Records = entry.Records;
    outcome.Imported = entry.Imported;
    outcome.Failed = entry.Failed;
    outcome.Seconds = entry.Seconds;
    if (session.Stopped())
        outcome.Status = ExitCode::Interrupted;
    else if (outcome.Imported < outcome.Records)
        outcome.Status = ExitCode::Incomplete;
    else
        outcome.Status = ExitCode::Success;
    return outcome;
}

} // namespace

std::optional<std::uint32_t> ParseEncodingOption(const std::string& aText)
{
    std::string folded = aText;
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (folded == "auto")
        return std::nullopt;
    if (const auto codePage = CodePageOfName(aText))
        return codePage;
    throw EUsageError("неизвестная кодировка " + aText + " (auto, 1251, 866, utf8, 1252, koi8-r, iso-8859-5, gbk...)");
}

int RunImport(const TImportOptions& anOptions)
{
    const TCheckedOptions checked = CheckOptions(anOptions);
    TStopSignals stopSignals;

    std::vector<TFileOutcome> outcomes;
    std::vector<std::string> files;
    for (const std::string& input : anOptions.Inputs)
    {
        try
        {
            for (std::string& file : ShapeFilesOf(input, anOptions.Recursive))
                files.push_back(std::move(file));
        }
        catch (const std::exception& e)
        {
            std::cerr << e.what() << "\n";
            outcomes.push_back({input, ExitCode::Failure});
        }
    }
    const bool batch = files.size() + outcomes.size() > 1;

    for (const std::string& file : files)
    {
        if (TStopSignals::Requested())
            break;
        if (batch && anOptions.ErrorLog)
            WriteLine(anOptions, FormatMessage(SBatchFileHeader, {file}));
        TFileOutcome outcome;
        try
        {
            outcome = ImportOneFile(file, anOptions, checked);
        }
        catch (const EUsageError&)
        {
            throw;
        }
        catch (const std::exception& e)
        {
            std::fflush(stdout);
            std::cerr << e.what() << "\n";
            outcome = TFileOutcome{file, ExitCode::Failure};
        }
        if (outcome.Status == ExitCode::Incomplete)
            std::cerr << IncompleteSummary(outcome) << "\n";
        outcomes.push_back(outcome);
        if (outcome.Status == ExitCode::Interrupted)
            break;
    }
    std::fflush(stdout);
    if (batch)
    {
        std::cout << "\n" << BatchSummaryTable(outcomes);
        std::cout.flush();
    }
    return WorstStatus(outcomes, TStopSignals::Requested());
}

} // namespace orbis
