#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orbis
{

class TMapDatabase;

/// One file of an import, as it was when the import began.
struct TJournalFile
{
    std::string Role; ///< "shp", "shx", "dbf" or "cpg"
    std::string Path; ///< absolute
    std::int64_t Size = 0;
    std::string Sha256;
};

/// How an import ended, as the journal records it.
enum class TJournalStatus
{
    jsRunning,  ///< begun and not finished: the process ended without a word
    jsFinished, ///< ran to its end
    jsStopped,  ///< stopped by the user
    jsFailed,   ///< ended by an error
};

/// One import of the journal.
struct TJournalEntry
{
    std::int64_t Number = 0;
    std::string Started;  ///< UTC, ISO 8601
    std::string Finished; ///< UTC, ISO 8601; empty while running
    TJournalStatus Status = TJournalStatus::jsRunning;
    std::vector<TJournalFile> Files;
    std::uint32_t CodePage = 0;
    std::string EncodingReason;
    std::string Style;
    std::string Chain;
    std::string TableName;
    std::int64_t Records = 0;
    std::int64_t Processed = 0;
    std::int64_t Imported = 0;
    std::int64_t Failed = 0;
    std::int64_t Skipped = 0;
    double Seconds = 0;
    double Rate = 0; ///< objects per second
    std::string Log;
    /// Which process ran the import: the machine's name and the process number, so that an import
    /// left running by a killed process can be told from one still running.
    std::string Machine;
    std::int64_t Process = 0;
    /// The numbers of the objects the import created, as closed ranges.
    std::vector<std::pair<std::int64_t, std::int64_t>> Objects;
};

/// The status's text for users ("завершен", "прерван"...).
const char* JournalStatusText(TJournalStatus aStatus);

/// Collects object numbers into closed ranges; numbers come in rising order from one import.
class TObjectRanges
{
public:
    void Add(std::int64_t aNumber);
    const std::vector<std::pair<std::int64_t, std::int64_t>>& Ranges() const { return FRanges; }

private:
    std::vector<std::pair<std::int64_t, std::int64_t>> FRanges;
};

/// The import journal kept in the map database's own tables (orbis_imports, orbis_import_files,
/// orbis_import_objects), created the first time an import is recorded.
class TImportJournal
{
public:
    explicit TImportJournal(TMapDatabase& aDb) : FDb(aDb) {}

    /// Records the start of an import (status running, start time, files and choices); returns
    /// its number.
    std::int64_t Begin(const TJournalEntry& anEntry);
    /// Records the attribute table and the objects made so far, so that a process killed later
    /// leaves them known.
    void SaveProgress(std::int64_t aNumber, const std::string& aTableName,
                      const std::vector<std::pair<std::int64_t, std::int64_t>>& anObjects);
    /// Records the end: status, end time, counts, rate, log, table and objects.
    void Finish(const TJournalEntry& anEntry);
    /// Replaces the import's files by these, once their digests are known (an import starts
    /// before its large files are digested).
    void SaveFiles(std::int64_t aNumber, const std::vector<TJournalFile>& aFiles);

    /// The latest import still in the journal whose main file had this SHA-256; 0 when none.
    std::int64_t LatestImportOf(const std::string& aSha256);

    /// Every import, in order; none when the database never had one.
    std::vector<TJournalEntry> List();

    /// Takes import aNumber back in one transaction: its objects that still exist, its attribute
    /// table (the host's description and the database table) and its journal entry. Refuses (raises
    /// EHostError, nothing changed) when the import is unknown, still running (aIsAlive says whether
    /// the process of a running entry still lives) or a later import wrote into the same table. The database object must not be used for anything but closing afterwards: its
    /// description of the tables is not reloaded. Returns how many objects were deleted.
    std::int64_t Remove(std::int64_t aNumber,
                        const std::function<bool(const std::string& aMachine, std::int64_t aProcess)>& aIsAlive);

private:
    bool Exists();
    void CreateTables();
    void InsertFiles(std::int64_t aNumber, const std::vector<TJournalFile>& aFiles);

    TMapDatabase& FDb;
};

} // namespace orbis
