/*
 * Runs the built `orbis` executable as a child process in a fresh temporary folder for each test,
 * then checks its exit status, its stdout and stderr text, and the SQLite database it leaves
 * behind. The fixture's Orbis helper starts a command there, Count reads one number back out of
 * the database, and WritePoints builds the shapefiles the commands read. The tests cover import
 * checked against GDAL's own reading, import options, exit statuses and messages for wrong use,
 * init, names that carry SQL quoting, and a long import that is killed or interrupted mid-run.
 */
#include "HostTestSupport.h"

#include "host/storage/SqliteDatabase.h"
#include "platform/CodePages.h"
#include "shape/ShapefileWriter.h"

#include <chrono>
#include <cmath>
#include <thread>

using namespace orbis;
using namespace orbis::test;

namespace
{

// Path of the executable under test, fixed at build time; the fixture's member of the same name
// hides it, so the fixture calls it as ::Orbis.
const std::string Orbis = ORBIS_EXE;

/// The `orbis` executable run in a temporary folder, as a user runs it.
class CliTest : public ::testing::Test
{
protected:
    // Runs one command with the temporary folder as its working directory, so relative paths such
    // as "p.shp" and the default "orbis.sqlite" resolve inside that folder; anEnv adds environment
    // variables for that run only.
    TRunResult Orbis(const std::vector<std::string>& anArgs,
                     const std::map<std::string, std::string>& anEnv = {})
    {
        return RunProgram(::Orbis, anArgs, Dir.Path().string(), anEnv);
    }

    // Opens the database file anew for each query and returns the first column of the first row,
    // or -1 when the query yields no row, so a missing row never looks like a count of zero.
    std::int64_t Count(const std::string& aSql, const std::string& aDb = "orbis.sqlite")
    {
        TSqliteDatabase db(Dir.File(aDb), false);
        auto& statement = db.Prepare(aSql);
        return statement.Step() ? statement.Int64(0) : -1;
    }

    /// A point file of aCount records whose attribute N holds the record number and NAME a
    /// Cyrillic text in 1251, with a .cpg saying so.
    std::string WritePoints(const std::string& aName, int aCount, std::function<TShpVertex(int)> aPoint = {})
    {
        // The .dbf holds two fields: N, numeric 10 wide, and NAME, a 20-wide character field that
        // the 1251 text is written into.
        const std::string file = Dir.File(aName);
        TShapefileWriter writer(file, shtPoint, {{"N", 'N', 10, 0}, {"NAME", 'C', 20, 0}});
        for (int i = 1; i <= aCount; ++i)
        {
            // Without aPoint, record i lies at (1.5·i, −0.25·i); record 3, for example, is at
            // (4.5, −0.75).
            const TShpVertex point = aPoint ? aPoint(i) : TShpVertex{i * 1.5, -i * 0.25};
            writer.AddPoint(point.X, point.Y);
            writer.AddRow({std::to_string(i), Utf8ToCodePage("Точка " + std::to_string(i), 1251)});
        }
        writer.Close();
        // The .cpg is written after Close, so it sits beside the finished .shp/.shx/.dbf and
        // import picks code page 1251 from it.
        WriteCodePageFile(file, "1251");
        return file;
    }

    TTempDir Dir;
};

// The GDAL comparison needs both the interpreter and its osgeo bindings; the import check runs in
// /tmp because no test folder is involved yet.
bool HaveGdalPython()
{
    return access("/usr/bin/python3", X_OK) == 0 &&
           RunProgram("/usr/bin/python3", {"-c", "import osgeo.ogr"}, "/tmp").Status == 0;
}

} // namespace

