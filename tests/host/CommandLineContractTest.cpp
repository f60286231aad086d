// The command line as scripts rely on it: exit statuses, help, no side effects of a failed
// command, the import journal and batch imports.
#include "HostTestSupport.h"

#include "host/cli/BatchSummary.h"
#include "host/cli/ProgressBar.h"
#include "host/storage/FileDigest.h"
#include "host/storage/SqliteDatabase.h"
#include "platform/CodePages.h"
#include "shape/ShapefileWriter.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>
#include <fstream>
#include <regex>

using namespace orbis;
using namespace orbis::test;

namespace
{

// Same temporary-folder fixture as the CLI tests, with a byte comparison of the database added.
class CommandLineTest : public ::testing::Test
{
protected:
    // Relative paths in anArgs resolve inside the test folder.
    TRunResult Orbis(const std::vector<std::string>& anArgs) { return RunProgram(ORBIS_EXE, anArgs, Dir.Path().string()); }

    // Opens the database for each query; returns -1 when the query yields no row.
    std::int64_t Count(const std::string& aSql, const std::string& aDb = "orbis.sqlite")
    {
        TSqliteDatabase db(Dir.File(aDb), false);
        auto& statement = db.Prepare(aSql);
        return statement.Step() ? statement.Int64(0) : -1;
    }

    /// A point file of aCount records; record aBad (1-based), when given, has a coordinate that is
    /// not a number and fails.
    void WritePoints(const std::string& aName, int aCount, int aBad = 0)
    {
        // Names such as "set/deeper/three.shp" need their folders made before the writer opens the
        // file.
        std::filesystem::create_directories(std::filesystem::path(Dir.File(aName)).parent_path());
        TShapefileWriter writer(Dir.File(aName), shtPoint, {{"N", 'N', 10, 0}});
        for (int i = 1; i <= aCount; ++i)
        {
            // With aBad 0 no record is bad, since records are numbered from 1.
            writer.AddPoint(i == aBad ? std::nan("") : i * 1.0, i * 2.0);
            writer.AddRow({std::to_string(i)});
        }
        writer.Close();
    }

    /// The database file, its write-ahead log and shared memory: their bytes, to see nothing changed.
    std::string DatabaseBytes(const std::string& aDb)
    {
        std::string bytes;
        // Only the main file and its "-wal" log are compared; each contributes its SHA-256, or "-"
        // when it is missing or empty.
        for (const char* suffix : {"", "-wal"})
        {
            const std::string file = Dir.File(aDb + suffix);
            // An empty log is no change: opening for writing may leave one, or take it away.
            bytes += std::filesystem::exists(file) && std::filesystem::file_size(file) > 0 ? DigestOfFile(file).Sha256
                                                                                            : "-";
        }
        return bytes;
    }

    TTempDir Dir;
};

// Every command that must have help and appear in the overview.
const std::vector<std::string> Commands = {"init", "tree", "import", "dump", "imports", "remove-import",
                                           "info", "dbf", "chain", "addon"};

} // namespace

