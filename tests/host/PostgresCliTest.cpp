// The map database on a PostgreSQL server, through the command line: the same imports give the same
// dump as on SQLite, concurrent importers share one database, and the journal works there too.
// They need a server: ORBIS_TEST_PG holds its address (scripts/pg-cluster.sh starts a throw-away
// one; scripts/test.sh does so). Each test works in a schema of its own, dropped at its end.
#include "HostTestSupport.h"
#include "host/storage/SqliteDatabase.h"
#include "host/storage/postgres/PgAddress.h"
#include "host/storage/postgres/PgConnection.h"
#include "host/storage/postgres/PgDialect.h"
#include "host/storage/postgres/PgGeometry.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

using namespace orbis;
using namespace orbis::test;

namespace
{

class PostgresCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("ORBIS_TEST_PG");
        if (!base || !*base)
            GTEST_SKIP() << "ORBIS_TEST_PG is not set: no PostgreSQL server for this test "
                            "(eval \"$(scripts/pg-cluster.sh start)\" starts one)";
        FBase = base;
        FSchema = "orbis_test_" + std::to_string(getpid());
        // A server that was promised and cannot be reached is a failure, not a skip.
        TPgConnection admin(FBase);
        admin.Exec("DROP SCHEMA IF EXISTS " + QuoteIdentifier(FSchema) + " CASCADE");
        admin.Exec("CREATE SCHEMA " + QuoteIdentifier(FSchema));
        Address = FBase + (FBase.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
                  FSchema + "%2Cpublic";
    }

    void TearDown() override
    {
        if (FSchema.empty())
            return;
        try
        {
            TPgConnection admin(FBase);
            admin.Exec("DROP SCHEMA IF EXISTS " + QuoteIdentifier(FSchema) + " CASCADE");
        }
        catch (const std::exception&)
        {
            // The cluster is thrown away at the end anyway.
        }
    }

    TRunResult Orbis(const std::vector<std::string>& anArgs)
    {
        return RunProgram(ORBIS_EXE, anArgs, Dir.Path().string());
    }

    /// Copies a corpus set (all its files) into the test folder; false when the corpus is absent.
    bool CopyCorpusSet(const std::string& aSet) { return test::CopyCorpusSet(CORPUS_DIR, aSet, Dir.Path()); }

    /// The identifiers of the dump's objects, in the order it lists them.
    static std::vector<std::string> ObjectIds(const std::string& aDump)
    {
        std::vector<std::string> ids;
        const std::string mark = "\n{\"id\":\"";
        for (std::size_t at = aDump.find(mark); at != std::string::npos; at = aDump.find(mark, at + 1))
            ids.push_back(aDump.substr(at + mark.size(), 12));
        return ids;
    }

    const std::string& Schema() const { return FSchema; }

    TTempDir Dir;
    std::string Address;

private:
    std::string FBase;
    std::string FSchema;
};

TEST_F(PostgresCliTest, TheSameImportsGiveTheSameDumpAsOnSqlite)
{
    // Points, polygons with holes and a .prj, lines, booleans, dates, blank values: one after
    // another into one database each, so numbering across imports is compared as well.
    const char* sets[] = {"shp/ogr2osm/sp_usinas",
                          "shp/sf/nc",
                          "shp/mbostock/polylines",
                          "shp/mapserver/world_testpoly",
                          "shp/mbostock/boolean-property",
                          "shp/mbostock/date-property",
                          "shp/pyshp/NullTest"};
    ASSERT_EQ(Orbis({"init", "--db", Address}).Status, 0);
    ASSERT_EQ(Orbis({"init", "--db", "map.sqlite"}).Status, 0);
    for (const char* set : sets)
    {
        if (!CopyCorpusSet(set))
            GTEST_SKIP() << "the corpus is not here";
        const std::string file = std::filesystem::path(set).filename().string() + ".shp";
        const TRunResult onSqlite = Orbis({"import", file, "--db", "map.sqlite"});
        const TRunResult onPostgres = Orbis({"import", file, "--db", Address});
        EXPECT_EQ(onPostgres.Status, onSqlite.Status) << set << "\n" << onPostgres.Err;
        EXPECT_EQ(onPostgres.Out, onSqlite.Out) << set;
    }
    const TRunResult sqliteDump = Orbis({"dump", "--db", "map.sqlite"});
    const TRunResult postgresDump = Orbis({"dump", "--db", Address});
    ASSERT_EQ(postgresDump.Status, 0) << postgresDump.Err;
    EXPECT_GT(ObjectIds(postgresDump.Out).size(), 290u);
    EXPECT_EQ(postgresDump.Out, sqliteDump.Out);
    EXPECT_EQ(Orbis({"tree", "--db", Address}).Out, Orbis({"tree", "--db", "map.sqlite"}).Out);
}

