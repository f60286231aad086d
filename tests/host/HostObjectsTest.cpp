/*
 * Tests the host's automation object model against its SQLite store. Each test gets a new map
 * database in a temporary directory, builds objects, shapes, parts, vertices and attribute values
 * through the interfaces the import engine uses, and commits them with UpdateChanges. It then
 * opens the file on a separate TSqliteDatabase connection and checks the rows with plain SQL. The
 * tests cover what a commit stores, that failed or uncommitted batches leave nothing, the batch
 * writer, two sessions on one file, lock waits, WAL checkpoints, deletion, name quoting, unique
 * table names, and the texts that refused calls return.
 */
#include "HostObjectModel.h"
#include "HostTestSupport.h"

#include "host/storage/LocalId.h"
#include "host/storage/SqliteDatabase.h"
#include "hostapi/OrbisApi.h"

#include <cmath>
#include <sqlite3.h>
#include <cstring>
#include <functional>

using namespace orbis;
using namespace orbis::test;

namespace
{

/// A fresh database with the default project, reached through the automation objects as the
/// import engine reaches it.
class HostObjectsTest : public ::testing::Test, protected THostObjectModel
{
protected:
    // Dir is a member, so it exists before SetUp runs, and OpenModel creates the new database
    // inside it.
    void SetUp() override { OpenModel(FileName()); }

    // This returns the same path on every call within a test, so Count and the extra connections
    // open the very file the model writes.
    std::string FileName() const { return Dir.File("map.sqlite"); }

    /// An object of the layer with one shape of aStyle whose parts hold the given vertices.
    TComPtr<IOrbisMapObject> MakeObject(const std::string& aStyle, std::vector<std::vector<double>> aParts,
                                        bool aClosed)
    {
        // The object goes to the first layer, and its one shape is appended (index -1) with the
        // style found by name.
        TComPtr<IOrbisMapObject> object;
        OleCheck(Objects->AddObject(B(LayerId()).Get(), object.Out()));
        TComPtr<IOrbisShapes> shapes;
        OleCheck(object->get_Shapes(shapes.Out()));
        TComPtr<IOrbisShape> shape;
        OleCheck(shapes->Insert(-1, B(StyleId(aStyle)).Get(), shape.Out()));
        TComPtr<IOrbisContour> contour;
        OleCheck(shape->get_Contour(contour.Out()));
        for (const auto& coords : aParts)
        {
            TComPtr<IOrbisContourPart> part;
            OleCheck(contour->Insert(-1, part.Out()));
            // Each inner vector holds flat x,y pairs, so {2,2,3,2,3,3} gives three vertices. A
            // trailing odd value is dropped because the loop needs i+1 < size.
            for (std::size_t i = 0; i + 1 < coords.size(); i += 2)
                OleCheck(part->InsertVertex(-1, coords[i], coords[i + 1], 0.0));
            // The closed flag is set on every part of the shape alike.
            if (aClosed)
                OleCheck(part->SetClosed(VARIANT_TRUE));
        }
        return object;
    }

    // This is the local id as UTF-8. The tests pass it to OwnNumberOfLocalId to get the number
    // that the SQL rows (num, object) hold.
    static std::string Id(IOrbisMapObject* anObject)
    {
        TBStr id;
        OleCheck(anObject->get_ID(id.Out()));
        return id.ToUtf8();
    }

    static void SetValue(IOrbisMapObject* anObject, const std::string& aTable, const std::string& aField,
                         const TVariant& aValue)
    {
        TComPtr<IOrbisSemData> data;
        OleCheck(anObject->get_SemData(data.Out()));
        OleCheck(data->SetValue(B(aTable).Get(), B(aField).Get(), aValue.Pass(), 0));
    }

    /// Reopens the file the way another process would.
    std::int64_t Count(const std::string& aSql)
    {
        // Each call opens a new connection, so it sees only what was committed. It returns the
        // first column of the first row, or -1 when the query yields no row.
        TSqliteDatabase db(FileName(), false);
        auto& statement = db.Prepare(aSql);
        return statement.Step() ? statement.Int64(0) : -1;
    }

    TTempDir Dir;
};

} // namespace