TEST_F(CliTest, ImportsGdalWrittenFilesAsGdalReadsThem)
{
    if (!HaveGdalPython())
        GTEST_SKIP() << "python3-gdal is not installed";
    // The oracle script writes the four shapefiles with GDAL into the test folder; the test cannot
    // continue without them, hence ASSERT.
    ASSERT_EQ(RunProgram("/usr/bin/python3", {GDAL_ORACLE, "write", Dir.Path().string()}, Dir.Path().string())
                  .Status,
              0);

    const TRunResult points = Orbis({"import", "points.shp"});
    EXPECT_EQ(points.Status, 0) << points.Err;
    // Record 3 of the GDAL points file has length 0 and type 0, the null shape of the shapefile
    // format: import reports it yet still counts all 4 records as imported.
    EXPECT_EQ(points.Out, "Объект №3 длиной 0байт - не опознан тип(0)\n\nИмпорт завершен\n\n"
                          "Обработано объектов: 4\nИмпортировано объектов: 4\n");
    // GDAL names the DOS code page "CP866" in the .cpg, which selects nothing: the user picks it.
    EXPECT_EQ(Orbis({"import", "multipoints.shp", "--encoding", "866"}).Status, 0);
    EXPECT_EQ(Orbis({"import", "lines.shp"}).Status, 0);
    EXPECT_EQ(Orbis({"import", "polygons.shp", "--style", "Полигоны"}).Status, 0);
    const TRunResult dump = Orbis({"dump"});
    ASSERT_EQ(dump.Status, 0) << dump.Err;
    // The dump is saved so the oracle's compare mode can read it from the same folder.
    std::ofstream(Dir.File("dump.json")) << dump.Out;

    // The oracle compares each file as GDAL reads it against the dumped objects; a nonzero status
    // fails only that file, and its output is printed.
    for (const char* file : {"points.shp", "multipoints.shp", "lines.shp", "polygons.shp"})
    {
        const TRunResult compared =
            RunProgram("/usr/bin/python3", {GDAL_ORACLE, "compare", "dump.json", file}, Dir.Path().string());
        EXPECT_EQ(compared.Status, 0) << file << "\n" << compared.Out << compared.Err;
    }
    // The project territory now holds every file's bounds (grown by 1 on each side).
    EXPECT_NE(dump.Out.find("\"areas\": [{\"id\":\"000000000001\",\"x1\":-74.985,\"y1\":-1.00000025,"
                            "\"x2\":1000000000000001,\"y2\":102}]"),
              std::string::npos)
        << dump.Out.substr(dump.Out.find("\"areas\""));
}