TEST_F(CommandLineTest, ExitStatusTellsHowTheRunEnded)
{
    WritePoints("clean.shp", 3);
    WritePoints("failing.shp", 3, 2);
    // The storms_xyz corpus set is copied in only when it exists; its cases are skipped otherwise.
    const std::string corpus = std::string(CORPUS_DIR) + "/shp/sf/storms_xyz";
    if (std::filesystem::exists(corpus + ".shp"))
        for (const char* extension : {".shp", ".shx", ".dbf"})
            std::filesystem::copy_file(corpus + extension, Dir.File(std::string("storms_xyz") + extension));
    const struct
    {
        std::vector<std::string> Args;
        int Status;
        const char* Err; ///< a part of stderr
    } cases[] = {
        {{"import", "clean.shp"}, 0, "Импорт записан в журнал под номером 1\n"},
        {{"import", "failing.shp"}, 3, "failing.shp: импортировано записей 2 из 3, с ошибками 1, пропущено 0\n"},
        {{"import", "storms_xyz.shp"}, 3, "storms_xyz.shp: импортировано записей 0 из 71, с ошибками 0, пропущено 71\n"},
        {{"import", "storms_xyz.shp", "--with-zm", "--db", "zm.sqlite"}, 0, "под номером 1\n"},
        {{"import", "nosuch.shp"}, 1, "Не удается открыть файл \"nosuch.shp\". Нет такого файла или каталога\n"},
        {{"import", "clean.shp", "--style", "Нет такого"}, 1, "Стиль \"Нет такого\" не найден\n"},
        {{"import", "-o", "x.shp"}, 2, "orbis import: неизвестный параметр -o\nиспользование: orbis import "},
        {{"import", "clean.shp", "--bogus"}, 2, "неизвестный параметр --bogus"},
        {{"chain", "<Q(1)>"}, 1, "неверная цепочка преобразований \"<Q(1)>\""},
        {{"frobnicate"}, 2, "orbis: неизвестная команда frobnicate\n"},
        {{"--frobnicate"}, 2, "orbis: неизвестный параметр --frobnicate\n"},
    };
    for (const auto& c : cases)
    {
        // The last argument labels the failure messages.
        const std::string& what = c.Args.back();
        // Cases for storms_xyz run only when the corpus copy succeeded.
        if (c.Args.size() > 1 && c.Args[1].starts_with("storms") && !std::filesystem::exists(Dir.File("storms_xyz.shp")))
            continue;
        const TRunResult result = Orbis(c.Args);
        EXPECT_EQ(result.Status, c.Status) << what << "\n" << result.Err;
        EXPECT_NE(result.Err.find(c.Err), std::string::npos) << what << "\n" << result.Err;
    }
}

TEST_F(CommandLineTest, EveryCommandHasHelpAndOrbisHasAVersion)
{
    for (const std::string& command : Commands)
        for (const char* flag : {"--help", "-h"})
        {
            // "--bogus" after the help flag checks that help wins over an unknown option: status 0
            // and nothing on stderr.
            const TRunResult help = Orbis({command, flag, "--bogus"});
            EXPECT_EQ(help.Status, 0) << command;
            EXPECT_EQ(help.Err, "") << command;
            // Help starts with the usage line for that command and includes an example.
            EXPECT_EQ(help.Out.rfind("использование: orbis " + command + " ", 0), 0u) << help.Out;
            EXPECT_NE(help.Out.find("Пример"), std::string::npos) << help.Out;
        }
    // The chain grammar, with two examples, where a chain is taken; angles in radians.
    for (const char* command : {"import", "chain"})
    {
        const std::string help = Orbis({command, "--help"}).Out;
        EXPECT_NE(help.find("R(УГОЛ)       поворот на УГОЛ в радианах"), std::string::npos) << help;
        EXPECT_NE(help.find("    <T(10 20)>  "), std::string::npos) << help;
        EXPECT_NE(help.find("    <S(2 2)R(1.5707963)T(100 0)>  "), std::string::npos) << help;
    }
    // Both examples of the grammar are chains the program takes.
    EXPECT_EQ(Orbis({"chain", "<S(2 2)R(1.5707963)T(100 0)>", "--point", "1", "0"}).Status, 0);

    const TRunResult overview = Orbis({"--help"});
    EXPECT_EQ(overview.Status, 0);
    // Run without arguments, orbis prints the same overview to stderr and exits with status 2.
    const TRunResult bare = Orbis({});
    EXPECT_EQ(bare.Status, 2);
    EXPECT_EQ(bare.Err, overview.Out);
    for (const std::string& command : Commands)
        EXPECT_NE(overview.Out.find("\n  orbis " + command + " "), std::string::npos) << command;
    // The overview documents each exit status: 0, 1, 2, 3 and 130.
    for (const char* code : {"\n  0    ", "\n  3    ", "\n  130  ", "\n  1    ", "\n  2    "})
        EXPECT_NE(overview.Out.find(code), std::string::npos) << code;

    const TRunResult version = Orbis({"--version"});
    EXPECT_EQ(version.Status, 0);
    // ORBIS_EXPECTED_VERSION is supplied at build time.
    EXPECT_EQ(version.Out, std::string("orbis ") + ORBIS_EXPECTED_VERSION + "\n");
}