TEST_F(HostObjectsTest, StoresObjectsShapesPartsVerticesAndTypedValues)
{
    // Five fields, one of each kind, so that the declared column types can be checked below.
    MakeTable("roads", {{"NAME", oftString, 40},
                        {"POP", oftInteger, 0},
                        {"AREA", oftFloat, 0},
                        {"BUILT", oftDate, 0},
                        {"FLAG", oftBoolean, 0}});
    // Two closed parts: a square of four vertices and a triangle of three.
    auto polygon = MakeObject("Полигоны", {{0, 0, 10, 0, 10, 10, 0, 10}, {2, 2, 3, 2, 3, 3}}, true);
    SetValue(polygon.Get(), "roads", "NAME", TVariant::FromUtf8("Тверская"));
    // The field is named "pop" in lower case but the row is read back as POP, so the field lookup
    // ignores case. 5000000000 is above the 32-bit range, so the column must keep 64 bits.
    SetValue(polygon.Get(), "roads", "pop", TVariant::FromInt64(5000000000));
    SetValue(polygon.Get(), "roads", "AREA", TVariant::FromDouble(12.5));
    // 37028 days from 1899-12-30 is 2001-05-17: 2001-01-01 is day 36892, and 136 days on lands on
    // 17 May. The query below expects that text.
    SetValue(polygon.Get(), "roads", "BUILT", TVariant::FromDate(37028.0));
    SetValue(polygon.Get(), "roads", "FLAG", TVariant::FromBool(true));
    // A single vertex in one open part.
    auto point = MakeObject("Полигоны", {{5.5, -7.25}}, false);
    // Setting NULL still gives the point a row in roads, which is counted below with NAME IS NULL.
    SetValue(point.Get(), "roads", "NAME", TVariant::Null());
    OleCheck(Objects->UpdateChanges());

    // Another connection sees the batch; the typed columns are ordinary SQLite columns.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), 2);
    // Both parts of the polygon are closed; the point's part is not.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_parts WHERE closed = 1"), 2);
    // idx 1 is the polygon's second part, the triangle.
    EXPECT_EQ(Count("SELECT vertex_count FROM orbis_parts WHERE object = " +
                    std::to_string(*OwnNumberOfLocalId(Id(polygon.Get()))) + " AND idx = 1"),
              3);
    // All five typed values come back in one row, so each went to its own typed column.
    EXPECT_EQ(
        Count("SELECT POP FROM roads WHERE NAME = 'Тверская' AND AREA = 12.5 AND BUILT = '2001-05-17' AND "
              "FLAG = 1"),
        5000000000);
    EXPECT_EQ(Count("SELECT count(*) FROM roads WHERE NAME IS NULL"), 1);
    // The declared types follow the field kinds, and the string size 40 becomes VARCHAR(40).
    EXPECT_EQ(Count("SELECT count(*) FROM pragma_table_info('roads') WHERE "
                    "(name = 'NAME' AND type = 'VARCHAR(40)') OR (name = 'POP' AND type = 'INTEGER') OR "
                    "(name = 'AREA' AND type = 'REAL') OR (name = 'BUILT' AND type = 'DATE') OR "
                    "(name = 'FLAG' AND type = 'BOOLEAN')"),
              5);

    TSqliteDatabase db(FileName(), false);
    auto& statement = db.Prepare("SELECT coords FROM orbis_parts WHERE object = ?1 AND idx = 0");
    statement.BindInt64(1, *OwnNumberOfLocalId(Id(polygon.Get())));
    ASSERT_TRUE(statement.Step());
    // The coords are packed doubles x,y per vertex. The z passed to InsertVertex is not stored, so
    // four vertices give 8 doubles, not 12.
    const auto blob = statement.Blob(0);
    ASSERT_EQ(blob.size(), 8 * sizeof(double));
    double coords[8];
    std::memcpy(coords, blob.data(), sizeof coords);
    // coords[2] is the second vertex's x and coords[7] the fourth vertex's y, both 10.
    EXPECT_EQ(coords[2], 10.0);
    EXPECT_EQ(coords[7], 10.0);
}