TEST_F(CliTest, ImportFollowsItsOptions)
{
    const double nan = std::nan("");
    // Record 2 gets a NaN X coordinate, so exactly one of the 4 records fails to read.
    WritePoints("bad.shp", 4,
                [&](int i) {
                    return i == 2 ? TShpVertex{nan, 5} : TShpVertex{1.0 * i, 2.0 * i};
                });

    // The transform shifts every point by (10, 20), and the line style is forced on the points.
    const TRunResult logged = Orbis({"import", "bad.shp", "--style", "Линии", "--transform", "<T(10 20)>"});
    EXPECT_EQ(logged.Status, 0) << logged.Err;
    EXPECT_EQ(logged.Out,
              "Ошибка чтения объекта (2): Обнаружено NAN значение. Проверка исходной координаты\n\n"
              "Импорт завершен\n\nОбработано объектов: 4\nИмпортировано объектов: 3\n");
    const std::string dump = Orbis({"dump"}).Out;
    // Record 1 at (1, 2) becomes (11, 22) after the shift, stored as a single open part under
    // style 6.
    EXPECT_NE(dump.find("{\"style\":\"000000000006\",\"parts\":[{\"closed\":false,\"vertices\":[[11,22]]}]}"),
              std::string::npos)
        << dump;
    // Attribute values of record 4 land in a table named after the file, "bad", with NAME
    // converted back from 1251.
    EXPECT_NE(dump.find("\"values\":{\"bad\":{\"N\":4,\"NAME\":\"Точка 4\"}}"), std::string::npos) << dump;

    // Without the error log nothing is printed. Without growing, an empty territory stays empty (a
    // territory without bounds holds anything), and a territory too small is only reported.
    const TRunResult quiet =
        Orbis({"import", "bad.shp", "--db", "quiet.sqlite", "--no-error-log", "--no-grow"});
    EXPECT_EQ(quiet.Status, 0);
    EXPECT_EQ(quiet.Out, "");
    // stderr says which code page the import chose, and why.
    EXPECT_EQ(quiet.Err, "Кодировка: Windows 1251 — файл bad.cpg называет кодировку \"1251\"\n");
    // With --no-grow the new database's territory keeps null bounds.
    EXPECT_NE(Orbis({"dump", "--db", "quiet.sqlite"}).Out.find("\"x1\":null"), std::string::npos);
    // Even with the error log off, the NaN record is still skipped: 3 of 4 objects.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects", "quiet.sqlite"), 3);
    WritePoints("far.shp", 1, [](int) { return TShpVertex{1000, 1000}; });
    // far.shp goes into the default database, whose territory the first import of bad.shp already
    // bounded.
    const TRunResult far = Orbis({"import", "far.shp", "--no-grow"});
    EXPECT_EQ(far.Err, "Кодировка: Windows 1251 — файл far.cpg называет кодировку \"1251\"\n"
                       "Объекты из файла не умещаются в территорию проекта\n");
    // x2 still holds the value from the first import, so the point at 1000 did not widen the
    // territory.
    EXPECT_EQ(Count("SELECT x2 FROM orbis_areas"), 5);

    // A style named by its global identifier: the database's identifier space and the number.
    std::string space;
    {
        TSqliteDatabase db(Dir.File("quiet.sqlite"), false);
        auto& statement = db.Prepare("SELECT value FROM orbis_meta WHERE key = 'space'");
        ASSERT_TRUE(statement.Step());
        space = statement.Text(0);
    }
    // The style argument is the space string with the style number 7 appended.
    EXPECT_EQ(
        Orbis({"import", "bad.shp", "--db", "quiet.sqlite", "--style", space + "7", "--no-error-log"}).Status,
        0);
    // All 3 imported shapes carry style 7, the style that the identifier with the 7 suffix names.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_shapes WHERE style = 7", "quiet.sqlite"), 3);

    // A second import of the same file gets its own table.
    EXPECT_EQ(Orbis({"import", "bad.shp", "--db", "quiet.sqlite", "--no-error-log"}).Status, 0);
    // The earlier imports already own the table "bad", so this one writes into "bad2".
    EXPECT_EQ(Count("SELECT count(*) FROM bad2", "quiet.sqlite"), 3);
}

TEST_F(CliTest, WrongUseAndFailuresGiveTheirExitStatus)
{
    WritePoints("p.shp", 1);
    // Status 2 marks wrong use of the command line and 1 a failure while running; Message only has
    // to occur somewhere in stderr.
    const struct
    {
        std::vector<std::string> Args;
        int Status;
        const char* Message;
    } cases[] = {
        {{}, 2, "usage: orbis init"},
        {{"frobnicate"}, 2, "неизвестная команда frobnicate"},
        {{"import"}, 2, "не задан shp-файл"},
        {{"import", "p.shp", "--bogus"}, 2, "неизвестный параметр --bogus"},
        {{"import", "p.shp", "--encoding", "koi8"}, 2, "неизвестная кодировка koi8"},
        {{"import", "p.shp", "--transform", "<Q(1)>"}, 2, "неверная цепочка преобразований"},
        {{"import", "p.shp", "--style"}, 2, "параметру --style не хватает значения"},
        {{"import", "missing.shp"}, 1, "missing.shp"},
        {{"import", "p.shp", "--style", "Реки"}, 1, "Стиль \"Реки\" не найден"},
        {{"dump", "--db", "none.sqlite"}, 1, "База данных \"none.sqlite\" не найдена"},
        {{"tree", "--db", "p.shp"}, 1, "не является базой данных Орбис"},
        {{"chain", "<T(1 2)>", "--point", "1", "x"}, 2, "неверная точка 1 x"},
    };
    // Every case runs in the same folder against the same default database, and none of them is
    // expected to leave anything a later case depends on.
    for (const auto& c : cases)
    {
        const TRunResult result = Orbis(c.Args);
        EXPECT_EQ(result.Status, c.Status) << c.Message;
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
    }
}