TEST_F(PostgresCliTest, FourConcurrentImportsStoreEveryObjectOnce)
{
    const struct
    {
        const char* Set;
        std::size_t Records;
    } files[] = {
        {"shp/ogr2osm/sp_usinas", 187},
        {"shp/sf/nc", 100},
        {"shp/pyshp_big/merge", 6630},
        {"shp/mapserver/world_testpoly", 4},
    };
    std::size_t total = 0;
    for (const auto& file : files)
    {
        if (!CopyCorpusSet(file.Set))
            GTEST_SKIP() << "the corpus is not here";
        total += file.Records;
    }
    // No init: the four also race to create the database, and one creation must win.
    std::vector<std::unique_ptr<TChildProcess>> imports;
    for (const auto& file : files)
    {
        const std::string name = std::filesystem::path(file.Set).filename().string();
        imports.push_back(std::make_unique<TChildProcess>(
            ORBIS_EXE, std::vector<std::string>{"import", name + ".shp", "--db", Address, "--quiet"},
            Dir.Path().string(), Dir.File(name)));
    }
    for (auto& import : imports)
        EXPECT_EQ(import->Wait(), 0) << import->Err();

    const TRunResult dump = Orbis({"dump", "--db", Address});
    ASSERT_EQ(dump.Status, 0) << dump.Err;
    const std::vector<std::string> ids = ObjectIds(dump.Out);
    EXPECT_EQ(ids.size(), total);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), total);
    const TRunResult journal = Orbis({"imports", "--db", Address});
    EXPECT_EQ(journal.Status, 0) << journal.Err;
}

TEST_F(PostgresCliTest, RemovingAnImportLeavesWhatSqliteLeaves)
{
    if (!CopyCorpusSet("shp/sf/nc") || !CopyCorpusSet("shp/ogr2osm/sp_usinas"))
        GTEST_SKIP() << "the corpus is not here";
    for (const std::string& db : {Address, std::string("map.sqlite")})
    {
        ASSERT_EQ(Orbis({"import", "nc.shp", "--db", db}).Status, 0);
        ASSERT_EQ(Orbis({"import", "sp_usinas.shp", "--db", db}).Status, 0);
        const TRunResult removed = Orbis({"remove-import", "1", "--db", db});
        EXPECT_EQ(removed.Status, 0) << removed.Err;
    }
    const std::string dump = Orbis({"dump", "--db", Address}).Out;
    EXPECT_EQ(ObjectIds(dump).size(), 187u);
    EXPECT_EQ(dump, Orbis({"dump", "--db", "map.sqlite"}).Out);
    // The attribute table of the import taken back is gone from the server as well.
    TPgConnection check(Address);
    auto& table = check.Prepare("SELECT count(*) FROM pg_class WHERE relname = 'nc' AND "
                                "relnamespace = current_schema()::regnamespace");
    ASSERT_TRUE(table.Step());
    EXPECT_EQ(table.Int64(0), 0);
}

TEST_F(PostgresCliTest, RenderDrawsTheSamePictureAsFromTheSqliteFile)
{
    if (Orbis({"render", "--help"}).Status != 0)
        GTEST_SKIP() << "orbis is built without the window (no render command)";
    if (!CopyCorpusSet("shp/sf/nc") || !CopyCorpusSet("shp/ogr2osm/sp_usinas") ||
        !CopyCorpusSet("shp/mbostock/polylines"))
        GTEST_SKIP() << "the corpus is not here";
    ASSERT_EQ(Orbis({"init", "--db", "empty.sqlite"}).Status, 0);
    for (const std::string& db : {Address, std::string("map.sqlite")})
        for (const char* file : {"nc.shp", "sp_usinas.shp", "polylines.shp"})
            ASSERT_EQ(Orbis({"import", file, "--db", db}).Status, 0) << file;
    const std::map<std::string, std::string> offscreen{{"QT_QPA_PLATFORM", "offscreen"}};
    for (const auto& [db, picture] : {std::pair<std::string, std::string>{Address, "pg.png"},
                                      {"map.sqlite", "file.png"},
                                      {"empty.sqlite", "empty.png"}})
    {
        const TRunResult run =
            RunProgram(ORBIS_EXE, {"render", "--db", db, "--out", picture, "--size", "320x240"},
                       Dir.Path().string(), offscreen);
        ASSERT_EQ(run.Status, 0) << run.Err;
    }
    // The same pixels, in the same encoding, and not those of an empty map.
    const std::string pixels = ReadFile(Dir.File("pg.png"));
    EXPECT_EQ(pixels, ReadFile(Dir.File("file.png")));
    EXPECT_NE(pixels, ReadFile(Dir.File("empty.png")));
}