TEST_F(HostObjectsTest, KeepsOnlyCommittedBatches)
{
    MakeObject("Точки", {{1, 1}}, false);
    OleCheck(Objects->UpdateChanges());
    auto uncommitted = MakeObject("Точки", {{2, 2}}, false);
    // The second object is released without a commit, so closing must drop it.
    uncommitted.Clear();
    App->CloseDatabase();
    Objects.Clear();
    Db.Clear();
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_shapes"), 1);

    // A new session numbers on from the last commit.
    App->OpenDatabase(FileName(), TOpenMode::omExisting);
    OleCheck(App->get_ActiveDb(Db.Out()));
    OleCheck(Db->get_MapObjects(Objects.Out()));
    auto next = MakeObject("Точки", {{3, 3}}, false);
    OleCheck(Objects->UpdateChanges());
    // Two distinct numbers: the new object did not reuse the committed object's number.
    EXPECT_EQ(Count("SELECT count(DISTINCT num) FROM orbis_objects"), 2);
}

TEST_F(HostObjectsTest, AFailingCommitStoresNothingOfItsBatch)
{
    // 40 objects are written by statements of 32 rows and single rows; a row that another
    // program stored meanwhile makes the shape of the 20th collide in the middle of a statement.
    MakeObject("Точки", {{0, 0}}, false);
    OleCheck(Objects->UpdateChanges());
    std::vector<TComPtr<IOrbisMapObject>> batch;
    for (int i = 0; i < 40; ++i)
        batch.push_back(MakeObject("Точки", {{1.0 * i, 2.0}}, false));
    {
        // A second connection writes the shape row for batch[19], the 20th object, at idx 0 before
        // the commit, so the commit's own row for that shape collides.
        TSqliteDatabase other(FileName(), false);
        other.Prepare("INSERT INTO orbis_shapes(object, idx, style) VALUES(?1, 0, 0)")
            .BindInt64(1, *OwnNumberOfLocalId(Id(batch[19].Get())))
            .Execute();
    }
    const std::string failure = FailureText(Objects->UpdateChanges());
    EXPECT_EQ(failure.rfind("Ошибка записи изменений: ", 0), 0u) << failure;
    // Only the first batch's rows remain.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_shapes"), 2) << "the first object's and the stray row";
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_parts"), 1);
}

// With the batch writer on (as `orbis import` runs), rows of finished objects are written on a
// second thread before the commit; what is stored must be the same as without it.
TEST_F(HostObjectsTest, WithTheBatchWriterObjectsChangedOrDeletedLaterAreStoredAsLeft)
{
    // The writer is enabled before any object exists, so all 300 objects below go through it.
    App->MapDb().EnableBatchWriter();
    MakeTable("kept", {{"V", oftInteger, 0}});
    std::vector<TComPtr<IOrbisMapObject>> objects;
    for (int i = 0; i < 300; ++i)
    {
        objects.push_back(MakeObject("Точки", {{1.0 * i, 0}}, false));
        SetValue(objects.back().Get(), "kept", "V", TVariant::FromInt32(i));
    }
    // Long written by the writer by now: changed, deleted, and changed after the commit.
    SetValue(objects[3].Get(), "kept", "V", TVariant::FromInt32(-3));
    OleCheck(Objects->DeleteObject(B(Id(objects[5].Get())).Get()));
    OleCheck(Objects->UpdateChanges());
    SetValue(objects[7].Get(), "kept", "V", TVariant::FromInt32(-7));
    for (int i = 0; i < 100; ++i)
        MakeObject("Точки", {{1.0 * i, 1}}, false);
    OleCheck(Objects->UpdateChanges());

    // 300 - 1 deleted + 100 later = 399 objects, each with one part. The 100 later objects set no
    // value, so kept has 299 rows, and objects 3 and 7 give the two negative values.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), 399);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_parts"), 399);
    EXPECT_EQ(Count("SELECT count(*) FROM kept"), 299);
    EXPECT_EQ(Count("SELECT count(*) FROM kept WHERE V < 0"), 2);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects WHERE num = " +
                    std::to_string(*OwnNumberOfLocalId(Id(objects[5].Get())))),
              0);
}

