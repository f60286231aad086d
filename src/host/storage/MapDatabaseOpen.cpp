// Opening and creating the map database file: the checks that come before anything is written.
#include "host/storage/MapDatabase.h"

#include "base/MessageFormat.h"
#include "host/storage/HostError.h"
#include "host/storage/HostMessages.h"
#include "host/storage/postgres/PgAddress.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <random>

namespace orbis
{

namespace
{

// Log sizes, in 4 KB pages, from which the log is copied back into the file: on a thread of its
// own from 8 MB on, by the writer itself at 256 MB (which bounds the log; see TWalCheckpointer).
constexpr int BackgroundCheckpointFrames = 2048;
constexpr int CheckpointFrames = 65536;

[[noreturn]] void RaiseNotOrbis(const std::string& aFileName, const std::string& aDetail = {})
{
    std::string text = FormatMessage(HostMessages::NotOrbisDatabase, {aFileName});
    if (!aDetail.empty())
        text += ": " + aDetail;
    throw EHostError(text);
}

/// A folder, a pipe or a device at the database's path or at its log's would hold an open or a
/// read forever, or be written over.
void RequireRegularFiles(const std::string& aFileName)
{
    try
    {
        for (const char* suffix : {"", "-wal", "-journal"})
            RequireRegularFileIfPresent(aFileName + suffix);
    }
    catch (const EFileOpenError& e)
    {
        throw EHostError(e.what());
    }
}

/// Reading only: in a folder this process may not write, no log can lie beside the file and
/// SQLite could not make the index of one, so the file is read as it is.
TSqliteAccess ReadAccessFor(const std::string& aFileName)
{
    if (!CanWriteFolder(FolderOfFile(aFileName)) && !PathExists(aFileName + "-wal"))
        return TSqliteAccess::saImmutable;
    return TSqliteAccess::saReadOnly;
}

constexpr const char* CreatingSuffix = ".creating";

/// "map.sqlite.<process>.<random>.creating": beside the database, so that the move into place
/// stays on one file system, and with the process that builds it.
std::string TemporaryNameFor(const std::string& aFileName)
{
    std::random_device random;
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%d.%08x%s", CurrentProcessId(), static_cast<unsigned>(random()),
                  CreatingSuffix);
    return aFileName + suffix;
}

/// Removes what creations of this database by processes that were killed left behind.
void RemoveAbandonedCreations(const std::string& aFileName)
{
    const std::string folder = FolderOfFile(aFileName);
    const std::size_t slash = aFileName.rfind('/');
    const std::string prefix = (slash == std::string::npos ? aFileName : aFileName.substr(slash + 1)) + ".";
    for (const std::string& name : FolderEntries(folder))
    {
        if (name.compare(0, prefix.size(), prefix) != 0 || name.find(CreatingSuffix) == std::string::npos)
            continue;
        const std::size_t digits = name.find_first_not_of("0123456789", prefix.size());
        if (digits == prefix.size() || digits == std::string::npos || name[digits] != '.' ||
            digits - prefix.size() > 9)
            continue;
        if (!ProcessExists(std::stoi(name.substr(prefix.size(), digits - prefix.size()))))
            RemoveFileQuietly(folder + "/" + name);
    }
}

} // namespace

std::unique_ptr<TMapDatabase> TMapDatabase::Open(const std::string& aFileName, TOpenMode aMode)
{
    if (IsPostgresAddress(aFileName))
        return OpenPostgres(aFileName, aMode);
    RequireRegularFiles(aFileName);
    const TContent content = Probe(aFileName);
    if (content == TContent::ctForeign)
        RaiseNotOrbis(aFileName);
    if (content == TContent::ctOrbis && aMode == TOpenMode::omCreateNew)
        throw EHostError(FormatMessage(HostMessages::DatabaseExists, {aFileName}));
    if (content == TContent::ctEmpty)
    {
        if (aMode == TOpenMode::omExisting || aMode == TOpenMode::omReadOnly)
            throw EHostError(FormatMessage(HostMessages::DatabaseMissing, {aFileName}));
        Create(aFileName, PathExists(aFileName));
    }
    // An existing database that may not be written (a read-only folder or file, a medium that is
    // read-only) is opened for reading, so that it can still be viewed and drawn; the modes that
    // are about to write refuse it below with the reason.
    const bool readOnly = aMode == TOpenMode::omReadOnly ||
                          (aMode == TOpenMode::omExisting &&
                           (!CanWriteFolder(FolderOfFile(aFileName)) || !CanWriteFile(aFileName)));
    return OpenChecked(aFileName, readOnly);
}