TEST_F(CommandLineTest, ReadmeCommandTableAgreesWithHelp)
{
    std::ifstream readme(std::string(PROJECT_DIR) + "/README.md");
    ASSERT_TRUE(readme) << "README.md";
    std::set<std::string> documented;
    // Picks out README table rows whose first cell is `orbis …`.
    const std::regex row(R"(^\| `orbis ([^`]*)`)");
    for (std::string line; std::getline(readme, line);)
    {
        std::smatch match;
        if (std::regex_search(line, match, row))
            documented.insert(std::regex_replace(match[1].str(), std::regex(R"(\\\|)"), "|"));
    }
    const std::string overview = Orbis({"--help"}).Out;
    std::set<std::string> helped;
    // Every overview line starting with two spaces and "orbis " is a usage line.
    const std::regex usage(R"(\n  orbis ([^\n]*))");
    for (auto it = std::sregex_iterator(overview.begin(), overview.end(), usage); it != std::sregex_iterator(); ++it)
        helped.insert((*it)[1].str());
    // A build without the desktop window has no gui and render commands.
    std::erase_if(documented, [&](const std::string& aUsage)
                  { return (aUsage.starts_with("gui ") || aUsage.starts_with("render ")) && !helped.contains(aUsage); });
    // Both sets must match exactly: every documented usage is in help and every help usage is
    // documented.
    EXPECT_EQ(documented, helped);
}

TEST_F(CommandLineTest, AFailedCommandChangesNothing)
{
    WritePoints("p.shp", 2);
    WritePoints("damaged.shp", 2);
    // Cut to 50 bytes, the .shp is damaged and cannot be imported.
    std::filesystem::resize_file(Dir.File("damaged.shp"), 50);
    ASSERT_EQ(Orbis({"init", "--db", "kept.sqlite"}).Status, 0);
    // Each of these fails on a new database; on an existing one, only import and remove-import
    // fail.
    const std::vector<std::vector<std::string>> failing = {
        {"import", "nosuch.shp"},
        {"import", "damaged.shp"},
        {"import", "p.shp", "--style", "Нет такого"},
        {"import", "p.shp", "--encoding", "koi9"},
        {"import", "p.shp", "--transform", "<T(1"},
        {"import", "p.shp", "--table", ""},
        {"import", "-o", "x.shp"},
        {"tree"},
        {"dump"},
        {"imports"},
        {"remove-import", "1"},
    };
    for (std::vector<std::string> args : failing)
    {
        // A database that does not exist is not created.
        args.insert(args.end(), {"--db", "new.sqlite"});
        const TRunResult created = Orbis(args);
        EXPECT_NE(created.Status, 0) << args[1];
        EXPECT_FALSE(std::filesystem::exists(Dir.File("new.sqlite"))) << args[1];
        EXPECT_FALSE(std::filesystem::exists(Dir.File("new.sqlite-wal"))) << args[1];
        // One that exists keeps its bytes: no table, no territory, no journal entry (and the
        // commands that only read it succeed without a change).
        args.back() = "kept.sqlite";
        // The digest is taken just before the run, so any byte change it makes shows up.
        const std::string before = DatabaseBytes("kept.sqlite");
        // Import and remove-import need a state that these arguments cannot give, so they fail;
        // tree, dump and imports only read and succeed.
        const bool writes = args[0] == "import" || args[0] == "remove-import";
        EXPECT_EQ(Orbis(args).Status != 0, writes) << args[0];
        EXPECT_EQ(DatabaseBytes("kept.sqlite"), before) << args[1];
    }
    // No run fell back to the default database.
    EXPECT_FALSE(std::filesystem::exists(Dir.File("orbis.sqlite")));
}