TEST_F(HostObjectsTest, WithTheBatchWriterAFailedBatchLeavesNothingAndCanBeCommittedAgain)
{
    App->MapDb().EnableBatchWriter();
    auto first = MakeObject("Точки", {{0, 0}}, false);
    OleCheck(Objects->UpdateChanges());
    // The 150th object of the next batch will collide with a row another program stored.
    const std::int64_t clash = *OwnNumberOfLocalId(Id(first.Get())) + 150;
    {
        TSqliteDatabase other(FileName(), false);
        other.Prepare("INSERT INTO orbis_shapes(object, idx, style) VALUES(?1, 0, 0)").BindInt64(1, clash).Execute();
    }
    std::vector<TComPtr<IOrbisMapObject>> batch;
    for (int i = 0; i < 300; ++i)
        batch.push_back(MakeObject("Точки", {{1.0 * i, 2.0}}, false));
    const std::string failure = FailureText(Objects->UpdateChanges());
    EXPECT_EQ(failure.rfind("Ошибка записи изменений: ", 0), 0u) << failure;
    // Of the 300 objects, none remain; only the first commit's rows are left.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_parts"), 1);

    {
        // The stray row is removed, and the same batch, still held in the session, is committed
        // again.
        TSqliteDatabase other(FileName(), false);
        other.Prepare("DELETE FROM orbis_shapes WHERE object = ?1").BindInt64(1, clash).Execute();
    }
    EXPECT_EQ(FailureText(Objects->UpdateChanges()), "");
    // 1 + 300 objects after the retry.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), 301);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_parts"), 301);
}

TEST_F(HostObjectsTest, WithTheBatchWriterClosingBeforeTheCommitStoresNothingOfTheBatch)
{
    App->MapDb().EnableBatchWriter();
    MakeObject("Точки", {{0, 0}}, false);
    OleCheck(Objects->UpdateChanges());
    for (int i = 0; i < 300; ++i)
        MakeObject("Точки", {{1.0 * i, 2.0}}, false);
    // The batch writer may already have written rows of these 300 objects, yet closing without a
    // commit leaves only the first object.
    Objects.Clear();
    Db.Clear();
    App->CloseDatabase();
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_shapes"), 1);
}

TEST_F(HostObjectsTest, ConvexityIsStoredOnlyForPartsThatHaveIt)
{
    // Vertices inserted with convexity: from the first one on, from the second one on, never.
    TComPtr<IOrbisMapObject> object;
    OleCheck(Objects->AddObject(B(LayerId()).Get(), object.Out()));
    TComPtr<IOrbisShapes> shapes;
    OleCheck(object->get_Shapes(shapes.Out()));
    TComPtr<IOrbisShape> shape;
    OleCheck(shapes->Insert(-1, B(StyleId("Линии")).Get(), shape.Out()));
    TComPtr<IOrbisContour> contour;
    OleCheck(shape->get_Contour(contour.Out()));
    // Per part, the convexity of each vertex: set from the first vertex on, set from the second
    // on, and never set. The vertices are at x = i, y = 1.
    const std::vector<std::vector<double>> convexities = {{0.5, 0, 0.25}, {0, -1, 0}, {0, 0, 0}};
    for (const auto& values : convexities)
    {
        TComPtr<IOrbisContourPart> part;
        OleCheck(contour->Insert(-1, part.Out()));
        for (std::size_t i = 0; i < values.size(); ++i)
            OleCheck(part->InsertVertex(-1, static_cast<double>(i), 1, values[i]));
    }
    OleCheck(Objects->UpdateChanges());
    TSqliteDatabase db(FileName(), false);
    // The one shape's parts have idx 0, 1 and 2, so ORDER BY idx matches the order of convexities.
    auto& rows = db.Prepare("SELECT convexity FROM orbis_parts ORDER BY idx");
    for (const auto& values : convexities)
    {
        ASSERT_TRUE(rows.Step());
        // NULL is stored only for an all-zero part. Otherwise every vertex has its double, leading
        // zeros included: {0,-1,0} is stored as three doubles.
        const bool expected = values != std::vector<double>{0, 0, 0};
        ASSERT_EQ(!rows.IsNull(0), expected);
        if (!expected)
            continue;
        const auto blob = rows.Blob(0);
        ASSERT_EQ(blob.size(), values.size() * sizeof(double));
        std::vector<double> stored(values.size());
        std::memcpy(stored.data(), blob.data(), blob.size());
        EXPECT_EQ(stored, values);
    }
    // The statement is reset so that it is not left on a row.
    rows.Reset();
}