/// ogrinfo's summary lines of a layer that the comparison needs.
std::string LayerSummary(const std::string& aSource, const std::string& aLayer, const std::string& aDirectory)
{
    const TRunResult run = RunProgram("/usr/bin/ogrinfo", {"-ro", "-so", aSource, aLayer}, aDirectory);
    std::string summary;
    std::istringstream lines(run.Out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("Feature Count:") || line.starts_with("Extent:"))
            summary += line + "\n";
    return run.Status == 0 ? summary : "ogrinfo failed: " + run.Out + run.Err;
}

TEST_F(PostgresCliTest, OgrinfoReadsAnImportedTableAsALayerLikeTheShapefile)
{
    if (access("/usr/bin/ogrinfo", X_OK) != 0)
        GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    // Polygons with holes and a recognised .prj, points with another, lines, many polygons.
    const struct
    {
        const char* Set;
        const char* Type;
        int Srid;
    } cases[] = {
        {"shp/sf/nc", "MULTIPOLYGON", 4267},
        {"shp/ogr2osm/sp_usinas", "POINT", 4618},
        {"shp/mbostock/polylines", "MULTILINESTRING", 4326},
        {"shp/mapserver/world_testpoly", "MULTIPOLYGON", 0},
    };
    TPgConnection check(Address);
    for (const auto& c : cases)
    {
        if (!CopyCorpusSet(c.Set))
            GTEST_SKIP() << "the corpus is not here";
        const std::string layer = std::filesystem::path(c.Set).filename().string();
        const TRunResult import = Orbis({"import", layer + ".shp", "--db", Address});
        ASSERT_EQ(import.Status, 0) << import.Err;
        const std::string expected = LayerSummary(layer + ".shp", layer, Dir.Path().string());
        ASSERT_NE(expected.find("Extent:"), std::string::npos) << expected;
        // GDAL names a layer outside the public schema by schema and table.
        EXPECT_EQ(LayerSummary("PG:" + Address, Schema() + "." + layer, Dir.Path().string()), expected)
            << layer;

        auto& column =
            check.Prepare("SELECT type, srid FROM geometry_columns WHERE f_table_schema = "
                          "current_schema() AND f_table_name = ?1 AND f_geometry_column = 'orbis_geometry'");
        column.BindText(1, layer);
        ASSERT_TRUE(column.Step()) << layer;
        EXPECT_EQ(column.Text(0), c.Type) << layer;
        EXPECT_EQ(column.Int64(1), c.Srid) << layer;
        column.Reset();
        auto& index = check.Prepare("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
                                    "tablename = ?1 AND indexdef LIKE '%USING gist%'");
        index.BindText(1, layer);
        ASSERT_TRUE(index.Step());
        EXPECT_EQ(index.Int64(0), 1) << layer;
        index.Reset();
    }
}