TEST_F(CliTest, InitCreatesTheDefaultProject)
{
    // A second init on the same folder must fail with status 1 instead of overwriting the
    // database.
    EXPECT_EQ(Orbis({"init"}).Status, 0);
    const TRunResult again = Orbis({"init"});
    EXPECT_EQ(again.Status, 1);
    EXPECT_EQ(again.Err, "База данных \"orbis.sqlite\" уже существует\n");
    const TRunResult tree = Orbis({"tree"});
    // A new project holds a map, a layer and three styles, numbered 3 to 7.
    EXPECT_EQ(tree.Out, "Карта [000000000003]\n  Слой [000000000004]\n    Точки [000000000005]\n"
                        "    Линии [000000000006]\n    Полигоны [000000000007]\n");
    // The empty project dumps with no objects, no tables and one territory, id 1, with null
    // bounds.
    EXPECT_EQ(Orbis({"dump"}).Out,
              "{\"objects\": [\n],\n\"tables\": [],\n\"areas\": [{\"id\":\"000000000001\","
              "\"x1\":null,\"y1\":null,\"x2\":null,\"y2\":null}]}\n");
}

TEST_F(CliTest, NamesFromTheFileStayNames)
{
    // The file name, the field names and the value all carry quotes and SQL comment marks, to
    // check that they are stored as text and never run as SQL.
    const std::string name = "a\"; DROP TABLE orbis_styles; --";
    TShapefileWriter writer(Dir.File(name + ".shp"), shtPoint,
                            {{"b\"); --", 'C', 12, 0}, {"x'y", 'N', 5, 0}});
    writer.AddPoint(1, 2);
    writer.AddRow({"'); DROP", "7"});
    writer.Close();
    const TRunResult imported = Orbis({"import", name + ".shp"});
    ASSERT_EQ(imported.Status, 0) << imported.Err;
    // Still 3 styles: orbis_styles was not dropped.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_styles"), 3);
    // Double quotes are doubled inside SQL identifiers and single quotes inside strings, so this
    // query reads the one row back by its literal names and value.
    EXPECT_EQ(
        Count(
            "SELECT \"x'y\" FROM \"a\"\"; DROP TABLE orbis_styles; --\" WHERE \"b\"\"); --\" = '''); DROP'"),
        7);
    const std::string dump = Orbis({"dump"}).Out;
    // In the dump, the field names appear in upper case and the quotes are JSON-escaped.
    EXPECT_NE(
        dump.find(
            "\"values\":{\"a\\\"; DROP TABLE orbis_styles; --\":{\"B\\\"); --\":\"'); DROP\",\"X'Y\":7}}"),
        std::string::npos)
        << dump;
}