TEST_F(HostObjectsTest, AFailedImportLeavesNoTableRegistered)
{
    // The import registers its table, then its first batch fails (a row another program stored
    // meanwhile collides); closing takes the registration back. A table whose batch was stored
    // before stays, and so does one that got rows.
    MakeTable("kept", {{"V", oftInteger, 0}});
    // kept is committed together with a batch, so it must stay.
    MakeObject("Точки", {{0, 0}}, false);
    OleCheck(Objects->UpdateChanges());
    // failed is registered after that commit, and its first batch is the one made to collide.
    MakeTable("failed", {{"V", oftInteger, 0}});
    auto object = MakeObject("Точки", {{1, 1}}, false);
    {
        TSqliteDatabase other(FileName(), false);
        // A row with the new object's number is written to orbis_objects, so the commit collides
        // there.
        other.Prepare("INSERT INTO orbis_objects(num, layer) VALUES(?1, 0)")
            .BindInt64(1, *OwnNumberOfLocalId(Id(object.Get())))
            .Execute();
    }
    EXPECT_NE(FailureText(Objects->UpdateChanges()), "");
    object.Clear();
    Objects.Clear();
    Db.Clear();
    App->CloseDatabase();
    // After closing, failed is absent from both registries and from the schema, while kept is in
    // both.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_semtables WHERE name = 'failed'"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_dbtables WHERE name = 'failed'"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM sqlite_master WHERE name = 'failed'"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_semtables WHERE name = 'kept'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM sqlite_master WHERE name = 'kept'"), 1);
}

TEST_F(HostObjectsTest, TwoSessionsOnOneFileNeverShareANumber)
{
    // A second connection to the same file, as a second process has: both add objects before
    // either commits, and both batches are stored.
    TComPtr<THostApplication> second(new THostApplication());
    // A second application on the same file, as a second process would have.
    second->OpenDatabase(FileName(), TOpenMode::omExisting);
    TComPtr<IOrbisDb> secondDb;
    OleCheck(second->get_ActiveDb(secondDb.Out()));
    TComPtr<IOrbisMapObjects> secondObjects;
    OleCheck(secondDb->get_MapObjects(secondObjects.Out()));
    std::vector<TComPtr<IOrbisMapObject>> kept;
    // The two sessions take numbers alternately, 3000 each, and neither commits until all are
    // made.
    for (int i = 0; i < 3000; ++i)
    {
        kept.push_back(MakeObject("Точки", {{1.0 * i, 0}}, false));
        TComPtr<IOrbisMapObject> other;
        OleCheck(secondObjects->AddObject(B(LayerId()).Get(), other.Out()));
        kept.push_back(other);
    }
    EXPECT_EQ(FailureText(Objects->UpdateChanges()), "");
    EXPECT_EQ(FailureText(secondObjects->UpdateChanges()), "");
    // 6000 distinct numbers: no number was handed to both sessions.
    EXPECT_EQ(Count("SELECT count(DISTINCT num) FROM orbis_objects"), 6000);
    // Every object of the second session is released before its database is closed.
    kept.clear();
    secondObjects.Clear();
    secondDb.Clear();
    second->CloseDatabase();
}

TEST_F(HostObjectsTest, AWriterThatCannotGetTheLockSaysSo)
{
    TSqliteDatabase other(FileName(), false);
    // Once other's transaction is open, waiting's Begin must throw ESqliteBusy instead of starting
    // a second transaction.
    other.Begin();
    TSqliteDatabase waiting(FileName(), false);
    // 50 ms keeps the test short. The text still names SqliteBusyTimeoutSeconds, not the timeout
    // set here.
    sqlite3_busy_timeout(waiting.Handle(), 50);
    try
    {
        waiting.Begin();
        FAIL() << "the lock was taken twice";
    }
    catch (const ESqliteBusy& e)
    {
        EXPECT_EQ(std::string(e.what()), "База данных \"" + FileName() +
                                             "\" занята другим процессом: блокировка не освободилась за " +
                                             std::to_string(SqliteBusyTimeoutSeconds) + " с");
    }
    // Ends the transaction that held the lock.
    other.Rollback();
}

