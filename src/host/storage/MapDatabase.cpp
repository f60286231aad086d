/*
 * Keeps maps, layers, styles, areas, attribute-table descriptions and map objects in an SQL
 * database, SQLite or another engine behind TSqlConnection. Load reads the catalogue tables into
 * in-memory records; objects are built in memory as TObjectData and collected in a batch, and each
 * new object seals the ones before it and hands them to a background TBatchWriter whose WriteChunk
 * inserts their rows inside an open transaction. CommitChanges drains the writer, applies
 * deletions, writes the objects still unsealed and commits; on failure everything is rolled back
 * and the whole batch becomes unsealed again. Object numbers come from a stored counter reserved
 * in blocks, so writers sharing a file never hand out the same number, and most methods touching
 * the connection first call DrainWriter so only one thread uses it at a time.
 */
#include "host/storage/MapDatabase.h"

#include "base/MessageFormat.h"
#include "host/storage/CellValue.h"
#include "host/storage/HostError.h"
#include "host/storage/HostMessages.h"
#include "host/storage/LocalId.h"
#include "host/storage/SpatialIndex.h"
#include "host/storage/postgres/PgMessages.h"
#include "hostapi/OrbisApi.h"
#include "platform/FileStream.h"
#include "platform/WideString.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace orbis
{

namespace
{

// Stored under the "format" key of orbis_meta; Content tells an Orbis database from a foreign one
// by it.
constexpr const char* FormatName = "Orbis map database";
constexpr const char* FormatVersion = "1";
// The largest number that fits the eight digits of a local identifier; NextNumber refuses to go
// past it.
constexpr std::int64_t MaxNumber = 0xFFFFFFFFll;
// Object numbers taken from the stored counter at a time (see ReserveNumbers).
constexpr std::int64_t NumberBlock = 1024;
/// Objects the batch writer takes at a time: enough to fill its many-row statements.
constexpr std::size_t WriterChunkObjects = 64;
// Stands for an area coordinate stored as NULL, that is, not set yet.
constexpr double Unset = std::numeric_limits<double>::quiet_NaN();

// Vertex blobs are little-endian doubles whatever machine writes them; here they are copied as
// they lie in memory, which is that order.
static_assert(std::endian::native == std::endian::little, "vertex blobs are stored as little-endian doubles");

// Every num, map, layer, style and object column holds a number of the database's own space;
// coords holds vertex_count x,y pairs of doubles, and only orbis_parts and orbis_objects keep
// rowids.
constexpr const char* Schema = R"sql(
CREATE TABLE orbis_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE orbis_spaces(idx INTEGER PRIMARY KEY, guid TEXT NOT NULL UNIQUE);
CREATE TABLE orbis_areas(num INTEGER PRIMARY KEY, name TEXT NOT NULL, x1 REAL, y1 REAL, x2 REAL, y2 REAL);
CREATE TABLE orbis_maps(num INTEGER PRIMARY KEY, ord INTEGER NOT NULL, name TEXT NOT NULL, area INTEGER);
CREATE TABLE orbis_layers(num INTEGER PRIMARY KEY, map INTEGER NOT NULL, ord INTEGER NOT NULL, name TEXT NOT NULL);
CREATE TABLE orbis_styles(num INTEGER PRIMARY KEY, layer INTEGER NOT NULL, ord INTEGER NOT NULL,
                          name TEXT NOT NULL);
CREATE TABLE orbis_objects(num INTEGER PRIMARY KEY, layer INTEGER NOT NULL);
CREATE TABLE orbis_shapes(object INTEGER NOT NULL, idx INTEGER NOT NULL, style INTEGER NOT NULL,
                          PRIMARY KEY(object, idx)) WITHOUT ROWID;
CREATE TABLE orbis_parts(object INTEGER NOT NULL, shape INTEGER NOT NULL, idx INTEGER NOT NULL,
                         closed INTEGER NOT NULL, vertex_count INTEGER NOT NULL, coords BLOB NOT NULL,
                         convexity BLOB);
CREATE UNIQUE INDEX orbis_parts_key ON orbis_parts(object, shape, idx);
CREATE TABLE orbis_semtables(id INTEGER PRIMARY KEY, layer INTEGER NOT NULL, name TEXT NOT NULL,
                             table_name TEXT NOT NULL, link_type INTEGER NOT NULL);
CREATE TABLE orbis_semfields(semtable INTEGER NOT NULL, ord INTEGER NOT NULL, name TEXT NOT NULL,
                             caption TEXT NOT NULL, PRIMARY KEY(semtable, ord)) WITHOUT ROWID;
CREATE TABLE orbis_dbtables(name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE) WITHOUT ROWID;
CREATE TABLE orbis_dbfields(table_name TEXT NOT NULL COLLATE NOCASE, ord INTEGER NOT NULL, name TEXT NOT NULL,
                            type INTEGER NOT NULL, size INTEGER NOT NULL, PRIMARY KEY(table_name, ord))
                            WITHOUT ROWID;
)sql";

/// Equal UTF-16 texts, compared as bytes: the names of every value an import writes are looked up
/// this way, and a byte comparison runs many characters at a time.
bool SameText(std::u16string_view aLeft, std::u16string_view aRight)
{
    // The lengths are compared first so memcmp never reads past the shorter text.
    return aLeft.size() == aRight.size() &&
           std::memcmp(aLeft.data(), aRight.data(), aLeft.size() * sizeof(char16_t)) == 0;
}

double ColumnOrUnset(const TSqlStatement& aStatement, int aColumn)
{
    return aStatement.IsNull(aColumn) ? Unset : aStatement.Double(aColumn);
}

std::span<const std::uint8_t> BytesOf(const std::vector<double>& aValues)
{
    // The span points into the vector's own storage and is valid only while the vector is not
    // changed or freed.
    return {reinterpret_cast<const std::uint8_t*>(aValues.data()), aValues.size() * sizeof(double)};
}

[[noreturn]] void RaiseNotFound(const char* aFormat, std::string_view anId)
{
    throw EHostError(FormatMessage(aFormat, {anId}), E_INVALIDARG);
}

bool HasNul(std::string_view aText)
{
    return aText.find('\0') != std::string_view::npos;
}

/// "INSERT OR REPLACE INTO table(link, fields...) VALUES" for a table's current fields.
std::string InsertHeadOf(const TDbTableRecord& aTable)
{
    // The link column comes first and holds the object's number; the table's fields follow in
    // their order, matching the values InsertRows binds.
    std::string sql =
        "INSERT OR REPLACE INTO " + QuoteIdentifier(aTable.Name) + "(" + QuoteIdentifier(DbLinkColumn);
    for (const TDbFieldRecord& field : aTable.Fields)
        sql += ", " + QuoteIdentifier(field.Name);
    return sql + ") VALUES";
}

/// Writes the rows of one table with multi-row INSERT statements: RowsPerStatement rows to a
/// statement while that many are left, the rest one by one (the total is known beforehand), so
/// a commit runs a statement per 32 rows instead of one per row.
class TRowWriter
{
public:
    // With 70 rows to come: two statements of 32 rows, then six single-row statements.
    static constexpr int RowsPerStatement = 32;

    /// aHead: "INSERT INTO t(a, b) VALUES"; aColumns values per row; aTotal rows to come.
    TRowWriter(TSqlConnection& aDb, std::string aHead, int aColumns, std::size_t aTotal)
        : FDb(aDb), FHead(std::move(aHead)), FColumns(aColumns), FRemaining(aTotal)
    {
    }
    TRowWriter(TRowWriter&&) = default;

    /// The statement that takes the next row; aFirst is set to the parameter of its first value.
    TSqlStatement& Row(int& aFirst)
    {
        // A statement is begun only once the previous one has been executed.
        if (!FCurrent)
        {
            // Each statement is looked up once per commit, not once per use of it.
            TSqlStatement*& statement = FRemaining >= RowsPerStatement ? FMany : FOne;
            // The size is chosen from the rows still to come, so a 32-row statement is begun only
            // when 32 more rows are sure to follow; the caller must end exactly aTotal rows, or a
            // part-filled statement is never executed.
            FCapacity = FRemaining >= RowsPerStatement ? RowsPerStatement : 1;
            if (!statement)
                statement = &FDb.Prepare(Sql(FCapacity));
            // Reset clears the previous run of this statement before its parameters are bound
            // again.
            FCurrent = &statement->Reset();
            FRows = 0;
        }
        // Parameters are numbered row after row: in a 3-column writer the third row's first value
        // is parameter 2*3+1 = 7.
        aFirst = FRows * FColumns + 1;
        return *FCurrent;
    }
    /// Ends the row begun by Row; runs the statement once it holds all its rows.
    void EndRow()
    {
        --FRemaining;
        // Once the statement holds its rows it runs, and the next Row begins a fresh one.
        if (++FRows == FCapacity)
        {
            FCurrent->Execute();
            FCurrent = nullptr;
        }
    }

private:
    // For two rows of two columns the text is the head followed by "(?1,?2),(?3,?4)".
    std::string Sql(int aRows) const
    {
        std::string sql = FHead;
        int parameter = 1;
        for (int row = 0; row < aRows; ++row)
        {
            sql += row == 0 ? "(" : ",(";
            for (int column = 0; column < FColumns; ++column)
                sql += (column == 0 ? "?" : ",?") + std::to_string(parameter++);
            sql += ")";
        }
        return sql;
    }

    TSqlConnection& FDb;
    std::string FHead;
    int FColumns;
    std::size_t FRemaining;
    TSqlStatement* FCurrent = nullptr;
    TSqlStatement* FMany = nullptr;
    TSqlStatement* FOne = nullptr;
    int FCapacity = 0;
    int FRows = 0;
};

} // namespace