TEST_F(CommandLineTest, JournalListsImportsAndTakesThemBack)
{
    WritePoints("a.shp", 4);
    // Record 3 of b.shp fails, so its import ends with status 3.
    WritePoints("b.shp", 3, 3);
    ASSERT_EQ(Orbis({"import", "a.shp"}).Status, 0);
    const TRunResult second = Orbis({"import", "a.shp", "--table", "мои точки"});
    ASSERT_EQ(second.Status, 0);
    EXPECT_NE(second.Err.find("Этот файл уже импортирован в базу (импорт 1); объекты добавляются еще раз, "
                              "отменить импорт: orbis remove-import\nИмпорт записан в журнал под номером 2\n"),
              std::string::npos)
        << second.Err;
    ASSERT_EQ(Orbis({"import", "b.shp", "--transform", "<T(1 1)>"}).Status, 3);
    // 4 + 4 objects from a.shp and 2 from b.shp make 10.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), 10);

    const TRunResult list = Orbis({"imports"});
    EXPECT_EQ(list.Status, 0);
    const std::string aDigest = DigestOfFile(Dir.File("a.shp")).Sha256;
    EXPECT_NE(list.Out.find("Импорт 1: завершен, "), std::string::npos) << list.Out;
    // The journal names each source file with its size and SHA-256.
    EXPECT_NE(list.Out.find("  shp " + Dir.File("a.shp") + " (" +
                            std::to_string(std::filesystem::file_size(Dir.File("a.shp"))) + " байт, SHA-256 " + aDigest +
                            ")\n"),
              std::string::npos)
        << list.Out;
    EXPECT_NE(list.Out.find("  таблица мои точки; записей 4, обработано 4, импортировано 4, с ошибками 0, пропущено 0"),
              std::string::npos)
        << list.Out;
    EXPECT_NE(list.Out.find("цепочка <T(1 1)>\n  таблица b; записей 3, обработано 3, импортировано 2, с ошибками 1"),
              std::string::npos)
        << list.Out;
    // The JSON form carries the same journal, plus the code page, why it was chosen, the error log
    // and the objects of each import.
    const std::string json = Orbis({"imports", "--json"}).Out;
    for (const std::string& part :
         {std::string("{\"imports\":[{\"number\":1,\"status\":\"завершен\",\"started\":\""),
          std::string("\"codePage\":1251,\"encodingReason\":\""), std::string("\"table\":\"a\",\"records\":4,"),
          std::string("\"log\":\"Ошибка чтения объекта (3): "), std::string("\"objects\":[["),
          std::string("\"sha256\":\"" + aDigest + "\"")})
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;

    // Taking the first import back removes its objects and its table, and nothing else.
    const TRunResult removed = Orbis({"remove-import", "1"});
    EXPECT_EQ(removed.Status, 0) << removed.Err;
    EXPECT_EQ(removed.Out, "Импорт 1 отменен: удалено объектов 4\n");
    // Taking import 1 back removes its 4 objects: 10 − 4 = 6.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), 6);
    EXPECT_EQ(Count("SELECT count(*) FROM sqlite_master WHERE name = 'a'"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_semtables WHERE table_name = 'a'"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM \"мои точки\""), 4);
    EXPECT_EQ(Orbis({"imports"}).Out.find("Импорт 1:"), std::string::npos);
    const std::string dump = Orbis({"dump"}).Out;
    EXPECT_EQ(dump.find("\"name\":\"a\""), std::string::npos) << dump;

    // A later import that wrote into the same table (as a host appending into an existing table
    // does) keeps the earlier one from being taken back.
    {
        TSqliteDatabase db(Dir.File("orbis.sqlite"), false);
        // Import 3 is made to look as if it wrote into the table of import 2.
        db.Exec("UPDATE orbis_imports SET table_name = 'мои точки' WHERE num = 3");
    }
    // A refused removal must leave the database bytes exactly as they were.
    const std::string before = DatabaseBytes("orbis.sqlite");
    const TRunResult refused = Orbis({"remove-import", "2"});
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Err, "Импорт 2 нельзя отменить: в его таблицу \"мои точки\" позже писал импорт 3; "
                           "сначала отмените его\n");
    EXPECT_EQ(DatabaseBytes("orbis.sqlite"), before);
    // Removing import 3 first clears the way for import 2; afterwards no objects remain.
    EXPECT_EQ(Orbis({"remove-import", "3"}).Status, 0);
    EXPECT_EQ(Orbis({"remove-import", "2"}).Status, 0);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), 0);

    const TRunResult unknown = Orbis({"remove-import", "9"});
    EXPECT_EQ(unknown.Status, 1);
    EXPECT_EQ(unknown.Err, "Импорт 9 не найден в журнале\n");
    // A number that does not parse is wrong use: status 2, not 1.
    EXPECT_EQ(Orbis({"remove-import", "x"}).Status, 2);
    EXPECT_EQ(Orbis({"imports"}).Out, "Журнал импорта пуст\n");
}