TEST_F(HostObjectsTest, LeavesNoReadSnapshotThatWouldStopCheckpoints)
{
    // A statement left on a row would keep its snapshot, no checkpoint could pass it and the log
    // would grow with every batch of an import.
    MakeTable("t", {{"V", oftInteger, 0}});
    // Each call below reads the file: commit, delete of a stored object, Exists,
    // LocalIdFromGlobal, and another commit. None may leave a statement on a row.
    auto object = MakeObject("Точки", {{1, 1}}, false);
    OleCheck(Objects->UpdateChanges());
    const std::string id = Id(object.Get());
    object.Clear();
    OleCheck(Objects->DeleteObject(B(id).Get()));
    TComPtr<IOrbisDbTables> tables;
    OleCheck(Db->get_DbTables(tables.Out()));
    VARIANT_BOOL exists = VARIANT_FALSE;
    OleCheck(tables->Exists(B("t").Get(), &exists));
    TBStr local;
    OleCheck(Db->LocalIdFromGlobal(B("{0123ABCD-4567-89EF-0123-456789ABCDEF}").Get(), 1, local.Out()));
    MakeObject("Точки", {{2, 2}}, false);
    OleCheck(Objects->UpdateChanges());

    TSqliteDatabase other(FileName(), false);
    // A passive checkpoint yields three columns: 0 when not blocked, the frames in the log, and
    // the frames checkpointed. The last two are equal only if no reader holds back part of the
    // log.
    auto& checkpoint = other.Prepare("PRAGMA wal_checkpoint(PASSIVE)");
    ASSERT_TRUE(checkpoint.Step());
    EXPECT_EQ(checkpoint.Int64(0), 0);
    // A non-empty log shows the file is in WAL mode.
    EXPECT_GT(checkpoint.Int64(1), 0);
    EXPECT_EQ(checkpoint.Int64(2), checkpoint.Int64(1)) << "frames left in the log";
}

TEST_F(HostObjectsTest, DeleteObjectRemovesEverythingOfTheObject)
{
    MakeTable("t", {{"V", oftInteger, 0}});
    auto failed = MakeObject("Линии", {{0, 0, 1, 1}}, false);
    SetValue(failed.Get(), "t", "V", TVariant::FromInt32(1));
    // Deleted before any commit, so none of its rows are ever written.
    OleCheck(Objects->DeleteObject(B(Id(failed.Get())).Get()));
    auto kept = MakeObject("Линии", {{0, 0, 1, 1}}, false);
    SetValue(kept.Get(), "t", "V", TVariant::FromInt32(2));
    auto stored = MakeObject("Линии", {{5, 5, 6, 6}}, false);
    SetValue(stored.Get(), "t", "V", TVariant::FromInt32(3));
    OleCheck(Objects->UpdateChanges());
    // kept and stored only.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), 2);

    // A stored object goes at the next commit, with its shapes, parts and values.
    const std::string storedId = Id(stored.Get());
    stored.Clear();
    OleCheck(Objects->DeleteObject(B(storedId).Get()));
    // The delete waits for the commit: t still has both rows.
    EXPECT_EQ(Count("SELECT count(*) FROM t"), 2);
    OleCheck(Objects->UpdateChanges());
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_shapes"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_parts"), 1);
    // Only kept's value, 2, is left.
    EXPECT_EQ(Count("SELECT V FROM t"), 2);

    // Deleted objects are gone: a second delete and changes to a deleted object fail.
    EXPECT_EQ(FailureText(Objects->DeleteObject(B(storedId).Get())), "Объект \"" + storedId + "\" не найден");
    TComPtr<IOrbisShapes> shapes;
    OleCheck(failed->get_Shapes(shapes.Out()));
    TComPtr<IOrbisShape> shape;
    EXPECT_EQ(FailureText(shapes->Insert(-1, B(StyleId("Линии")).Get(), shape.Out())),
              "Объект \"" + Id(failed.Get()) + "\" удален");
}