TObjectData::TObjectData(TMapDatabase* anOwner, std::int64_t aNumber, std::int64_t aLayer)
    : Owner(anOwner), Number(aNumber), Layer(aLayer)
{
}

// Owner is null once the database is gone, so an object outliving it does not call back into it.
TObjectData::~TObjectData()
{
    if (Owner)
        Owner->Forget(Number);
}

TMapDatabase::TMapDatabase(const std::string& aFileName, TSqliteAccess anAccess)
    : TMapDatabase(std::make_unique<TSqliteDatabase>(aFileName, anAccess))
{
}

// FSqlite is set only for the SQLite engine; Sql() and the spatial index depend on it.
TMapDatabase::TMapDatabase(std::unique_ptr<TSqlConnection> aConnection)
    : FConnection(std::move(aConnection)), FSql(*FConnection),
      FSqlite(FSql.Engine() == TSqlEngine::seSqlite ? static_cast<TSqliteDatabase*>(&FSql) : nullptr)
{
}

TSqliteDatabase& TMapDatabase::Sql()
{
    // Callers needing SQLite itself get an error on any other engine.
    if (!FSqlite)
        throw EHostError(FormatMessage(PgMessages::SqliteOnly, {FileName()}));
    // The writer is drained so the caller uses the connection alone.
    DrainWriter();
    return *FSqlite;
}

TMapDatabase::~TMapDatabase()
{
    // A batch never committed is dropped: what the writer put into its transaction goes with it.
    FWriter.reset();
    // The writer is released first, then its open transaction is rolled back.
    FSql.Rollback();
    // An import whose objects could not be stored leaves nothing of itself behind: the attribute
    // tables it registered since the last stored batch go with it.
    if (FCommitFailed && (!FNewSemTables.empty() || !FNewDbTables.empty()))
    {
        try
        {
            DiscardNewTables();
        }
        catch (...)
        {
            // The disk may be why the commit failed; the tables then simply stay.
        }
    }
    // Objects may still be held elsewhere: clearing Owner keeps their destructors from calling
    // Forget on this dying database.
    for (auto& [number, object] : FLiveObjects)
        object->Owner = nullptr;
    FLiveObjects.clear();
    FBatch.clear();
}

TMapDatabase::TContent TMapDatabase::Content()
{
    // Any schema object at all counts; a file without one is empty.
    auto& count = FSql.Prepare("SELECT count(*) FROM sqlite_master");
    count.Step();
    const std::int64_t objects = count.Int64(0);
    count.Reset();
    if (objects == 0)
        return TContent::ctEmpty;
    auto& check = FSql.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'orbis_meta'");
    const bool hasMeta = check.Step();
    check.Reset();
    // A file with tables but without Orbis's meta table or format marker is foreign.
    return hasMeta && MetaValue("format") == FormatName ? TContent::ctOrbis : TContent::ctForeign;
}

void TMapDatabase::CreateSchema()
{
    FSql.Exec(Schema);
}

void TMapDatabase::CreateDefaultProject()
{
    // The new database's own space, index 0 in orbis_spaces.
    FSpaceId = NewGuidText();
    FSql.Prepare("INSERT INTO orbis_spaces(idx, guid) VALUES(0, ?1)").BindText(1, FSpaceId).Execute();
    SetMetaValue("format", FormatName);
    SetMetaValue("version", FormatVersion);
    SetMetaValue("space", FSpaceId);

    // Each record takes its number from NextNumber, which reserves a block from the stored counter
    // when none is held.
    const std::int64_t area = NextNumber();
    FSql.Prepare("INSERT INTO orbis_areas(num, name) VALUES(?1, ?2)")
        .BindInt64(1, area)
        .BindText(2, "Территория")
        .Execute();
    const std::int64_t project = NextNumber();
    SetMetaValue("project_number", std::to_string(project));
    SetMetaValue("project_name", "Проект");
    SetMetaValue("project_area", std::to_string(area));

    const std::int64_t map = NextNumber();
    FSql.Prepare("INSERT INTO orbis_maps(num, ord, name, area) VALUES(?1, 0, ?2, ?3)")
        .BindInt64(1, map)
        .BindText(2, "Карта")
        .BindInt64(3, area)
        .Execute();
    const std::int64_t layer = NextNumber();
    FSql.Prepare("INSERT INTO orbis_layers(num, map, ord, name) VALUES(?1, ?2, 0, ?3)")
        .BindInt64(1, layer)
        .BindInt64(2, map)
        .BindText(3, "Слой")
        .Execute();
    int order = 0;
    for (const char* style : {"Точки", "Линии", "Полигоны"})
        FSql.Prepare("INSERT INTO orbis_styles(num, layer, ord, name) VALUES(?1, ?2, ?3, ?4)")
            .BindInt64(1, NextNumber())
            .BindInt64(2, layer)
            .BindInt64(3, order++)
            .BindText(4, style)
            .Execute();
    // The counter is set just past the last number used here and the reservation is ended, so the
    // rest of the block is not held and the next object reserves anew.
    SetMetaValue("next_number", std::to_string(FNextNumber));
    FReservedEnd = FNextNumber;
}