TEST(PostgresAddressTest, AnAddressWithAPasswordIsRefusedWithoutShowingIt)
{
    const struct
    {
        const char* Address;
        bool HasPassword;
    } cases[] = {
        {"postgresql://user:s3cret@db.example/orbis", true},
        {"postgres://user:@db.example/orbis", true},
        {"postgresql:///orbis?host=/tmp/x&password=s3cret", true},
        {"postgresql:///orbis?PassWord=s3cret", true},
        {"postgresql:///orbis?pass%77ord=s3cret", true},
        {"postgresql://db.example/orbis?sslpassword=s3cret", true},
        {"postgresql://user@db.example:5432/orbis?sslmode=require", false},
        {"postgresql:///orbis?host=/tmp/x&passfile=/home/u/.pgpass", false},
        {"postgresql://[::1]:5432/orbis", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressHasPassword(c.Address), c.HasPassword) << c.Address;
    EXPECT_TRUE(IsPostgresAddress("PostgreSQL://host/db"));
    EXPECT_FALSE(IsPostgresAddress("postgresql.sqlite"));

    TTempDir dir;
    const TRunResult run = RunProgram(ORBIS_EXE, {"tree", "--db", "postgresql://user:s3cret@localhost/orbis"},
                                      dir.Path().string());
    EXPECT_NE(run.Status, 0);
    EXPECT_NE(run.Err.find("PGPASSWORD"), std::string::npos) << run.Err;
    EXPECT_EQ((run.Out + run.Err).find("s3cret"), std::string::npos);
}

TEST(PostgresAddressTest, AServerThatCannotBeReachedIsNamedInTheMessage)
{
    TTempDir dir;
    const std::string address = "postgresql:///orbis?host=" + dir.File("no-server");
    const TRunResult run = RunProgram(ORBIS_EXE, {"dump", "--db", address}, dir.Path().string());
    EXPECT_NE(run.Status, 0);
    EXPECT_NE(run.Err.find("Не удалось подключиться к базе данных \"" + address + "\""), std::string::npos)
        << run.Err;
}

TEST(PostgresDialectTest, StatementsAreTranslatedAndNamesStayNames)
{
    const struct
    {
        const char* Sqlite;
        const char* Postgres;
    } cases[] = {
        {"SELECT layer FROM orbis_objects WHERE num = ?1", "SELECT layer FROM orbis_objects WHERE num = $1"},
        {"INSERT OR FAIL INTO orbis_shapes(object, idx, style) VALUES(?1,?2,?3),(?4,?5,?6)",
         "INSERT   INTO orbis_shapes(object, idx, style) VALUES($1,$2,$3),($4,$5,$6)"},
        {"INSERT OR REPLACE INTO orbis_meta(key, value) VALUES(?1, ?2)",
         "INSERT   INTO orbis_meta(key, value) VALUES($1, $2) ON CONFLICT (key) DO UPDATE SET value = "
         "EXCLUDED.value"},
        {"INSERT OR IGNORE INTO orbis_spaces(idx, guid) SELECT 1, ?1 FROM orbis_spaces",
         "INSERT   INTO orbis_spaces(idx, guid) SELECT 1, $1 FROM orbis_spaces ON CONFLICT DO NOTHING"},
        {"SELECT last_insert_rowid()", "SELECT lastval()"},
        {"DELETE FROM orbis_semtables WHERE table_name = ?1 COLLATE NOCASE",
         "DELETE FROM orbis_semtables WHERE lower(table_name) = lower($1)"},
        // Type names become the server's; quoted names and literals are never touched.
        {"CREATE TABLE \"INTEGER\"(\"orbis_object\" INTEGER PRIMARY KEY, \"REAL\" REAL, \"d\" DATE, "
         "\"s\" VARCHAR(40), \"b\" BLOB) WITHOUT ROWID",
         "CREATE TABLE \"INTEGER\"(\"orbis_object\" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
         "\"REAL\" double precision, \"d\" text, \"s\" text, \"b\" bytea)"},
        {"ALTER TABLE \"t\" ADD COLUMN \"x;y\" DATETIME", "ALTER TABLE \"t\" ADD COLUMN \"x;y\" text"},
        {"SELECT 'INSERT OR FAIL INTO ?1' FROM \"sqlite_master\"",
         "SELECT 'INSERT OR FAIL INTO ?1' FROM \"sqlite_master\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PgSqlOf(c.Sqlite), c.Postgres) << c.Sqlite;
    // Several statements are translated one by one.
    EXPECT_EQ(PgSqlOf("CREATE TABLE a(x REAL);\nCREATE TABLE b(y BLOB);\n"),
              "CREATE TABLE a(x double precision);\nCREATE TABLE b(y bytea);");
}

} // namespace

namespace
{

TEST(PostgresGeometryTest, CommonCoordinateSystemsGetTheirEpsgNumber)
{
    const struct
    {
        const char* Name;
        int Srid;
    } cases[] = {
        {"GCS_WGS_1984", 4326},
        {"WGS_1984_UTM_Zone_33N", 32633},
        {"WGS_1984_UTM_Zone_7S", 32707},
        {"WGS 84 / UTM zone 60N", 32660},
        {"WGS_1984_UTM_Zone_61N", 0},
        {"WGS_1984_UTM_Zone_0N", 0},
        {"WGS_1984_UTM_Zone_33X", 0},
        {"WGS_1984_UTM_Zone_N", 0},
        {"WGS_1984_Web_Mercator_Auxiliary_Sphere", 3857},
        {"GCS_North_American_1927", 4267},
        {"Pulkovo_1942_GK_Zone_7", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SridOfCoordinateSystem(c.Name), c.Srid) << c.Name;
}

} // namespace