TEST_F(CliTest, KilledImportLeavesExactlyTheCommittedObjects)
{
    // 200000 records make the import last long enough to be killed partway through.
    const int total = 200000;
    WritePoints("many.shp", total);
    ASSERT_EQ(Orbis({"init"}).Status, 0);
    TChildProcess import(::Orbis, {"import", "many.shp"}, Dir.Path().string(), Dir.File("import"));
    std::int64_t seen = 0;
    // Polls every 5 ms, for at most about 10 s, until the first committed objects show up or the
    // import ends.
    for (int i = 0; i < 2000 && seen == 0 && import.Running(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        seen = Count("SELECT count(*) FROM orbis_objects");
    }
    ASSERT_GT(seen, 0) << "no commit seen before the import ended";
    import.Signal(SIGKILL);
    // Wait is expected to report the killed child as 128 plus the signal number.
    EXPECT_EQ(import.Wait(), 128 + SIGKILL);

    // The file opens; it holds whole batches of whole objects, the first records in order.
    EXPECT_EQ(Count("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
    const std::int64_t objects = Count("SELECT count(*) FROM orbis_objects");
    EXPECT_GE(objects, seen);
    EXPECT_LT(objects, total);
    // Commits come in batches of 500 objects, so a kill can only ever leave a multiple of 500.
    EXPECT_EQ(objects % 500, 0);
    // Each surviving object has its shape, a one-vertex part and its attribute row, so no object
    // was left half-written.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects o JOIN orbis_shapes s ON s.object = o.num "
                    "JOIN orbis_parts p ON p.object = o.num AND p.vertex_count = 1 JOIN many m "
                    "ON m.orbis_object = o.num"),
              objects);
    // Numbering the attribute rows by object order must give back N for every row, proving the
    // survivors are records 1, 2, 3, … with no gap.
    EXPECT_EQ(
        Count("SELECT count(*) FROM (SELECT N, row_number() OVER (ORDER BY orbis_object) AS k FROM many) "
              "WHERE N = k"),
        objects);
    const TRunResult dump = Orbis({"dump"});
    EXPECT_EQ(dump.Status, 0);
}

TEST_F(CliTest, InterruptStopsBetweenRecordsAndCommits)
{
    const int total = 200000;
    WritePoints("many.shp", total);
    ASSERT_EQ(Orbis({"init"}).Status, 0);
    TChildProcess import(::Orbis, {"import", "many.shp"}, Dir.Path().string(), Dir.File("import"));
    std::int64_t seen = 0;
    for (int i = 0; i < 2000 && seen == 0 && import.Running(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        seen = Count("SELECT count(*) FROM orbis_objects");
    }
    ASSERT_GT(seen, 0);
    import.Signal(SIGINT);
    EXPECT_EQ(import.Wait(), 0) << import.Err();
    const std::string out = import.Out();
    // The output must start with the interruption message; the last number in it is the count of
    // imported objects.
    ASSERT_EQ(out.rfind("\nИмпорт прерван пользователем\n\nОбработано объектов: ", 0), 0u) << out;
    const std::int64_t imported = std::stoll(out.substr(out.rfind(' ') + 1));
    EXPECT_LT(imported, total);
    // Exactly the reported count was committed, so nothing imported before the stop was lost.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), imported);
}

#ifdef ZUZIVEROZA_MODULE
TEST_F(CliTest, RegistersAndListsAddOnModules)
{
    // ORBIS_REGISTRY points the registry file into the test folder, so registration never touches
    // a shared one.
    const std::map<std::string, std::string> env{{"ORBIS_REGISTRY", Dir.File("registry.reg")}};
    const TRunResult registered = Orbis({"addon", "register", ZUZIVEROZA_MODULE}, env);
    ASSERT_EQ(registered.Status, 0) << registered.Err;
    // The second registration adds an inactive entry under the Desk application key, next to the
    // first.
    EXPECT_EQ(Orbis({"addon", "register", ZUZIVEROZA_MODULE, "--app-key", "Desk", "--inactive"}, env).Status,
              0);
    const TRunResult list = Orbis({"addon", "list"}, env);
    EXPECT_EQ(list.Status, 0) << list.Err;
    // Each line must occur somewhere in the listing, since the keys end in generated identifiers.
    for (const char* line :
         {"  Ключ: HKEY_LOCAL_MACHINE\\Software\\Norda\\GIS\\AddOns\\{",
          "  Ключ: HKEY_LOCAL_MACHINE\\Software\\Norda\\GIS\\AppliedAddOns\\Desk\\{", "  Активно: 1\n",
          "  Активно: 0\n", "  Модуль: " ZUZIVEROZA_MODULE "\n", "  Имя: ZuzivEroza\n",
          "  Описание: Импорт Shape-файлов\n", "  Макрос 1: ImportShape\n",
          "    Подсказка: Импорт Shape-файла\n", "    Меню: &Сервис\\&Импорт\\Shape...\n"})
        EXPECT_NE(list.Out.find(line), std::string::npos) << line << "\n" << list.Out;

    // A module that does not exist fails with status 1, and the message names it.
    const TRunResult missing = Orbis({"addon", "register", "nowhere.so"}, env);
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("nowhere.so"), std::string::npos);
}
#endif