std::string TMapDatabase::MetaValue(std::string_view aKey)
{
    auto& statement = FSql.Prepare("SELECT value FROM orbis_meta WHERE key = ?1");
    statement.BindText(1, aKey);
    // A missing key gives an empty string; callers that parse numbers prefix "0", so an empty
    // value reads as 0.
    std::string value = statement.Step() ? statement.Text(0) : std::string();
    statement.Reset();
    return value;
}

void TMapDatabase::SetMetaValue(std::string_view aKey, std::string_view aValue)
{
    FSql.Prepare("INSERT OR REPLACE INTO orbis_meta(key, value) VALUES(?1, ?2)")
        .BindText(1, aKey)
        .BindText(2, aValue)
        .Execute();
}

void TMapDatabase::Load()
{
    if (Content() != TContent::ctOrbis)
        throw EHostError(FormatMessage(HostMessages::NotOrbisDatabase, {FileName()}));
    FSpaceId = MetaValue("space");
    // Numbers are taken from the stored counter when the first one is needed (ReserveNumbers).
    FNextNumber = 0;
    FReservedEnd = 0;
    // "0" plus the stored text: an empty value gives 0, "42" gives "042", that is 42.
    FProject.Number = std::stoll("0" + MetaValue("project_number"));
    FProject.Name = MetaValue("project_name");
    FProject.Area = std::stoll("0" + MetaValue("project_area"));

    FAreas.clear();
    // NULL coordinates of an area not yet bounded become NaN.
    for (auto& s = FSql.Prepare("SELECT num, name, x1, y1, x2, y2 FROM orbis_areas ORDER BY num"); s.Step();)
        FAreas.push_back({s.Int64(0), s.Text(1), ColumnOrUnset(s, 2), ColumnOrUnset(s, 3),
                          ColumnOrUnset(s, 4), ColumnOrUnset(s, 5)});
    FMaps.clear();
    // Records are kept in their stored order, by ord and then by number.
    for (auto& s = FSql.Prepare("SELECT num, name, area FROM orbis_maps ORDER BY ord, num"); s.Step();)
        FMaps.push_back({s.Int64(0), s.Text(1), s.Int64(2)});
    FLayers.clear();
    for (auto& s = FSql.Prepare("SELECT num, map, name FROM orbis_layers ORDER BY ord, num"); s.Step();)
        FLayers.push_back({s.Int64(0), s.Int64(1), s.Text(2)});
    FStyles.clear();
    for (auto& s = FSql.Prepare("SELECT num, layer, name FROM orbis_styles ORDER BY ord, num"); s.Step();)
        FStyles.push_back({s.Int64(0), s.Int64(1), s.Text(2)});

    // Attribute-table descriptions are read first: each sem table finds its storage through
    // DbTable, which would otherwise make a new record marked Foreign for a table that exists.
    LoadDbTables();

    FSemTables.clear();
    for (auto& s =
             FSql.Prepare("SELECT id, layer, name, table_name, link_type FROM orbis_semtables ORDER BY id");
         s.Step();)
    {
        auto table = std::make_unique<TSemTableRecord>();
        table->Id = s.Int64(0);
        table->Layer = s.Int64(1);
        table->Name = s.Text(2);
        table->Name16 = Utf8ToUtf16(table->Name);
        table->TableName = s.Text(3);
        table->LinkType = static_cast<std::int32_t>(s.Int64(4));
        FSemTables.push_back(std::move(table));
    }
    // Fields and storage are filled after all the sem tables are read, with one query per table.
    for (auto& table : FSemTables)
    {
        auto& s = FSql.Prepare("SELECT name, caption FROM orbis_semfields WHERE semtable = ?1 ORDER BY ord");
        for (s.BindInt64(1, table->Id); s.Step();)
            table->FieldInfos.push_back({s.Text(0), s.Text(1)});
        table->Storage = &DbTable(table->TableName);
    }
}

void TMapDatabase::LoadDbTables()
{
    FDbTables.clear();
    std::vector<std::string> names;
    for (auto& s = FSql.Prepare("SELECT name FROM orbis_dbtables"); s.Step();)
        names.push_back(s.Text(0));
    for (const std::string& name : names)
    {
        auto table = std::make_unique<TDbTableRecord>();
        table->Name = name;
        auto& s =
            FSql.Prepare("SELECT name, type, size FROM orbis_dbfields WHERE table_name = ?1 ORDER BY ord");
        for (s.BindText(1, name); s.Step();)
            table->Fields.push_back({s.Text(0), static_cast<std::int32_t>(s.Int64(1)),
                                     static_cast<std::int32_t>(s.Int64(2)), Utf8ToUtf16(s.Text(0))});
        // A table the user dropped by hand is no longer there; it will be created again when needed.
        table->Exists = DbTableExists(name);
        if (!table->Exists)
            table->Fields.clear();
        // Keyed by the folded name, so lookups ignore ASCII case as SQLite does.
        FDbTables.emplace(FoldName(name), std::move(table));
    }
    // The insert head is built after the fields are final.
    for (auto& [key, table] : FDbTables)
        table->InsertHead = InsertHeadOf(*table);
}