TEST_F(HostObjectsTest, ObjectChangedAfterItsCommitIsWrittenAgainWhole)
{
    auto object = MakeObject("Линии", {{0, 0, 1, 1}}, false);
    OleCheck(Objects->UpdateChanges());
    TComPtr<IOrbisShapes> shapes;
    OleCheck(object->get_Shapes(shapes.Out()));
    TComPtr<IOrbisShape> shape;
    // A point shape is inserted before the line shape, at index 0.
    OleCheck(shapes->Insert(0, B(StyleId("Точки")).Get(), shape.Out()));
    OleCheck(Objects->UpdateChanges());
    // The commit rewrote the whole object: two shapes, and the line's one part now belongs to
    // shape 1.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_shapes"), 2);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_parts WHERE shape = 1"), 1);
}

TEST_F(HostObjectsTest, QuotesTableAndFieldNamesFromOutside)
{
    // The names and the value carry quotes and SQL text. They must end up as plain identifiers and
    // data.
    const std::string table = "a\"; DROP TABLE orbis_objects; --";
    const std::string field = "b\"); DELETE FROM orbis_styles; --";
    MakeTable(table, {{field.c_str(), oftString, 10}, {"x'y", oftInteger, 0}});
    auto object = MakeObject("Точки", {{1, 2}}, false);
    SetValue(object.Get(), table, field, TVariant::FromUtf8("'); DROP TABLE x; --"));
    SetValue(object.Get(), table, "x'y", TVariant::FromInt32(9));
    OleCheck(Objects->UpdateChanges());
    // All three styles are still there, so no injected statement ran.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_styles"), 3);
    // Inner double quotes are doubled in identifiers, and single quotes in the literal.
    EXPECT_EQ(Count("SELECT count(*) FROM \"a\"\"; DROP TABLE orbis_objects; --\" WHERE "
                    "\"b\"\"); DELETE FROM orbis_styles; --\" = '''); DROP TABLE x; --' AND \"x'y\" = 9"),
              1);
}

TEST_F(HostObjectsTest, MakeUniqueNameAvoidsEveryTakenName)
{
    TComPtr<IOrbisDbTables> tables;
    OleCheck(Db->get_DbTables(tables.Out()));
    auto unique = [&](const std::string& aName)
    {
        TBStr name;
        OleCheck(tables->MakeUniqueName(B(aName).Get(), name.Out()));
        return name.ToUtf8();
    };
    auto exists = [&](const std::string& aName)
    {
        VARIANT_BOOL result = VARIANT_FALSE;
        OleCheck(tables->Exists(B(aName).Get(), &result));
        return result != VARIANT_FALSE;
    };
    // A free name comes back unchanged.
    EXPECT_EQ(unique("roads"), "roads");
    MakeTable("roads", {});
    MakeTable("roads1", {});
    EXPECT_TRUE(exists("ROADS"));
    // Roads is taken as roads is, so the comparison ignores case. roads1 is taken too, so the
    // suffix goes on to 2, with the given case kept.
    EXPECT_EQ(unique("Roads"), "Roads2");
    // The store's own tables count as taken.
    EXPECT_EQ(unique("orbis_objects"), "orbis_objects1");
    // A name starting with sqlite_ gets a leading underscore, and any such name reads as existing.
    EXPECT_EQ(unique("sqlite_stat1"), "_sqlite_stat1");
    EXPECT_TRUE(exists("sqlite_anything"));
    EXPECT_FALSE(exists("Дороги"));
    EXPECT_EQ(FailureText(tables->MakeUniqueName(B("").Get(), TBStr().Out())), "Не задано имя таблицы");
}