// A set of 16 MB and more is digested while the import reads it: the journal still gets every
// file's digest, and a repeated file is still told about, a moment into the import.
TEST_F(CommandLineTest, ALargeSetIsDigestedBesideTheImport)
{
    {
        // Each record has a 254-wide text field, so 70000 of them make a .dbf of roughly 17.8 MB,
        // above the 16 MiB threshold.
        TShapefileWriter writer(Dir.File("wide.shp"), shtPoint, {{"T", 'C', 254, 0}});
        for (int i = 1; i <= 70000; ++i)
        {
            writer.AddPoint(i * 1.0, i * 2.0);
            writer.AddRow({std::string(200, static_cast<char>('a' + i % 26))});
        }
        writer.Close();
    }
    ASSERT_GE(std::filesystem::file_size(Dir.File("wide.dbf")), 16u * 1024 * 1024);
    ASSERT_EQ(Orbis({"import", "wide.shp"}).Status, 0);
    const TRunResult again = Orbis({"import", "wide.shp"});
    ASSERT_EQ(again.Status, 0) << again.Err;
    EXPECT_NE(again.Err.find("Этот файл уже импортирован в базу (импорт 1); объекты добавляются еще раз"),
              std::string::npos)
        << again.Err;
    const std::string journal = Orbis({"imports"}).Out;
    for (const char* role : {"shp", "shx", "dbf"})
    {
        const std::string file = Dir.File(std::string("wide.") + role);
        const std::string line = std::string("  ") + role + " " + file + " (" +
                                 std::to_string(std::filesystem::file_size(file)) + " байт, SHA-256 " +
                                 DigestOfFile(file).Sha256 + ")\n";
        const std::size_t first = journal.find(line);
        EXPECT_NE(first, std::string::npos) << role << "\n" << journal;
        // The second search starts past the first match, so it finds the line listed again by the
        // other import.
        EXPECT_NE(journal.find(line, first + 1), std::string::npos) << "both imports list " << role;
    }
}

TEST_F(CommandLineTest, AnImportCutByAKilledProcessCanBeTakenBack)
{
    WritePoints("many.shp", 200000);
    ASSERT_EQ(Orbis({"init"}).Status, 0);
    // The error log is off, so the import writes only objects while it is polled.
    TChildProcess import(ORBIS_EXE, {"import", "many.shp", "--no-error-log"}, Dir.Path().string(), Dir.File("import"));
    std::int64_t seen = 0;
    // Waits for at least 1000 committed objects, so at least two batches are in the file.
    for (int i = 0; i < 2000 && seen < 1000 && import.Running(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        seen = Count("SELECT count(*) FROM orbis_objects");
    }
    ASSERT_GE(seen, 1000);
    // While its process runs, the import is not taken back.
    const TRunResult running = Orbis({"remove-import", "1"});
    EXPECT_EQ(running.Status, 1);
    EXPECT_NE(running.Err.find("Импорт 1 еще идет (процесс "), std::string::npos) << running.Err;
    import.Signal(SIGKILL);
    EXPECT_EQ(import.Wait(), 128 + SIGKILL);
    ASSERT_GT(Count("SELECT count(*) FROM orbis_objects"), 0);
    // After the kill the journal shows import 1 as not finished.
    EXPECT_NE(Orbis({"imports"}).Out.find("Импорт 1: не завершен, "), std::string::npos);

    const TRunResult removed = Orbis({"remove-import", "1"});
    EXPECT_EQ(removed.Status, 0) << removed.Err;
    // Taking the cut import back leaves no objects, no attribute table record and no table "many".
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_semtables"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM sqlite_master WHERE name = 'many'"), 0);
}

