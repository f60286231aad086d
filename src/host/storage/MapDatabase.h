#pragma once

#include "host/storage/BatchWriter.h"
#include "host/storage/MapRecords.h"
#include "host/storage/SqliteDatabase.h"
#include "host/storage/WalCheckpointer.h"
#include "platform/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orbis
{

/// How TMapDatabase::Open treats the file. A file of zero length, or an SQLite file without a
/// single table (what an interrupted creation by an older version leaves), counts as missing.
enum class TOpenMode
{
    omExisting,        ///< the file must exist; one that may not be written is opened read-only
    omCreateIfMissing, ///< a missing file becomes a new database with the default project
    omCreateNew,       ///< the file must not exist yet; it becomes a new database
    omReadOnly,        ///< the file must exist; it is only read, never changed in any way
};

/// The map database of one project in one SQLite file (WAL mode): maps, layers, styles,
/// territories, map objects with their shapes, contour parts and vertices, attribute tables and
/// the typed SQLite tables holding their values.
///
/// Objects are built in memory and written by CommitChanges in one transaction, so a batch is
/// either stored whole or not at all; closing the database drops an uncommitted batch.
/// Every refusal raises EHostError with a text for the user; a failing SQLite call raises
/// ESqliteError (an EError), and the commit wraps it as "Ошибка записи изменений: ...".
class TMapDatabase
{
public:
    /// Opens the file after checking, without changing anything, that it is a map database: a
    /// folder or a pipe at the path, an SQLite file of another kind or no SQLite file at all are
    /// refused as they are. A new database is built under a temporary name in the same folder and
    /// moved into place complete, so a crash or a full disk never leaves a part of one behind.
    static std::unique_ptr<TMapDatabase> Open(const std::string& aFileName, TOpenMode aMode);
    ~TMapDatabase();
    TMapDatabase(const TMapDatabase&) = delete;
    TMapDatabase& operator=(const TMapDatabase&) = delete;

    const std::string& FileName() const { return FSql.FileName(); }
    /// The SQLite file of the database, once the batch writer has written everything handed to
    /// it; raises EHostError on a PostgreSQL database, for the parts that only SQLite has (its
    /// R*Tree, its log).
    TSqliteDatabase& Sql();
    /// The connection of either engine, once the batch writer has written everything handed to it.
    TSqlConnection& Connection()
    {
        DrainWriter();
        return FSql;
    }
    /// Null for a database opened read-only.
    TWalCheckpointer* Checkpointer() { return FCheckpointer.get(); }
    /// The GUID text of the database's own identifier space.
    const std::string& SpaceId() const { return FSpaceId; }

    // The project tree, in the order the project lists it.
    const TProjectRecord& Project() const { return FProject; }
    const std::vector<TMapRecord>& Maps() const { return FMaps; }
    const std::vector<TLayerRecord>& Layers() const { return FLayers; }
    const std::vector<TStyleRecord>& Styles() const { return FStyles; }
    const std::vector<TAreaRecord>& Areas() const { return FAreas; }
    const TMapRecord* FindMap(std::int64_t aNumber) const;
    const TLayerRecord* FindLayer(std::int64_t aNumber) const;
    const TStyleRecord* FindStyle(std::int64_t aNumber) const;
    const TAreaRecord* FindArea(std::int64_t aNumber) const;
    /// Lookups by local identifier text; they raise "... не найден" for an unknown identifier.
    const TMapRecord& MapById(std::string_view anId) const;
    const TLayerRecord& LayerById(std::string_view anId) const;
    const TStyleRecord& StyleById(std::string_view anId) const;
    const TAreaRecord& AreaById(std::string_view anId) const;

    /// Stores a territory's bounds; values that are not finite numbers are refused.
    void UpdateArea(std::int64_t aNumber, double aX1, double aY1, double aX2, double aY2);

    /// The local identifier of object aNumber of the identifier space aSpaceId (a braced GUID);
    /// a space met for the first time is numbered and remembered.
    std::string LocalIdFromGlobal(std::string_view aSpaceId, std::int32_t aNumber);

    // Database tables.
    /// Whether SQLite already has a table, index or view of that name (compared as SQLite compares
    /// names) or the name is reserved for SQLite itself.
    bool DbTableExists(std::string_view aName);
    /// aName itself when no table has it, else aName followed by the smallest number that is free.
    std::string MakeUniqueTableName(std::string_view aName);
    /// The description of the table of that name; one that does not exist yet is described empty.
    TDbTableRecord& DbTable(std::string_view aName);
    /// Adds a field to be created by ApplyDbTableChanges; refuses empty, duplicate or reserved
    /// names, unknown types and negative sizes.
    void AddDbField(TDbTableRecord& aTable, std::string_view aName, std::int32_t aType, std::int32_t aSize);
    /// Creates the table or adds its pending columns, in one transaction.
    void ApplyDbTableChanges(TDbTableRecord& aTable);

    // Attribute tables.
    std::vector<TSemTableRecord*> SemTablesOfLayer(std::int64_t aLayer) const;
    const std::vector<std::unique_ptr<TSemTableRecord>>& SemTables() const { return FSemTables; }
    /// Stores a new (anExisting null) or changed attribute table description of a layer; the
    /// database table is created when it does not exist yet. Returns the stored record.
    TSemTableRecord* SaveSemTable(TSemTableRecord* anExisting, const TSemTableRecord& aDescription,
                                  const std::vector<TSemFieldRecord>& anAddedFieldInfos);

    // Map objects of the change batch.
    std::shared_ptr<TObjectData> AddObject(std::int64_t aLayer);
    /// Removes an object with its shapes, parts, vertices and values (at the next commit for a
    /// stored one). Raises for an unknown or already deleted identifier.
    void DeleteObject(std::string_view anId);
    /// Puts a changed object into the batch; raises when it was deleted.
    void Touch(TObjectData& anObject)
    {
        if (!anObject.InBatch || anObject.Deleted || anObject.Sealed)
            TouchSlow(anObject);
    }
    /// Appends or inserts (0 to count) a shape of a style of the object's layer; returns its index.
    std::size_t InsertShape(TObjectData& anObject, std::int32_t anIndex, std::string_view aStyleId);
    /// Writes one value: aTable is the attribute table's name in the object's layer. The names
    /// come as the automation call passes them (UTF-16) and are compared without conversion.
    void SetValue(TObjectData& anObject, std::u16string_view aTable, std::u16string_view aField,
                  const VARIANT& aValue);
    /// Deletes a stored object with its shapes, parts and values at once, inside the caller's
    /// transaction; an object that is not stored is ignored. For taking an import back.
    void DeleteStoredObject(std::int64_t aNumber);
    /// Called with the number of every object AddObject makes (the import journal's record of the
    /// objects an import created); empty: none.
    void SetObjectAddedHook(std::function<void(std::int64_t)> aHook) { FObjectAdded = std::move(aHook); }
    /// Writes the open batch in one transaction: the rows of the objects finished before the last
    /// AddObject are already written by then, on the batch writer's thread, inside that
    /// transaction. On failure nothing of it is stored and the batch stays open; if the database is closed without a later commit succeeding, the attribute
    /// tables registered since the last stored batch are taken back with it.
    void CommitChanges();
    /// Takes back the attribute tables and their database tables registered since the last
    /// stored batch (a database table that holds rows by now stays).
    void DiscardNewTables();
    /// From now on the rows of finished objects are written on a second thread while the next
    /// ones are built (see TBatchWriter). The batch's write lock is then held from its first
    /// written rows to its commit instead of during the commit alone, and the connection may only
    /// be used through Sql(); so only a caller that owns the thread and the database for the
    /// length of an import (the command line) turns it on.
    void EnableBatchWriter() { FWriterEnabled = true; }
    /// Number of objects waiting in the open batch.
    std::size_t PendingCount() const;

    /// Called by TObjectData when its last reference goes.
    void Forget(std::int64_t aNumber) noexcept { FLiveObjects.erase(aNumber); }

private:
    /// What an SQLite file holds: no table at all, the map database, or something else.
    enum class TContent
    {
        ctEmpty,
        ctOrbis,
        ctForeign,
    };

    TMapDatabase(const std::string& aFileName, TSqliteAccess anAccess);
    explicit TMapDatabase(std::unique_ptr<TSqlConnection> aConnection);
    /// Opening a postgresql:// address (see postgres/PgMapDatabase.cpp).
    static std::unique_ptr<TMapDatabase> OpenPostgres(const std::string& anAddress, TOpenMode aMode);
    /// What the file at the path holds, looked at without changing it; a missing or empty file
    /// holds nothing. Raises for a file that is no SQLite database.
    static TContent Probe(const std::string& aFileName);
    static std::unique_ptr<TMapDatabase> OpenChecked(const std::string& aFileName, bool aReadOnly);
    static void Create(const std::string& aFileName, bool aReplaceStub);
    TContent Content();
    void ApplyPragmas(bool aReadOnly);
    void CreateSchema();
    void CreateDefaultProject();
    void Load();
    void LoadDbTables();
    std::int64_t NextNumber();
    void ReserveNumbers();
    bool ReleaseUnusedNumbers();
    void TouchSlow(TObjectData& anObject);
    /// Hands the objects made or changed since the last call to the batch writer.
    void SealFinished();
    void DrainWriter()
    {
        if (FWriter)
            FWriter->Drain();
    }
    /// On the writer's thread: a chunk of sealed objects into the open batch's transaction.
    void WriteChunk(const std::vector<const TObjectData*>& anObjects);
    /// After a failed commit: the transaction is gone, so every object of the batch is to be
    /// written again.
    void ResetBatchAfterFailure() noexcept;
    void DeleteStoredRows(std::int64_t aNumber, std::int64_t aLayer);
    void InsertRows(const std::vector<const TObjectData*>& anObjects);
    /// On PostgreSQL: the PostGIS geometry of the batch's objects in their layers' tables that
    /// are layers, drawn again (see postgres/PgMapDatabase.cpp).
    void RefreshPublishedGeometry();
    std::optional<std::int64_t> StoredLayerOf(std::int64_t aNumber);
    std::string MetaValue(std::string_view aKey);
    void SetMetaValue(std::string_view aKey, std::string_view aValue);
    static std::string FoldName(std::string_view aName);

    std::unique_ptr<TSqlConnection> FConnection;
    TSqlConnection& FSql;
    TSqliteDatabase* FSqlite = nullptr; ///< FConnection on an SQLite file, else null
    std::unique_ptr<TWalCheckpointer> FCheckpointer; ///< declared after FSql: it must go first
    std::string FSpaceId;
    std::int64_t FNextNumber = 1;
    std::int64_t FReservedEnd = 0; ///< numbers from FNextNumber up to this one are this session's
    TProjectRecord FProject;
    std::vector<TMapRecord> FMaps;
    std::vector<TLayerRecord> FLayers;
    std::vector<TStyleRecord> FStyles;
    std::vector<TAreaRecord> FAreas;
    std::unordered_map<std::string, std::unique_ptr<TDbTableRecord>> FDbTables; ///< by folded name
    std::vector<std::unique_ptr<TSemTableRecord>> FSemTables;

    std::unordered_map<std::int64_t, TObjectData*> FLiveObjects;
    std::vector<std::shared_ptr<TObjectData>> FBatch;
    std::unordered_set<std::int64_t> FDeletes; ///< stored objects to delete at the commit
    std::function<void(std::int64_t)> FObjectAdded;
    std::size_t FNextFieldHint = 0; ///< where SetValue looks first for the field it is given
    std::vector<TObjectData*> FUnsealed; ///< batch objects not yet handed to the writer
    bool FWriterEnabled = false;
    /// Started with the first sealed object; destroyed before FSql, which it uses.
    std::unique_ptr<TBatchWriter> FWriter;

    // Registrations since the last stored batch, taken back when the database closes after a
    // failed commit (see CommitChanges).
    std::vector<std::int64_t> FNewSemTables;
    std::vector<std::string> FNewDbTables;
    bool FCommitFailed = false;
};

} // namespace orbis
