/*
 * Keeps a journal of imports in three tables of the map database: one row per import, its input
 * files by position, and the closed ranges of object numbers it created. An import calls Begin,
 * which creates the tables on first use and returns the new number, then SaveFiles once digests
 * are known, SaveProgress as objects appear, and Finish at the end. Each of these writes in one
 * transaction and replaces, rather than appends to, the file or range rows. List and
 * LatestImportOf only read, and Remove undoes an import and deletes its rows.
 */
#include "host/storage/ImportJournal.h"

#include "host/storage/HostError.h"
#include "host/storage/MapDatabase.h"

namespace orbis
{

namespace
{

// IF NOT EXISTS lets Begin run this on every import without harm. num, as INTEGER PRIMARY KEY, is
// the rowid that Begin reads back; the other two tables are keyed by import number plus position
// or first object, so WITHOUT ROWID stores them in key order.
constexpr const char* JournalSchema = R"sql(
CREATE TABLE IF NOT EXISTS orbis_imports(num INTEGER PRIMARY KEY, started TEXT NOT NULL, finished TEXT,
                                         status INTEGER NOT NULL, codepage INTEGER NOT NULL,
                                         encoding_reason TEXT NOT NULL, style TEXT NOT NULL, chain TEXT NOT NULL,
                                         table_name TEXT, records INTEGER, processed INTEGER, imported INTEGER,
                                         failed INTEGER, skipped INTEGER, seconds REAL, rate REAL, log TEXT,
                                         machine TEXT NOT NULL, process INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS orbis_import_files(import INTEGER NOT NULL, ord INTEGER NOT NULL, role TEXT NOT NULL,
                                              path TEXT NOT NULL, size INTEGER NOT NULL, sha256 TEXT NOT NULL,
                                              PRIMARY KEY(import, ord)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS orbis_import_objects(import INTEGER NOT NULL, first INTEGER NOT NULL,
                                                last INTEGER NOT NULL, PRIMARY KEY(import, first)) WITHOUT ROWID;
)sql";

} // namespace

const char* JournalStatusText(TJournalStatus aStatus)
{
    switch (aStatus)
    {
    case TJournalStatus::jsRunning:
        return "не завершен";
    case TJournalStatus::jsFinished:
        return "завершен";
    case TJournalStatus::jsStopped:
        return "прерван";
    case TJournalStatus::jsFailed:
        return "ошибка";
    }
    // Reached only for a value outside the four enumerators, which then shows as empty text.
    return "";
}

void TObjectRanges::Add(std::int64_t aNumber)
{
    // Extends the last range only when the number follows it directly: adding 5, 6, 7, 10 gives
    // [5,7] and [10,10]. A repeated or smaller number starts a new range instead of merging.
    if (!FRanges.empty() && FRanges.back().second + 1 == aNumber)
        FRanges.back().second = aNumber;
    else
        FRanges.emplace_back(aNumber, aNumber);
}

bool TImportJournal::Exists()
{
    // Checks sqlite_master so the read methods can return nothing, rather than fail on a missing
    // table, in a database that never recorded an import.
    auto& statement = FDb.Connection().Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'orbis_imports'");
    const bool found = statement.Step();
    statement.Reset();
    return found;
}

void TImportJournal::CreateTables()
{
    FDb.Connection().Exec(JournalSchema);
}

std::int64_t TImportJournal::Begin(const TJournalEntry& anEntry)
{
    TSqlConnection& sql = FDb.Connection();
    TSqliteTransaction transaction(sql);
    // The tables are made here, on the first Begin, so a database that never imported has no
    // journal tables.
    CreateTables();
    sql.Prepare("INSERT INTO orbis_imports(started, status, codepage, encoding_reason, style, chain, machine, "
                "process) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .BindText(1, anEntry.Started)
        .BindInt64(2, static_cast<std::int64_t>(TJournalStatus::jsRunning))
        .BindInt64(3, anEntry.CodePage)
        .BindText(4, anEntry.EncodingReason)
        .BindText(5, anEntry.Style)
        .BindText(6, anEntry.Chain)
        .BindText(7, anEntry.Machine)
        .BindInt64(8, anEntry.Process)
        .Execute();
    // last_insert_rowid is the num just assigned, since num is the rowid; it is read before
    // InsertFiles runs its own inserts.
    auto& last = sql.Prepare("SELECT last_insert_rowid()");
    last.Step();
    const std::int64_t number = last.Int64(0);
    last.Reset();
    InsertFiles(number, anEntry.Files);
    transaction.Commit();
    return number;
}

void TImportJournal::InsertFiles(std::int64_t aNumber, const std::vector<TJournalFile>& aFiles)
{
    // Positions count from 1 in the vector's order, so three files get ord 1, 2, 3; the same path
    // may appear twice because the key is the position.
    std::int64_t ord = 0;
    for (const TJournalFile& file : aFiles)
        FDb.Connection()
            .Prepare("INSERT INTO orbis_import_files(import, ord, role, path, size, sha256) "
                     "VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
            .BindInt64(1, aNumber)
            .BindInt64(2, ++ord)
            .BindText(3, file.Role)
            .BindText(4, file.Path)
            .BindInt64(5, file.Size)
            .BindText(6, file.Sha256)
            .Execute();
}

void TImportJournal::SaveFiles(std::int64_t aNumber, const std::vector<TJournalFile>& aFiles)
{
    TSqlConnection& sql = FDb.Connection();
    TSqliteTransaction transaction(sql);
    // Deleting first makes this a replacement: a second call with fewer files leaves no rows from
    // the first.
    sql.Prepare("DELETE FROM orbis_import_files WHERE import = ?1").BindInt64(1, aNumber).Execute();
    InsertFiles(aNumber, aFiles);
    transaction.Commit();
}

void TImportJournal::SaveProgress(std::int64_t aNumber, const std::string& aTableName,
                                  const std::vector<std::pair<std::int64_t, std::int64_t>>& anObjects)
{
    TSqlConnection& sql = FDb.Connection();
    TSqliteTransaction transaction(sql);
    sql.Prepare("UPDATE orbis_imports SET table_name = ?2 WHERE num = ?1")
        .BindInt64(1, aNumber)
        .BindText(2, aTableName)
        .Execute();
    // The whole range list is rewritten each time, so callers pass every range so far, not only
    // the new ones.
    sql.Prepare("DELETE FROM orbis_import_objects WHERE import = ?1").BindInt64(1, aNumber).Execute();
    for (const auto& [first, last] : anObjects)
        sql.Prepare("INSERT INTO orbis_import_objects(import, first, last) VALUES(?1, ?2, ?3)")
            .BindInt64(1, aNumber)
            .BindInt64(2, first)
            .BindInt64(3, last)
            .Execute();
    transaction.Commit();
}

void TImportJournal::Finish(const TJournalEntry& anEntry)
{
    TSqlConnection& sql = FDb.Connection();
    TSqliteTransaction transaction(sql);
    // Only the end fields are written; started, codepage, encoding, style, chain, machine and
    // process keep what Begin stored, whatever anEntry holds for them, and the files are left
    // alone.
    sql.Prepare("UPDATE orbis_imports SET finished = ?2, status = ?3, table_name = ?4, records = ?5, "
                "processed = ?6, imported = ?7, failed = ?8, skipped = ?9, seconds = ?10, rate = ?11, "
                "log = ?12 WHERE num = ?1")
        .BindInt64(1, anEntry.Number)
        .BindText(2, anEntry.Finished)
        .BindInt64(3, static_cast<std::int64_t>(anEntry.Status))
        .BindText(4, anEntry.TableName)
        .BindInt64(5, anEntry.Records)
        .BindInt64(6, anEntry.Processed)
        .BindInt64(7, anEntry.Imported)
        .BindInt64(8, anEntry.Failed)
        .BindInt64(9, anEntry.Skipped)
        .BindDouble(10, anEntry.Seconds)
        .BindDouble(11, anEntry.Rate)
        .BindText(12, anEntry.Log)
        .Execute();
    // Same replacement as in SaveProgress, so the final list supersedes any saved progress.
    sql.Prepare("DELETE FROM orbis_import_objects WHERE import = ?1").BindInt64(1, anEntry.Number).Execute();
    for (const auto& [first, last] : anEntry.Objects)
        sql.Prepare("INSERT INTO orbis_import_objects(import, first, last) VALUES(?1, ?2, ?3)")
            .BindInt64(1, anEntry.Number)
            .BindInt64(2, first)
            .BindInt64(3, last)
            .Execute();
    transaction.Commit();
}

std::int64_t TImportJournal::LatestImportOf(const std::string& aSha256)
{
    // Checked first because querying a missing table would fail.
    if (!Exists())
        return 0;
    auto& statement = FDb.Connection().Prepare(
        "SELECT max(import) FROM orbis_import_files WHERE role = 'shp' AND sha256 = ?1");
    statement.BindText(1, aSha256);
    // max over no rows still yields one row holding NULL, hence the IsNull test; only files with
    // role "shp" are matched, so other roles with the same digest are ignored.
    const std::int64_t number = statement.Step() && !statement.IsNull(0) ? statement.Int64(0) : 0;
    statement.Reset();
    return number;
}

std::vector<TJournalEntry> TImportJournal::List()
{
    std::vector<TJournalEntry> entries;
    if (!Exists())
        return entries;
    TSqlConnection& sql = FDb.Connection();
    auto& imports = sql.Prepare(
        "SELECT num, started, coalesce(finished, ''), status, codepage, encoding_reason, style, chain, "
        "coalesce(table_name, ''), coalesce(records, 0), coalesce(processed, 0), coalesce(imported, 0), "
        "coalesce(failed, 0), coalesce(skipped, 0), coalesce(seconds, 0), coalesce(rate, 0), coalesce(log, ''), "
        "machine, process "
        "FROM orbis_imports ORDER BY num");
    while (imports.Step())
    {
        TJournalEntry entry;
        entry.Number = imports.Int64(0);
        entry.Started = imports.Text(1);
        entry.Finished = imports.Text(2);
        const std::int64_t status = imports.Int64(3);
        // A stored status outside 0 to 3 is reported as failed instead of being cast to a value
        // the enum lacks.
        entry.Status = status >= 0 && status <= 3 ? static_cast<TJournalStatus>(status) : TJournalStatus::jsFailed;
        entry.CodePage = static_cast<std::uint32_t>(imports.Int64(4));
        entry.EncodingReason = imports.Text(5);
        entry.Style = imports.Text(6);
        entry.Chain = imports.Text(7);
        entry.TableName = imports.Text(8);
        entry.Records = imports.Int64(9);
        entry.Processed = imports.Int64(10);
        entry.Imported = imports.Int64(11);
        entry.Failed = imports.Int64(12);
        entry.Skipped = imports.Int64(13);
        entry.Seconds = imports.Double(14);
        entry.Rate = imports.Double(15);
        entry.Log = imports.Text(16);
        entry.Machine = imports.Text(17);
        entry.Process = imports.Int64(18);
        entries.push_back(std::move(entry));
    }
    imports.Reset();
    // Files and ranges are read after the main statement is reset, one pair of queries per entry,
    // in position and first-number order.
    for (TJournalEntry& entry : entries)
    {
        auto& files = sql.Prepare("SELECT role, path, size, sha256 FROM orbis_import_files WHERE import = ?1 "
                                  "ORDER BY ord");
        files.BindInt64(1, entry.Number);
        while (files.Step())
            entry.Files.push_back({files.Text(0), files.Text(1), files.Int64(2), files.Text(3)});
        files.Reset();
        auto& objects =
            sql.Prepare("SELECT first, last FROM orbis_import_objects WHERE import = ?1 ORDER BY first");
        objects.BindInt64(1, entry.Number);
        while (objects.Step())
            entry.Objects.emplace_back(objects.Int64(0), objects.Int64(1));
        objects.Reset();
    }
    return entries;
}

std::int64_t TImportJournal::Remove(
    std::int64_t aNumber, const std::function<bool(const std::string& aMachine, std::int64_t aProcess)>& aIsAlive)
{
    const std::string number = std::to_string(aNumber);
    // A database without journal tables gives the same refusal as an unknown number.
    if (!Exists())
        throw EHostError("Импорт " + number + " не найден в журнале");
    TSqlConnection& sql = FDb.Connection();
    TSqliteTransaction transaction(sql);

    auto& found =
        sql.Prepare("SELECT coalesce(table_name, ''), status, machine, process FROM orbis_imports WHERE num = ?1");
    found.BindInt64(1, aNumber);
    if (!found.Step())
    {
        found.Reset();
        throw EHostError("Импорт " + number + " не найден в журнале");
    }
    const std::string table = found.Text(0);
    const auto status = static_cast<TJournalStatus>(found.Int64(1));
    const std::string machine = found.Text(2);
    const std::int64_t process = found.Int64(3);
    found.Reset();
    // An entry left running by a killed process is taken back like any other; one whose process
    // still runs (or may: another machine) is not.
    if (status == TJournalStatus::jsRunning && (!aIsAlive || aIsAlive(machine, process)))
        throw EHostError("Импорт " + number + " еще идет (процесс " + std::to_string(process) + " на " + machine +
                         "); его нельзя отменить");

    if (!table.empty())
    {
        // Objects of a later import in the same table would lose their values with the table.
        auto& later = sql.Prepare("SELECT num FROM orbis_imports WHERE num > ?1 AND table_name = ?2 "
                                  "COLLATE NOCASE ORDER BY num LIMIT 1");
        later.BindInt64(1, aNumber).BindText(2, table);
        if (later.Step())
        {
            const std::string other = std::to_string(later.Int64(0));
            later.Reset();
            throw EHostError("Импорт " + number + " нельзя отменить: в его таблицу \"" + table +
                             "\" позже писал импорт " + other + "; сначала отмените его");
        }
        later.Reset();
    }

    std::vector<std::int64_t> objects;
    {
        // The join keeps only numbers still in orbis_objects, so objects deleted since the import
        // are skipped and not counted. All numbers are gathered and the statement reset before any
        // deletion starts.
        auto& ranges = sql.Prepare("SELECT o.num FROM orbis_import_objects r JOIN orbis_objects o "
                                   "ON o.num BETWEEN r.first AND r.last WHERE r.import = ?1 ORDER BY o.num");
        ranges.BindInt64(1, aNumber);
        while (ranges.Step())
            objects.push_back(ranges.Int64(0));
        ranges.Reset();
    }
    for (const std::int64_t object : objects)
        FDb.DeleteStoredObject(object);

    // DbTableExists skips a table that is already gone; its description rows are removed before
    // the DROP, and the attribute-table rows match case-insensitively.
    if (!table.empty() && FDb.DbTableExists(table))
    {
        sql.Prepare("DELETE FROM orbis_semfields WHERE semtable IN "
                    "(SELECT id FROM orbis_semtables WHERE table_name = ?1 COLLATE NOCASE)")
            .BindText(1, table)
            .Execute();
        sql.Prepare("DELETE FROM orbis_semtables WHERE table_name = ?1 COLLATE NOCASE").BindText(1, table).Execute();
        sql.Prepare("DELETE FROM orbis_dbfields WHERE table_name = ?1").BindText(1, table).Execute();
        sql.Prepare("DELETE FROM orbis_dbtables WHERE name = ?1").BindText(1, table).Execute();
        sql.Exec("DROP TABLE IF EXISTS " + QuoteIdentifier(table));
    }
    // Journal rows go last, after the objects and table they describe.
    for (const char* statement : {"DELETE FROM orbis_import_objects WHERE import = ?1",
                                  "DELETE FROM orbis_import_files WHERE import = ?1",
                                  "DELETE FROM orbis_imports WHERE num = ?1"})
        sql.Prepare(statement).BindInt64(1, aNumber).Execute();
    transaction.Commit();
    // The count is of objects the join found, not the width of the ranges: a range [1,10] with 3
    // objects left gives 3.
    return static_cast<std::int64_t>(objects.size());
}

} // namespace orbis