// Only A to Z are lowered; every other byte, UTF-8 included, is kept as it is.
std::string TMapDatabase::FoldName(std::string_view aName)
{
    // SQLite compares names without regard to the case of ASCII letters only.
    std::string folded(aName);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

std::int64_t TMapDatabase::NextNumber()
{
    // With block [1, 1025) reserved, numbers 1 to 1024 come from memory and the 1025th call
    // reserves again.
    if (FNextNumber >= FReservedEnd)
        ReserveNumbers();
    // Checked after reserving, as the stored counter may already be past the 32-bit range.
    if (FNextNumber > MaxNumber)
        throw EHostError(HostMessages::NumbersExhausted);
    return FNextNumber++;
}

void TMapDatabase::ReserveNumbers()
{
    // Reserving writes to the connection, which the writer may be using.
    DrainWriter();
    // Another process may write the same file: numbers are taken from the stored counter inside a
    // write transaction, a block at a time, so no two writers ever hand out the same number.
    auto take = [this]
    {
        // Never below a number handed out already (one from a block lost with a failed batch).
        FNextNumber = std::max<std::int64_t>({1, FNextNumber, std::stoll("0" + MetaValue("next_number"))});
        // Reserving from 1 stores 1025 as the counter; any other writer then starts at 1025.
        FReservedEnd = FNextNumber + NumberBlock;
        SetMetaValue("next_number", std::to_string(FReservedEnd));
    };
    // Inside the batch's transaction the reservation goes with it; if that transaction is rolled
    // back, ResetBatchAfterFailure drops the block so it is reserved again.
    if (FSql.InTransaction())
        take();
    else
    {
        TSqliteTransaction transaction(FSql);
        take();
        transaction.Commit();
    }
}

bool TMapDatabase::ReleaseUnusedNumbers()
{
    // The rest of the block goes back when no other writer has taken numbers after it, so one
    // writer after another numbers its objects without gaps.
    if (FReservedEnd == 0 || MetaValue("next_number") != std::to_string(FReservedEnd))
        return false;
    SetMetaValue("next_number", std::to_string(FNextNumber));
    return true;
}

void TMapDatabase::DiscardNewTables()
{
    // Deleting catalogue rows and dropping tables need the connection to itself, in one
    // transaction.
    DrainWriter();
    TSqliteTransaction transaction(FSql);
    // Descriptions of sem tables saved since the last stored batch are removed from the catalogue.
    for (const std::int64_t id : FNewSemTables)
    {
        FSql.Prepare("DELETE FROM orbis_semfields WHERE semtable = ?1").BindInt64(1, id).Execute();
        FSql.Prepare("DELETE FROM orbis_semtables WHERE id = ?1").BindInt64(1, id).Execute();
    }
    std::vector<std::string> dropped;
    for (const std::string& name : FNewDbTables)
    {
        // A table that holds rows by now is someone's data, whoever put them there.
        auto& rows = FSql.Prepare("SELECT 1 FROM " + QuoteIdentifier(name) + " LIMIT 1");
        const bool hasRows = rows.Step();
        rows.Reset();
        if (hasRows)
            continue;
        // Only an empty table is dropped, together with its field and table catalogue rows.
        FSql.Exec("DROP TABLE " + QuoteIdentifier(name));
        FSql.Prepare("DELETE FROM orbis_dbfields WHERE table_name = ?1").BindText(1, name).Execute();
        FSql.Prepare("DELETE FROM orbis_dbtables WHERE name = ?1").BindText(1, name).Execute();
        dropped.push_back(name);
    }
    transaction.Commit();

    // Memory is changed only after the transaction has committed.
    std::erase_if(FSemTables,
                  [&](const auto& aTable)
                  {
                      return std::find(FNewSemTables.begin(), FNewSemTables.end(), aTable->Id) !=
                             FNewSemTables.end();
                  });
    // A dropped table's record stays in the map, marked as not existing and without fields, so a
    // later ApplyDbTableChanges creates it again.
    for (const std::string& name : dropped)
        if (auto found = FDbTables.find(FoldName(name)); found != FDbTables.end())
        {
            found->second->Exists = false;
            found->second->Fields.clear();
            found->second->InsertHead = InsertHeadOf(*found->second);
        }
    FNewSemTables.clear();
    FNewDbTables.clear();
}

const TMapRecord* TMapDatabase::FindMap(std::int64_t aNumber) const
{
    // A linear search: these lists hold the catalogue, not objects.
    for (const TMapRecord& map : FMaps)
        if (map.Number == aNumber)
            return &map;
    return nullptr;
}

const TLayerRecord* TMapDatabase::FindLayer(std::int64_t aNumber) const
{
    for (const TLayerRecord& layer : FLayers)
        if (layer.Number == aNumber)
            return &layer;
    return nullptr;
}

const TStyleRecord* TMapDatabase::FindStyle(std::int64_t aNumber) const
{
    for (const TStyleRecord& style : FStyles)
        if (style.Number == aNumber)
            return &style;
    return nullptr;
}

const TAreaRecord* TMapDatabase::FindArea(std::int64_t aNumber) const
{
    for (const TAreaRecord& area : FAreas)
        if (area.Number == aNumber)
            return &area;
    return nullptr;
}

const TMapRecord& TMapDatabase::MapById(std::string_view anId) const
{
    // Identifiers of other spaces, or text that is not an identifier, give no number and so are
    // not found.
    const auto number = OwnNumberOfLocalId(anId);
    const TMapRecord* map = number ? FindMap(*number) : nullptr;
    if (!map)
        RaiseNotFound(HostMessages::MapNotFound, anId);
    return *map;
}

const TLayerRecord& TMapDatabase::LayerById(std::string_view anId) const
{
    const auto number = OwnNumberOfLocalId(anId);
    const TLayerRecord* layer = number ? FindLayer(*number) : nullptr;
    if (!layer)
        RaiseNotFound(HostMessages::LayerNotFound, anId);
    return *layer;
}

const TStyleRecord& TMapDatabase::StyleById(std::string_view anId) const
{
    const auto number = OwnNumberOfLocalId(anId);
    const TStyleRecord* style = number ? FindStyle(*number) : nullptr;
    if (!style)
        RaiseNotFound(HostMessages::StyleNotFound, anId);
    return *style;
}

const TAreaRecord& TMapDatabase::AreaById(std::string_view anId) const
{
    const auto number = OwnNumberOfLocalId(anId);
    const TAreaRecord* area = number ? FindArea(*number) : nullptr;
    if (!area)
        RaiseNotFound(HostMessages::AreaNotFound, anId);
    return *area;
}

void TMapDatabase::UpdateArea(std::int64_t aNumber, double aX1, double aY1, double aX2, double aY2)
{
    DrainWriter();
    // Non-finite values are refused before anything is written.
    for (const double value : {aX1, aY1, aX2, aY2})
        if (!std::isfinite(value))
            throw EHostError(FormatMessage(HostMessages::BadCoordinate, {std::to_string(value)}),
                             E_INVALIDARG);
    auto found =
        std::find_if(FAreas.begin(), FAreas.end(), [&](const TAreaRecord& a) { return a.Number == aNumber; });
    if (found == FAreas.end())
        RaiseNotFound(HostMessages::AreaNotFound, FormatLocalId(aNumber));
    FSql.Prepare("UPDATE orbis_areas SET x1 = ?2, y1 = ?3, x2 = ?4, y2 = ?5 WHERE num = ?1")
        .BindInt64(1, aNumber)
        .BindDouble(2, aX1)
        .BindDouble(3, aY1)
        .BindDouble(4, aX2)
        .BindDouble(5, aY2)
        .Execute();
    // Memory is changed only after the UPDATE has run.
    found->X1 = aX1;
    found->Y1 = aY1;
    found->X2 = aX2;
    found->Y2 = aY2;
}

// Turns a space GUID and a number into a local identifier, giving a space an index of its own in
// orbis_spaces the first time it is seen.
std::string TMapDatabase::LocalIdFromGlobal(std::string_view aSpaceId, std::int32_t aNumber)
{
    DrainWriter();
    GUID guid;
    if (!TryStringToGuid(std::string(aSpaceId), guid))
        throw EHostError(FormatMessage(HostMessages::BadSpaceId, {aSpaceId}), E_INVALIDARG);
    // The canonical text is what is stored, so two spellings of one GUID map to the same space.
    const std::string canonical = GuidToString(guid);
    // Negative numbers are read as unsigned: -1 becomes FFFFFFFF.
    const auto number = static_cast<std::uint32_t>(aNumber);
    if (canonical == FSpaceId)
        return FormatLocalId(0, number);
    auto& find = FSql.Prepare("SELECT idx FROM orbis_spaces WHERE guid = ?1");
    find.BindText(1, canonical);
    if (find.Step())
    {
        const auto known = static_cast<std::uint32_t>(find.Int64(0));
        find.Reset();
        return FormatLocalId(known, number);
    }
    auto& last = FSql.Prepare("SELECT coalesce(max(idx), 0) + 1 FROM orbis_spaces");
    last.Step();
    const std::int64_t next = last.Int64(0);
    last.Reset();
    // Space indices must fit the four digits of a local identifier.
    if (next > 0xFFFF)
        throw EHostError(HostMessages::NumbersExhausted);
    // One statement takes the number and stores the space, so another process numbering a space
    // at the same moment cannot take the same number; the one that comes second finds it stored.
    FSql.Prepare("INSERT OR IGNORE INTO orbis_spaces(idx, guid) SELECT coalesce(max(idx), 0) + 1, ?1 FROM "
                 "orbis_spaces")
        .BindText(1, canonical)
        .Execute();
    // Whichever process stored the space, the index read back is the one it got.
    find.Reset().BindText(1, canonical);
    if (!find.Step())
        throw EHostError(HostMessages::NumbersExhausted);
    const auto space = static_cast<std::uint32_t>(find.Int64(0));
    find.Reset();
    return FormatLocalId(space, number);
}

bool TMapDatabase::DbTableExists(std::string_view aName)
{
    DrainWriter();
    // Names beginning with "sqlite_" in any case are reported taken, so such a table is never
    // created.
    if (FoldName(aName).starts_with("sqlite_"))
        return true;
    // sqlite_master lists indexes, views and triggers as well, so a name any of them uses counts
    // as taken.
    auto& statement = FSql.Prepare("SELECT 1 FROM sqlite_master WHERE name = ?1 COLLATE NOCASE");
    statement.BindText(1, aName);
    const bool exists = statement.Step();
    statement.Reset();
    return exists;
}

std::string TMapDatabase::MakeUniqueTableName(std::string_view aName)
{
    DrainWriter();
    if (aName.empty())
        throw EHostError(HostMessages::TableNameEmpty, E_INVALIDARG);
    if (HasNul(aName))
        throw EHostError(FormatMessage(HostMessages::BadTableName, {aName}), E_INVALIDARG);
    // SQLite keeps names beginning with "sqlite_" for itself, whatever follows them.
    const std::string base =
        FoldName(aName).starts_with("sqlite_") ? "_" + std::string(aName) : std::string(aName);
    std::string candidate = base;
    // With "Roads" taken the candidates are "Roads1", "Roads2" and so on, each checked against the
    // database.
    for (std::int64_t n = 1; DbTableExists(candidate); ++n)
        candidate = base + std::to_string(n);
    return candidate;
}

TDbTableRecord& TMapDatabase::DbTable(std::string_view aName)
{
    DrainWriter();
    // One record per name, whatever its ASCII case.
    const std::string key = FoldName(aName);
    auto found = FDbTables.find(key);
    if (found == FDbTables.end())
    {
        auto table = std::make_unique<TDbTableRecord>();
        table->Name = aName;
        // A table that already exists but is not in the catalogue is marked Foreign, and
        // AddDbField and ApplyDbTableChanges refuse to change it.
        table->Foreign = DbTableExists(aName);
        table->InsertHead = InsertHeadOf(*table);
        found = FDbTables.emplace(key, std::move(table)).first;
    }
    return *found->second;
}

void TMapDatabase::AddDbField(TDbTableRecord& aTable, std::string_view aName, std::int32_t aType,
                              std::int32_t aSize)
{
    DrainWriter();
    if (aTable.Foreign)
        throw EHostError(FormatMessage(HostMessages::TableExists, {aTable.Name}));
    if (aName.empty())
        throw EHostError(HostMessages::FieldNameEmpty, E_INVALIDARG);
    const std::string folded = FoldName(aName);
    // The link column's name is kept for the object number.
    if (HasNul(aName) || folded == DbLinkColumn)
        throw EHostError(FormatMessage(HostMessages::BadFieldName, {aName}), E_INVALIDARG);
    // A name may clash with an applied field or with one still pending, compared without ASCII
    // case.
    for (const auto* list : {&aTable.Fields, &aTable.Pending})
        for (const TDbFieldRecord& field : *list)
            if (FoldName(field.Name) == folded)
                throw EHostError(FormatMessage(HostMessages::FieldExists, {aName, aTable.Name}),
                                 E_INVALIDARG);
    if (!IsKnownFieldType(aType))
        throw EHostError(FormatMessage(HostMessages::BadFieldType, {std::to_string(aType)}),
                         E_INVALIDARG);
    if (aSize < 0)
        throw EHostError(FormatMessage(HostMessages::BadFieldSize, {std::to_string(aSize)}),
                         E_INVALIDARG);
    // The field is only queued; ApplyDbTableChanges creates the column.
    aTable.Pending.push_back({std::string(aName), aType, aSize, Utf8ToUtf16(aName)});
}

void TMapDatabase::ApplyDbTableChanges(TDbTableRecord& aTable)
{
    DrainWriter();
    if (aTable.Foreign)
        throw EHostError(FormatMessage(HostMessages::TableExists, {aTable.Name}));
    // A created table with no pending fields needs no work.
    if (aTable.Exists && aTable.Pending.empty())
        return;
    if (!aTable.Exists)
    {
        if (aTable.Name.empty())
            throw EHostError(HostMessages::TableNameEmpty, E_INVALIDARG);
        if (HasNul(aTable.Name) || FoldName(aTable.Name).starts_with("sqlite_"))
            throw EHostError(FormatMessage(HostMessages::BadTableName, {aTable.Name}), E_INVALIDARG);
        if (DbTableExists(aTable.Name))
            throw EHostError(FormatMessage(HostMessages::TableExists, {aTable.Name}));
    }
    const std::string table = QuoteIdentifier(aTable.Name);
    {
        TSqliteTransaction transaction(FSql);
        if (!aTable.Exists)
        {
            // Descriptions left behind by a table that was dropped by hand describe nothing now.
            FSql.Prepare("DELETE FROM orbis_dbfields WHERE table_name = ?1")
                .BindText(1, aTable.Name)
                .Execute();
            FSql.Prepare("DELETE FROM orbis_dbtables WHERE name = ?1").BindText(1, aTable.Name).Execute();
            // The link column is an INTEGER PRIMARY KEY, so each object has at most one row and
            // INSERT OR REPLACE overwrites it.
            std::string sql =
                "CREATE TABLE " + table + "(" + QuoteIdentifier(DbLinkColumn) + " INTEGER PRIMARY KEY";
            for (const TDbFieldRecord& field : aTable.Pending)
                sql += ", " + QuoteIdentifier(field.Name) + " " + SqlTypeOfField(field.Type, field.Size);
            FSql.Exec(sql + ")");
            FSql.Prepare("INSERT INTO orbis_dbtables(name) VALUES(?1)").BindText(1, aTable.Name).Execute();
        }
        else
            for (const TDbFieldRecord& field : aTable.Pending)
                FSql.Exec("ALTER TABLE " + table + " ADD COLUMN " + QuoteIdentifier(field.Name) + " " +
                          SqlTypeOfField(field.Type, field.Size));
        // New fields are numbered after the existing ones: three applied fields give the first new
        // one ord 3.
        std::int64_t order = static_cast<std::int64_t>(aTable.Fields.size());
        for (const TDbFieldRecord& field : aTable.Pending)
            FSql.Prepare("INSERT INTO orbis_dbfields(table_name, ord, name, type, size) VALUES(?1, ?2, ?3, "
                         "?4, ?5)")
                .BindText(1, aTable.Name)
                .BindInt64(2, order++)
                .BindText(3, field.Name)
                .BindInt64(4, field.Type)
                .BindInt64(5, field.Size)
                .Execute();
        transaction.Commit();
    }
    // Only tables this call created are remembered, for DiscardNewTables.
    if (!aTable.Exists)
        FNewDbTables.push_back(aTable.Name);
    // Memory is updated only after the transaction has committed.
    aTable.Exists = true;
    aTable.Fields.insert(aTable.Fields.end(), aTable.Pending.begin(), aTable.Pending.end());
    aTable.Pending.clear();
    aTable.InsertHead = InsertHeadOf(aTable);
}

std::vector<TSemTableRecord*> TMapDatabase::SemTablesOfLayer(std::int64_t aLayer) const
{
    std::vector<TSemTableRecord*> result;
    for (const auto& table : FSemTables)
        if (table->Layer == aLayer)
            result.push_back(table.get());
    return result;
}

TSemTableRecord* TMapDatabase::SaveSemTable(TSemTableRecord* anExisting, const TSemTableRecord& aDescription,
                                            const std::vector<TSemFieldRecord>& anAddedFieldInfos)
{
    DrainWriter();
    if (aDescription.Name.empty())
        throw EHostError(HostMessages::SemTableNameEmpty, E_INVALIDARG);
    if (aDescription.TableName.empty())
        throw EHostError(HostMessages::TableNameEmpty, E_INVALIDARG);
    // Only the one-to-one link is supported.
    if (aDescription.LinkType != stLinkOneToOne)
        throw EHostError(
            FormatMessage(HostMessages::BadLinkType, {std::to_string(aDescription.LinkType)}),
            E_INVALIDARG);
    if (!FindLayer(aDescription.Layer))
        RaiseNotFound(HostMessages::LayerNotFound, FormatLocalId(aDescription.Layer));
    // Names must be unique among the sem tables of one layer; the table being saved is not
    // compared with itself.
    for (const TSemTableRecord* other : SemTablesOfLayer(aDescription.Layer))
        if (other != anExisting && other->Name == aDescription.Name)
            throw EHostError(FormatMessage(HostMessages::SemTableExists, {aDescription.Name}));
    TDbTableRecord& storage = DbTable(aDescription.TableName);
    // A storage table not yet created is created now, with whatever fields are pending on it.
    if (!storage.Exists)
        ApplyDbTableChanges(storage);

    std::int64_t id = anExisting ? anExisting->Id : 0;
    {
        TSqliteTransaction transaction(FSql);
        if (anExisting)
            FSql.Prepare(
                    "UPDATE orbis_semtables SET name = ?2, table_name = ?3, link_type = ?4 WHERE id = ?1")
                .BindInt64(1, id)
                .BindText(2, aDescription.Name)
                .BindText(3, aDescription.TableName)
                .BindInt64(4, aDescription.LinkType)
                .Execute();
        else
        {
            FSql.Prepare(
                    "INSERT INTO orbis_semtables(layer, name, table_name, link_type) VALUES(?1, ?2, ?3, ?4)")
                .BindInt64(1, aDescription.Layer)
                .BindText(2, aDescription.Name)
                .BindText(3, aDescription.TableName)
                .BindInt64(4, aDescription.LinkType)
                .Execute();
            // The id was assigned by orbis_semtables' INTEGER PRIMARY KEY.
            auto& last = FSql.Prepare("SELECT last_insert_rowid()");
            last.Step();
            id = last.Int64(0);
            last.Reset();
        }
        // Added field descriptions are numbered after those the sem table already has.
        std::int64_t order = anExisting ? static_cast<std::int64_t>(anExisting->FieldInfos.size()) : 0;
        for (const TSemFieldRecord& info : anAddedFieldInfos)
            FSql.Prepare("INSERT INTO orbis_semfields(semtable, ord, name, caption) VALUES(?1, ?2, ?3, ?4)")
                .BindInt64(1, id)
                .BindInt64(2, order++)
                .BindText(3, info.Name)
                .BindText(4, info.Caption)
                .Execute();
        transaction.Commit();
    }
    TSemTableRecord* record = anExisting;
    if (!record)
    {
        FSemTables.push_back(std::make_unique<TSemTableRecord>());
        record = FSemTables.back().get();
        record->Id = id;
        record->Layer = aDescription.Layer;
        // A new sem table is remembered so a failed import can discard it.
        FNewSemTables.push_back(id);
    }
    record->Name = aDescription.Name;
    record->Name16 = Utf8ToUtf16(record->Name);
    record->TableName = aDescription.TableName;
    record->LinkType = aDescription.LinkType;
    // Added field descriptions are appended, never replacing earlier ones.
    record->FieldInfos.insert(record->FieldInfos.end(), anAddedFieldInfos.begin(), anAddedFieldInfos.end());
    record->Storage = &storage;
    return record;
}

std::shared_ptr<TObjectData> TMapDatabase::AddObject(std::int64_t aLayer)
{
    if (!FindLayer(aLayer))
        RaiseNotFound(HostMessages::LayerNotFound, FormatLocalId(aLayer));
    // A new object means the ones before it are finished, as far as anyone knows: their rows can
    // be written while this one is built. One changed again later is simply written again.
    SealFinished();
    // The number is taken now, so it is reserved even if the object is never committed.
    auto object = std::make_shared<TObjectData>(this, NextNumber(), aLayer);
    object->InBatch = true;
    FBatch.push_back(object);
    FUnsealed.push_back(object.get());
    // The live map lets DeleteObject find an object still in memory; the object's destructor
    // removes it through Forget.
    FLiveObjects[object->Number] = object.get();
    if (FObjectAdded)
        FObjectAdded(object->Number);
    return object;
}

void TMapDatabase::DeleteStoredObject(std::int64_t aNumber)
{
    DrainWriter();
    // A number with no stored object is silently ignored.
    if (const auto layer = StoredLayerOf(aNumber))
        DeleteStoredRows(aNumber, *layer);
}

void TMapDatabase::TouchSlow(TObjectData& anObject)
{
    // A deleted object may not be changed.
    if (anObject.Deleted)
        throw EHostError(FormatMessage(HostMessages::ObjectDeleted, {FormatLocalId(anObject.Number)}));
    if (anObject.Sealed)
    {
        // The writer may be reading it: wait until it is done, then have it written again.
        DrainWriter();
        // Unsealing puts it back among the objects the writer has not taken; it is sealed again by
        // the next AddObject or written at commit.
        anObject.Sealed = false;
        FUnsealed.push_back(&anObject);
        return;
    }
    // A stored object changed after a commit rejoins the batch; the batch's shared pointer keeps
    // it alive until the commit.
    if (!anObject.InBatch)
    {
        anObject.InBatch = true;
        FBatch.push_back(anObject.shared_from_this());
        FUnsealed.push_back(&anObject);
    }
}

void TMapDatabase::SealFinished()
{
    // With the writer disabled nothing is sealed, so every object is written by CommitChanges.
    if (FUnsealed.empty() || !FWriterEnabled)
        return;
    // The writer is made on first need and calls WriteChunk with up to WriterChunkObjects objects
    // at a time.
    if (!FWriter)
        FWriter = std::make_unique<TBatchWriter>([this](const auto& aChunk) { WriteChunk(aChunk); },
                                                 WriterChunkObjects);
    // Deleted objects are skipped and sealed ones are already queued.
    for (TObjectData* object : FUnsealed)
        if (!object->Deleted && !object->Sealed)
        {
            object->Sealed = true;
            FWriter->Add(object);
        }
    FUnsealed.clear();
}

// Runs on the writer's thread while the owner thread waits to drain it before touching the
// connection.
void TMapDatabase::WriteChunk(const std::vector<const TObjectData*>& anObjects)
{
    // The batch's transaction begins with its first written rows and ends in CommitChanges.
    if (!FSql.InTransaction())
        FSql.Begin();
    // An object written before, by an earlier chunk or an earlier commit, first loses its old
    // rows, so INSERT OR FAIL does not hit their keys.
    for (const TObjectData* object : anObjects)
        if (object->Stored || object->Written)
            DeleteStoredRows(object->Number, object->Layer);
    InsertRows(anObjects);
    // Only this thread looks at Written until the owner drains the writer.
    for (const TObjectData* object : anObjects)
        const_cast<TObjectData*>(object)->Written = true;
}

void TMapDatabase::ResetBatchAfterFailure() noexcept
{
    // Every batch object is unsealed and marked unwritten, as the rolled-back rows are gone, so
    // the next commit writes all of them in full.
    FSql.Rollback();
    FUnsealed.clear();
    for (const auto& object : FBatch)
    {
        object->Sealed = false;
        object->Written = false;
        if (!object->Deleted)
            FUnsealed.push_back(object.get());
    }
    // A block of numbers taken inside the lost transaction is not taken any more.
    FReservedEnd = 0;
}

void TMapDatabase::DeleteObject(std::string_view anId)
{
    DrainWriter();
    const auto number = OwnNumberOfLocalId(anId);
    if (!number)
        RaiseNotFound(HostMessages::ObjectNotFound, anId);
    // An object still in memory is only marked; its rows, if it has any, are deleted at commit.
    if (const auto live = FLiveObjects.find(*number); live != FLiveObjects.end())
    {
        TObjectData& object = *live->second;
        if (object.Deleted)
            RaiseNotFound(HostMessages::ObjectNotFound, anId);
        // Shapes and parts stay in memory: host objects handed out earlier may still point at them.
        object.Deleted = true;
        // An object never stored or written has no rows to delete.
        if (object.Stored || object.Written)
            FDeletes.insert(object.Number);
        return;
    }
    // For an object only on disk, a second delete or an unknown number is not found.
    if (FDeletes.contains(*number) || !StoredLayerOf(*number))
        RaiseNotFound(HostMessages::ObjectNotFound, anId);
    FDeletes.insert(*number);
}

std::optional<std::int64_t> TMapDatabase::StoredLayerOf(std::int64_t aNumber)
{
    auto& statement = FSql.Prepare("SELECT layer FROM orbis_objects WHERE num = ?1");
    statement.BindInt64(1, aNumber);
    if (!statement.Step())
        return std::nullopt;
    const std::int64_t layer = statement.Int64(0);
    statement.Reset();
    return layer;
}

std::size_t TMapDatabase::InsertShape(TObjectData& anObject, std::int32_t anIndex, std::string_view aStyleId)
{
    Touch(anObject);
    const TStyleRecord& style = StyleById(aStyleId);
    if (style.Layer != anObject.Layer)
        throw EHostError(FormatMessage(HostMessages::StyleOfOtherLayer, {aStyleId}), E_INVALIDARG);
    const std::size_t count = anObject.Shapes.size();
    // Index -1 appends; with 3 shapes, -1 to 3 are accepted and 3 also appends.
    if (anIndex < -1 || (anIndex >= 0 && static_cast<std::size_t>(anIndex) > count))
        throw EHostError(
            FormatMessage(HostMessages::BadIndex, {std::to_string(anIndex), std::to_string(count)}),
            DISP_E_BADINDEX);
    const std::size_t position = anIndex < 0 ? count : static_cast<std::size_t>(anIndex);
    auto shape = std::make_unique<TShapeData>();
    shape->Style = style.Number;
    anObject.Shapes.insert(anObject.Shapes.begin() + static_cast<std::ptrdiff_t>(position), std::move(shape));
    return position;
}

void TMapDatabase::SetValue(TObjectData& anObject, std::u16string_view aTable, std::u16string_view aField,
                            const VARIANT& aValue)
{
    Touch(anObject);
    TSemTableRecord* semTable = nullptr;
    // A linear search among all sem tables for one of this layer with that exact name.
    for (const auto& table : FSemTables)
        if (table->Layer == anObject.Layer && SameText(table->Name16, aTable))
        {
            semTable = table.get();
            break;
        }
    if (!semTable)
        throw EHostError(FormatMessage(HostMessages::SemTableNotFound, {Utf16ToUtf8(aTable)}),
                         E_INVALIDARG);
    TDbTableRecord& storage = *semTable->Storage;
    if (!storage.Exists)
        throw EHostError(FormatMessage(HostMessages::TableNotCreated, {storage.Name}));

    // An import writes a row's fields in their order: the field after the last one written is
    // looked at first.
    const std::size_t count = storage.Fields.size();
    std::size_t index = count;
    // Fields set in their order are found on the first comparison.
    if (FNextFieldHint < count && SameText(storage.Fields[FNextFieldHint].Name16, aField))
        index = FNextFieldHint;
    // Then an exact search of all fields.
    for (std::size_t i = 0; i < count && index == count; ++i)
        if (SameText(storage.Fields[i].Name16, aField))
            index = i;
    // Only then a comparison ignoring ASCII case.
    if (index == count)
    {
        // Field names compare as SQLite compares them: without regard to the case of ASCII letters.
        auto fold = [](char16_t c)
        { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
        auto equal = [&](std::u16string_view a, std::u16string_view b)
        {
            return a.size() == b.size() &&
                   std::equal(a.begin(), a.end(), b.begin(),
                              [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
        };
        for (std::size_t i = 0; i < count && index == count; ++i)
            if (equal(storage.Fields[i].Name16, aField))
                index = i;
    }
    if (index == count)
        throw EHostError(
            FormatMessage(HostMessages::FieldNotFound, {Utf16ToUtf8(aField), storage.Name}),
            E_INVALIDARG);
    const TDbFieldRecord& field = storage.Fields[index];
    // The value is converted to the field's type first; a failing conversion throws before the
    // hint or the row changes.
    TCellValue cell = CellFromVariant(aValue, field.Type, field.Name);
    FNextFieldHint = index + 1;

    // An object holds at most one row per storage table.
    TRowValues* row = nullptr;
    for (TRowValues& candidate : anObject.Rows)
        if (candidate.Table == &storage)
            row = &candidate;
    if (!row)
    {
        anObject.Rows.push_back({&storage, {}});
        row = &anObject.Rows.back();
        row->Cells.reserve(count);
    }
    // Cells are grown to the full field count the first time a row needs them; cells never set are
    // bound as NULL in InsertRows.
    if (row->Cells.size() <= index)
        row->Cells.resize(count);
    row->Cells[index] = std::move(cell);
}

// Removes every stored row of one object; a storage table shared by several sem tables of the
// layer is deleted from once.
void TMapDatabase::DeleteStoredRows(std::int64_t aNumber, std::int64_t aLayer)
{
    FSql.Prepare("DELETE FROM orbis_objects WHERE num = ?1").BindInt64(1, aNumber).Execute();
    FSql.Prepare("DELETE FROM orbis_shapes WHERE object = ?1").BindInt64(1, aNumber).Execute();
    // Only the SQLite engine keeps the spatial index.
    if (FSqlite)
        SpatialIndex::ForgetObject(*FSqlite, aNumber);
    FSql.Prepare("DELETE FROM orbis_parts WHERE object = ?1").BindInt64(1, aNumber).Execute();
    std::vector<const TDbTableRecord*> done;
    for (const TSemTableRecord* semTable : SemTablesOfLayer(aLayer))
    {
        const TDbTableRecord* storage = semTable->Storage;
        if (!storage || !storage->Exists || std::find(done.begin(), done.end(), storage) != done.end())
            continue;
        done.push_back(storage);
        FSql.Prepare("DELETE FROM " + QuoteIdentifier(storage->Name) + " WHERE " +
                     QuoteIdentifier(DbLinkColumn) + " = ?1")
            .BindInt64(1, aNumber)
            .Execute();
    }
}

void TMapDatabase::InsertRows(const std::vector<const TObjectData*>& anObjects)
{
    // Rows are counted first because each TRowWriter must know its total beforehand.
    std::size_t shapeCount = 0, partCount = 0;
    std::vector<std::pair<const TDbTableRecord*, std::size_t>> tableRows;
    for (const TObjectData* object : anObjects)
    {
        shapeCount += object->Shapes.size();
        for (const auto& shape : object->Shapes)
            partCount += shape->Parts.size();
        for (const TRowValues& row : object->Rows)
        {
            auto found = std::find_if(tableRows.begin(), tableRows.end(),
                                      [&](const auto& entry) { return entry.first == row.Table; });
            if (found == tableRows.end())
                tableRows.emplace_back(row.Table, 1);
            else
                ++found->second;
        }
    }

    TRowWriter objects(FSql, "INSERT OR FAIL INTO orbis_objects(num, layer) VALUES", 2, anObjects.size());
    TRowWriter shapes(FSql, "INSERT OR FAIL INTO orbis_shapes(object, idx, style) VALUES", 3, shapeCount);
    TRowWriter parts(
        FSql, "INSERT OR FAIL INTO orbis_parts(object, shape, idx, closed, vertex_count, coords, convexity) VALUES",
        7, partCount);
    std::vector<TRowWriter> values;
    // Writers are kept in the order of tableRows, so an index found in tableRows is the index of
    // its writer.
    values.reserve(tableRows.size());
    for (const auto& [table, rows] : tableRows)
        values.emplace_back(FSql, table->InsertHead, static_cast<int>(table->Fields.size()) + 1, rows);

    for (const TObjectData* object : anObjects)
    {
        // Row sets at to the first parameter of the row being bound.
        int at = 0;
        objects.Row(at).BindInt64(at, object->Number).BindInt64(at + 1, object->Layer);
        objects.EndRow();
        for (std::size_t s = 0; s < object->Shapes.size(); ++s)
        {
            const TShapeData& shape = *object->Shapes[s];
            shapes.Row(at)
                .BindInt64(at, object->Number)
                .BindInt64(at + 1, static_cast<std::int64_t>(s))
                .BindInt64(at + 2, shape.Style);
            shapes.EndRow();
            for (std::size_t p = 0; p < shape.Parts.size(); ++p)
            {
                const TPartData& part = *shape.Parts[p];
                TSqlStatement& statement = parts.Row(at);
                statement.BindInt64(at, object->Number)
                    .BindInt64(at + 1, static_cast<std::int64_t>(s))
                    .BindInt64(at + 2, static_cast<std::int64_t>(p))
                    .BindInt64(at + 3, part.Closed ? 1 : 0)
                    .BindInt64(at + 4, static_cast<std::int64_t>(part.Coords.size() / 2))
                    .BindBlob(at + 5, BytesOf(part.Coords), false);
                if (!part.Convexity)
                    statement.BindNull(at + 6);
                else
                    statement.BindBlob(at + 6, BytesOf(*part.Convexity), false);
                parts.EndRow();
            }
        }
        for (const TRowValues& row : object->Rows)
        {
            const TDbTableRecord& table = *row.Table;
            const auto index =
                static_cast<std::size_t>(std::find_if(tableRows.begin(), tableRows.end(),
                                                      [&](const auto& e) { return e.first == &table; }) -
                                         tableRows.begin());
            TRowWriter& writer = values[index];
            TSqlStatement& statement = writer.Row(at);
            statement.BindInt64(at, object->Number);
            for (std::size_t i = 0; i < table.Fields.size(); ++i)
            {
                const int column = at + 1 + static_cast<int>(i);
                // A row shorter than the table's fields binds NULL for the rest.
                const TCellValue* cell = i < row.Cells.size() ? &row.Cells[i] : nullptr;
                switch (cell ? cell->Kind : TCellValue::cvNull)
                {
                case TCellValue::cvNull:
                    statement.BindNull(column);
                    break;
                case TCellValue::cvInteger:
                    statement.BindInt64(column, cell->Integer);
                    break;
                case TCellValue::cvReal:
                    statement.BindDouble(column, cell->Real);
                    break;
                case TCellValue::cvText:
                    statement.BindText(column, cell->Text, false);
                    break;
                case TCellValue::cvBlob:
                    // Blob bytes are kept in the cell's Text string.
                    statement.BindBlob(
                        column, {reinterpret_cast<const std::uint8_t*>(cell->Text.data()), cell->Text.size()},
                        false);
                    break;
                }
            }
            writer.EndRow();
        }
    }
}

void TMapDatabase::CommitChanges()
{
    DrainWriter();
    // An error raised by a chunk on the writer's thread surfaces here.
    std::exception_ptr writerError = FWriter ? FWriter->TakeError() : nullptr;
    // With nothing to write and no transaction open there is nothing to commit; the failure flag
    // and the new-table lists are still reset.
    if (FBatch.empty() && FDeletes.empty() && !writerError && !FSql.InTransaction())
    {
        FCommitFailed = false;
        FNewSemTables.clear();
        FNewDbTables.clear();
        return;
    }
    bool released = false;
    try
    {
        if (writerError)
            std::rethrow_exception(writerError);
        if (!FSql.InTransaction())
            FSql.Begin();
        // Deletions run first, each against the layer stored with the object.
        for (const std::int64_t number : FDeletes)
            if (const auto layer = StoredLayerOf(number))
                DeleteStoredRows(number, *layer);
        // The objects still being built when the writer last heard of the batch.
        std::vector<const TObjectData*> objects;
        objects.reserve(FUnsealed.size());
        for (const TObjectData* object : FUnsealed)
        {
            // Sealed objects were already written by the writer, and deleted ones are not written
            // at all.
            if (object->Deleted || object->Sealed)
                continue;
            if (object->Stored || object->Written)
                DeleteStoredRows(object->Number, object->Layer);
            objects.push_back(object);
        }
        InsertRows(objects);
        // Other engines keep no spatial index and refresh published geometry instead.
        if (!FSqlite)
            RefreshPublishedGeometry();
        // The unused numbers go back inside the same transaction, so they return only if the
        // commit succeeds.
        released = ReleaseUnusedNumbers();
        FSql.Commit();
    }
    catch (const ESqlError& e)
    {
        ResetBatchAfterFailure();
        FCommitFailed = true;
        throw EHostError(FormatMessage(HostMessages::CommitFailed, {e.what()}));
    }
    catch (...)
    {
        ResetBatchAfterFailure();
        throw;
    }
    // After returning numbers the reservation is ended, so the next object reserves from the
    // counter again.
    if (released)
        FReservedEnd = FNextNumber;
    FCommitFailed = false;
    FNewSemTables.clear();
    FNewDbTables.clear();
    // The batch's shapes and values are freed on the writer's thread, so an import does not wait
    // for that; an object something else still holds keeps its own.
    struct TContents
    {
        std::vector<std::unique_ptr<TShapeData>> Shapes;
        std::vector<TRowValues> Rows;
    };
    std::shared_ptr<std::vector<TContents>> garbage;
    if (FWriter)
    {
        garbage = std::make_shared<std::vector<TContents>>();
        garbage->reserve(FBatch.size());
    }
    for (const auto& object : FBatch)
    {
        object->InBatch = false;
        object->Sealed = false;
        object->Written = false;
        if (!object->Deleted)
            object->Stored = true;
        // Only an object held by nothing but the batch gives up its contents; no host object can
        // still reach its shapes.
        if (garbage && object.use_count() == 1)
            garbage->push_back({std::move(object->Shapes), std::move(object->Rows)});
    }
    FBatch.clear();
    FUnsealed.clear();
    FDeletes.clear();
    if (garbage)
        FWriter->Dispose(std::move(garbage));
}

std::size_t TMapDatabase::PendingCount() const
{
    // Deleted objects still in the batch are not counted.
    return static_cast<std::size_t>(
        std::count_if(FBatch.begin(), FBatch.end(), [](const auto& object) { return !object->Deleted; }));
}

} // namespace orbis