TMapDatabase::TContent TMapDatabase::Probe(const std::string& aFileName)
{
    if (RegularFileSize(aFileName) <= 0)
        return TContent::ctEmpty;
    // Looked at through a read-only connection: a file that is refused stays exactly as it was,
    // byte for byte (a writing connection could convert it to WAL or copy its log back into it).
    try
    {
        TMapDatabase probe(aFileName, ReadAccessFor(aFileName));
        return probe.Content();
    }
    catch (const ESqliteBusy& e)
    {
        throw EHostError(e.what());
    }
    catch (const ESqliteError& e)
    {
        RaiseNotOrbis(aFileName, e.what());
    }
}

std::unique_ptr<TMapDatabase> TMapDatabase::OpenChecked(const std::string& aFileName, bool aReadOnly)
{
    if (!aReadOnly)
    {
        const std::string folder = FolderOfFile(aFileName);
        // SQLite would open such a file read-only without a word, and the first write would fail.
        if (!CanWriteFolder(folder))
            throw EHostError(FormatMessage(
                HostMessages::DatabaseNotOpened,
                {aFileName, FormatMessage(HostMessages::FolderNotWritable, {folder})}));
        if (!CanWriteFile(aFileName))
            throw EHostError(FormatMessage(
                HostMessages::DatabaseNotOpened,
                {aFileName, FormatMessage(HostMessages::FileNotWritable, {aFileName})}));
    }
    std::unique_ptr<TMapDatabase> db(
        new TMapDatabase(aFileName, aReadOnly ? ReadAccessFor(aFileName) : TSqliteAccess::saReadWrite));
    try
    {
        // Checked again through this connection (the file may have been replaced meanwhile), and
        // before the settings, which would change a file of another kind.
        if (db->Content() != TContent::ctOrbis)
            RaiseNotOrbis(aFileName);
        db->ApplyPragmas(aReadOnly);
        db->Load();
        if (!aReadOnly)
            db->FCheckpointer = std::make_unique<TWalCheckpointer>(db->FSqlite->Handle(), aFileName,
                                                                   BackgroundCheckpointFrames, CheckpointFrames);
    }
    catch (const ESqliteBusy& e)
    {
        throw EHostError(e.what());
    }
    catch (const ESqliteError& e)
    {
        RaiseNotOrbis(aFileName, e.what());
    }
    return db;
}

void TMapDatabase::Create(const std::string& aFileName, bool aReplaceStub)
{
    const std::string folder = FolderOfFile(aFileName);
    if (!CanWriteFolder(folder))
        throw EHostError(
            FormatMessage(HostMessages::DatabaseNotCreated,
                                 {aFileName, FormatMessage(HostMessages::FolderNotWritable, {folder})}));
    const std::string temporary = TemporaryNameFor(aFileName);
    auto removeTemporary = [&]
    {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            RemoveFileQuietly(temporary + suffix);
    };
    try
    {
        {
            TMapDatabase db(temporary, TSqliteAccess::saCreate);
            TSqliteTransaction transaction(db.FSql);
            db.CreateSchema();
            db.CreateDefaultProject();
            transaction.Commit();
            // Set last: the file is complete in itself when the connection closes, no log beside it.
            db.FSql.Exec("PRAGMA journal_mode=WAL");
        }
        SyncFile(temporary);
        // What is at the path holds no table (a stub of an interrupted creation, an empty file)
        // unless another process has put its new database there meanwhile, which is kept.
        if (aReplaceStub && Probe(aFileName) == TContent::ctEmpty)
            RemoveFileQuietly(aFileName);
        // A database another process created meanwhile is kept; this one is not needed then.
        if (!MoveFileIfAbsent(temporary, aFileName))
            removeTemporary();
        RemoveAbandonedCreations(aFileName);
    }
    catch (const EHostError&)
    {
        removeTemporary();
        throw;
    }
    catch (const EError& e)
    {
        removeTemporary();
        throw EHostError(FormatMessage(HostMessages::DatabaseNotCreated, {aFileName, e.what()}));
    }
}

void TMapDatabase::ApplyPragmas(bool aReadOnly)
{
    // An import appends, so a page cache of 8 MB serves it as well as a larger one would, and
    // memory stays the same however large the file grows.
    FSql.Exec("PRAGMA temp_store=MEMORY; PRAGMA cache_size=-8192; PRAGMA foreign_keys=OFF;");
    if (aReadOnly)
        return;
    // WAL with synchronous=NORMAL: a commit is durable once it is in the log, and a process killed
    // at any point leaves the last committed state; readers never block the import. The log is
    // copied back by TWalCheckpointer (see OpenChecked), on its own thread, and cut back to 64 MB
    // after the log starts over.
    FSql.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=67108864;");
}

} // namespace orbis