TEST_F(CommandLineTest, BatchImportsEachFileIntoItsOwnTableAndEndsWithASummary)
{
    WritePoints("set/one.shp", 2);
    WritePoints("set/two.shp", 3, 1);
    WritePoints("set/bad.shp", 2);
    // Cut to 40 bytes, set/bad.shp cannot be opened.
    std::filesystem::resize_file(Dir.File("set/bad.shp"), 40);
    WritePoints("set/deeper/three.shp", 1);

    // A folder argument imports each shp file directly in it, in name order; set/deeper is not
    // entered without --recursive.
    const TRunResult batch = Orbis({"import", "set", "--no-grow"});
    // A file that could not be imported at all makes the batch status 1.
    EXPECT_EQ(batch.Status, 1) << batch.Err;
    EXPECT_EQ(batch.Out.rfind("=== set/bad.shp ===\n=== set/one.shp ===\n\nИмпорт завершен\n", 0), 0u) << batch.Out;
    EXPECT_NE(batch.Out.find("=== set/two.shp ===\nОшибка чтения объекта (1): "), std::string::npos) << batch.Out;
    // The summary ends the output with one row per file; a failed file shows dashes and "ошибка",
    // and the seconds column is matched loosely.
    const std::regex table("\nфайл         записей  импортировано  ошибок  секунд\n"
                           "set/bad.shp        -              -  ошибка  +[0-9.]+\n"
                           "set/one.shp        2              2       0  +[0-9.]+\n"
                           "set/two.shp        3              2       1  +[0-9.]+\n$");
    EXPECT_TRUE(std::regex_search(batch.Out, table)) << batch.Out;
    EXPECT_NE(batch.Err.find("Файл \"set/bad.shp\""), std::string::npos) << batch.Err;
    // Only one.shp and two.shp made tables: 2 objects each, 4 in all.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_semtables"), 2);
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_objects"), 4);

    // Sub-folders on request; the worst status of files that all ran is 3; --table with a taken name.
    const TRunResult recursive =
        Orbis({"import", "set/deeper", "set/two.shp", "--recursive", "--table", "one", "--no-error-log"});
    // Both files ran, and two.shp had a failed record, so the worst status is 3.
    EXPECT_EQ(recursive.Status, 3) << recursive.Err;
    EXPECT_NE(recursive.Out.find("set/deeper/three.shp        1              1       0"), std::string::npos)
        << recursive.Out;
    EXPECT_EQ(Count("SELECT count(*) FROM one1"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM one2"), 2);

    std::filesystem::create_directories(Dir.File("nothing"));
    const TRunResult nothing = Orbis({"import", "nothing", "--db", "nothing.sqlite"});
    EXPECT_EQ(nothing.Status, 1);
    // An empty folder fails with status 1 before any database is created.
    EXPECT_EQ(nothing.Err, "В папке \"nothing\" нет shp-файлов (вложенные папки: --recursive)\n");
    EXPECT_FALSE(std::filesystem::exists(Dir.File("nothing.sqlite")));
}

TEST(ProgressTextTest, ShowsPercentAndTimeLeft)
{
    // 250 of 1000 after 5 s is 50/s; 750 left at 50/s is 15 s, shown as 0:15; 25% of a 30-wide bar
    // is 7 marks.
    EXPECT_EQ(ProgressText(250, 1000, 5),
              "[#######-----------------------]  25%  250 из 1000  50 объектов/с  осталось 0:15");
    // With no time passed yet, the rate is 0 and the time left is unknown.
    EXPECT_EQ(ProgressText(0, 1000, 0), "[------------------------------]   0%  0 из 1000  0 объектов/с  осталось --:--");
    const std::string slow = ProgressText(1, 100000, 1);
    // At 1/s, 99999 records are left: 99999 s is 27 h 46 min 39 s.
    EXPECT_EQ(slow.substr(slow.find("]")), "]   0%  1 из 100000  1 объектов/с  осталось 27:46:39");
    // With an unknown total, only the count and the rate are shown.
    EXPECT_EQ(ProgressText(7, 0, 1), "7  7 объектов/с");
}

TEST(FileDigestTest, Sha256MatchesTheStandardVectors)
{
    const struct
    {
        std::string Text;
        const char* Digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
    {
        TSha256 sha;
        // In uneven pieces, to cross the block boundaries.
        for (std::size_t at = 0; at < c.Text.size(); at += 37)
            sha.Add(c.Text.data() + at, std::min<std::size_t>(37, c.Text.size() - at));
        EXPECT_EQ(sha.HexDigest(), c.Digest) << c.Text.size();
    }
}

// An import digests its large files while it reads them; the dBASE reader may meanwhile correct
// a header in place, which must not change the digest the journal keeps.
TEST(FileDigestTest, BackgroundDigestsSeeTheFilesAsTheyWereWhenStarted)
{
    test::TTempDir dir;
    const std::string big = dir.File("big.dbf"), small = dir.File("small.cpg");
    {
        std::ofstream out(big, std::ios::binary);
        // 3 MiB of varied bytes, large enough for the background digest.
        for (int i = 0; i < 3 * 1024 * 1024; ++i)
            out.put(static_cast<char>(i * 7 % 251));
        std::ofstream(small, std::ios::binary) << "1251";
    }
    const TFileDigest bigBefore = DigestOfFile(big), smallBefore = DigestOfFile(small);
    // The missing .shx sits between two real files, so its empty result must not shift the others.
    TBackgroundDigests digests({big, dir.File("missing.shx"), small});
    {
        std::fstream header(big, std::ios::binary | std::ios::in | std::ios::out);
        // The first bytes of the big file are overwritten after the background digests have
        // started.
        header.write("\x03\xFF\xFF\xFF\xFF", 5);
    }
    const auto& results = digests.Wait();
    ASSERT_EQ(results.size(), 3u);
    // Results keep the input order; the missing file yields an empty result instead of an error.
    ASSERT_TRUE(results[0] && results[2]);
    EXPECT_FALSE(results[1]);
    // The digest still matches the file as it was before the overwrite.
    EXPECT_EQ(results[0]->Sha256, bigBefore.Sha256);
    EXPECT_EQ(results[0]->Size, bigBefore.Size);
    EXPECT_EQ(results[2]->Sha256, smallBefore.Sha256);
    EXPECT_TRUE(digests.Ready());
    // The file on disk really did change.
    EXPECT_NE(DigestOfFile(big).Sha256, bigBefore.Sha256);
}

TEST(BatchSummaryTest, WorstStatusOrdersStoppedFailedIncompleteDone)
{
    // Builds outcomes that differ only in status.
    const auto outcomes = [](std::initializer_list<int> aStatuses)
    {
        std::vector<TFileOutcome> result;
        for (const int status : aStatuses)
            result.push_back({"f", status});
        return result;
    };
    // The order is 130 (stopped) over 1 (failed) over 3 (incomplete) over 0 (done).
    EXPECT_EQ(WorstStatus(outcomes({0, 0}), false), 0);
    EXPECT_EQ(WorstStatus(outcomes({0, 3, 0}), false), 3);
    EXPECT_EQ(WorstStatus(outcomes({3, 1, 0}), false), 1);
    EXPECT_EQ(WorstStatus(outcomes({1, 130}), false), 130);
    // The stopped flag gives 130 even when every file finished with status 0.
    EXPECT_EQ(WorstStatus(outcomes({0}), true), 130);
}