TEST_F(HostObjectsTest, RefusesWithATextTheAddOnCanShow)
{
    MakeTable("t", {{"V", oftInteger, 0}});
    auto object = MakeObject("Точки", {{1, 2}}, false);
    TComPtr<IOrbisStyle> style;
    TComPtr<IOrbisLayer> layer;
    TComPtr<IOrbisMapObject> none;
    TComPtr<IOrbisSemData> data;
    OleCheck(object->get_SemData(data.Out()));
    TComPtr<IOrbisShapes> shapes;
    OleCheck(object->get_Shapes(shapes.Out()));
    TComPtr<IOrbisShape> shape;
    TComPtr<IOrbisLayer> mainLayer;
    OleCheck(Db->GetLayer(B(LayerId()).Get(), mainLayer.Out()));
    TComPtr<IOrbisSemTables> semTables;
    OleCheck(mainLayer->get_SemTables(semTables.Out()));
    TComPtr<IOrbisSemTable> duplicate;
    // A second table named t is added to the layer but not yet updated, so its Update can be
    // refused below.
    OleCheck(semTables->Add(duplicate.Out()));
    OleCheck(duplicate->SetName(B("t").Get()));
    OleCheck(duplicate->SetTableName(B("t").Get()));
    TComPtr<IOrbisDbTable> dbTable;
    OleCheck(duplicate->get_DbTable(dbTable.Out()));
    TComPtr<IOrbisDbFields> fields;
    OleCheck(dbTable->get_Fields(fields.Out()));
    TComPtr<IOrbisContour> contour;
    TComPtr<IOrbisContourPart> part;
    // The object now has two shapes, the one from MakeObject and this one, so valid insert indexes
    // are -1 to 2.
    OleCheck(shapes->Insert(-1, B(StyleId("Точки")).Get(), shape.Out()));
    OleCheck(shape->get_Contour(contour.Out()));
    OleCheck(contour->Insert(-1, part.Out()));

    TVariant one = TVariant::FromInt32(1);
    // Each case makes one call that must be refused. FailureText turns its result into the text an
    // add-on would show.
    const struct
    {
        const char* Name;
        std::function<HRESULT()> Call;
        std::string Text;
    } cases[] = {
        {"unknown style", [&] { return Db->GetStyle(B("00000000FFFF").Get(), style.Out()); },
         "Стиль \"00000000FFFF\" не найден"},
        {"unknown layer", [&] { return Db->GetLayer(B("nonsense").Get(), layer.Out()); },
         "Слой \"nonsense\" не найден"},
        {"object of an unknown layer", [&] { return Objects->AddObject(B("").Get(), none.Out()); },
         "Слой \"\" не найден"},
        {"unknown table", [&] { return data->SetValue(B("x").Get(), B("V").Get(), one.Pass(), 0); },
         "Таблица атрибутов \"x\" не найдена в слое объекта"},
        {"unknown field", [&] { return data->SetValue(B("t").Get(), B("W").Get(), one.Pass(), 0); },
         "Поле \"W\" не найдено в таблице \"t\""},
        {"shape index beyond the end",
         [&] { return shapes->Insert(5, B(StyleId("Точки")).Get(), shape.Out()); },
         "Неверный индекс 5 (допустимо от -1 до 2)"},
        {"vertex not a number", [&] { return part->InsertVertex(-1, std::nan(""), 1, 0); },
         "Недопустимое значение координаты: nan, 1.000000"},
        {"duplicate attribute table", [&] { return duplicate->Update(); },
         "В слое уже есть таблица атрибутов \"t\""},
        {"duplicate field", [&] { return fields->Add(B("v").Get(), oftFloat, 0, 0, 0); },
         "Поле \"v\" уже есть в таблице \"t\""},
        {"link column", [&] { return fields->Add(B("ORBIS_OBJECT").Get(), oftFloat, 0, 0, 0); },
         "Недопустимое имя поля \"ORBIS_OBJECT\""},
        {"unknown field type", [&] { return fields->Add(B("Z").Get(), 99, 0, 0, 0); },
         "Неизвестный тип поля 99"},
        {"link type", [&] { return duplicate->SetLinkType(1); }, "Тип связи 1 не поддерживается"},
        {"style of another layer", [&] { return shapes->Insert(-1, B(LayerId()).Get(), shape.Out()); },
         "Стиль \"" + LayerId() + "\" не найден"},
    };
    // Every case returns its own text, and the case name is shown if it does not match.
    for (const auto& c : cases)
        EXPECT_EQ(FailureText(c.Call()), c.Text) << c.Name;
}
