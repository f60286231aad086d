// `orbis` used as a careless or hostile user would: pipes and folders where files belong, output
// into a full disk, a database that is empty, half made or of another program, two imports into
// one file at once, and a record of millions of parts. Each case ends with a clear message or
// with the work done, and nothing that was there before is lost or changed.
#include "HostTestSupport.h"

#include "host/storage/SqliteDatabase.h"
#include "platform/CodePages.h"
#include "shape/ShapefileWriter.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

using namespace orbis;
using namespace orbis::test;

namespace
{

// The path of the orbis program, taken from the ORBIS_EXE macro. It is passed to execv, so it must
// be a full path.
const std::string Orbis = ORBIS_EXE;

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through __SANITIZE_ADDRESS__, and Clang through
// __has_feature(address_sanitizer).
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

class HostileUseCliTest : public ::testing::Test
{
protected:
    /// Runs orbis in the test folder; a process still running after aSeconds is killed and
    /// reported as status -1 (a hang).
    TRunResult Run(const std::vector<std::string>& anArgs, const std::map<std::string, std::string>& anEnv = {},
                   int aSeconds = 60)
    {
        return RunWithin(Orbis, anArgs, anEnv, aSeconds);
    }

    /// orbis through /bin/sh, so that its stdout and limits can be set as a shell sets them:
    /// aPrelude runs first ("ulimit -f 2048"), aRedirect follows the command ("> /dev/full").
    TRunResult RunInShell(const std::string& aPrelude, const std::vector<std::string>& anArgs,
                          const std::string& aRedirect)
    {
        // In this script, "$0" is the orbis path that follows it and "$@" the remaining arguments.
        // exec makes orbis replace the shell, so the prelude's limits and the redirect apply to
        // orbis and its status is returned directly. For example, "true", the command, and ">
        // /dev/full" give: true; exec "$0" "$@" > /dev/full.
        std::vector<std::string> args = {"-c", aPrelude + "; exec \"$0\" \"$@\" " + aRedirect, Orbis};
        args.insert(args.end(), anArgs.begin(), anArgs.end());
        return RunWithin("/bin/sh", args, {}, 120);
    }

    TRunResult RunWithin(const std::string& aProgram, const std::vector<std::string>& anArgs,
                         const std::map<std::string, std::string>& anEnv, int aSeconds)
    {
        // Gives each run its own output files in the test folder: run1.out, run1.err, and so on.
        static int counter = 0;
        TChildProcess child(aProgram, anArgs, Dir.Path().string(),
                            Dir.File("run" + std::to_string(++counter)), anEnv);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(aSeconds);
        // Polls every 10 ms until the child ends or the deadline passes.
        while (child.Running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (child.Running())
        {
            child.Signal(SIGKILL);
            child.Wait();
            // Reaped statuses are never negative, so -1 can only mean the run was killed as a
            // hang.
            return {-1, child.Out(), child.Err()};
        }
        return {child.Wait(), child.Out(), child.Err()};
    }

    /// Points with a Cyrillic attribute and a .cpg; returns the .shp's name in the test folder.
    std::string WritePoints(const std::string& aName, int aCount, double anOffset = 0)
    {
        // N is numeric with width 10, and NAME holds characters with width 20.
        TShapefileWriter writer(Dir.File(aName), shtPoint, {{"N", 'N', 10, 0}, {"NAME", 'C', 20, 0}});
        for (int i = 1; i <= aCount; ++i)
        {
            // Point i lies at (anOffset + i, -i/2). An offset of 100000 therefore puts the first
            // point of a second file at (100001, -0.5).
            writer.AddPoint(anOffset + i, -i * 0.5);
            // The names are stored in code page 1251, matching the .cpg written next.
            writer.AddRow({std::to_string(i), Utf8ToCodePage("Точка " + std::to_string(i), 1251)});
        }
        writer.Close();
        WriteCodePageFile(Dir.File(aName), "1251");
        return aName;
    }

    std::int64_t Count(const std::string& aSql, const std::string& aDb)
    {
        TSqliteDatabase db(Dir.File(aDb), false);
        auto& statement = db.Prepare(aSql);
        // Gives -1 when the query returns no row.
        return statement.Step() ? statement.Int64(0) : -1;
    }

    std::string Integrity(const std::string& aDb)
    {
        TSqliteDatabase db(Dir.File(aDb), false);
        auto& statement = db.Prepare("PRAGMA integrity_check");
        return statement.Step() ? statement.Text(0) : "";
    }

    static int Objects(const std::string& aDump)
    {
        int count = 0;
        // Counts every newline followed by {"id":, one for each object line of a dump. ++at moves
        // past each match so that it is counted once.
        for (std::size_t at = 0; (at = aDump.find("\n{\"id\":", at)) != std::string::npos; ++at)
            ++count;
        return count;
    }

    TTempDir Dir;
};

void MakeFifo(const std::string& aPath)
{
    // mkfifo fails on an existing path, so whatever is there is removed first.
    std::filesystem::remove(aPath);
    ASSERT_EQ(mkfifo(aPath.c_str(), 0644), 0) << aPath;
}

} // namespace

TEST_F(HostileUseCliTest, APipeOrAFolderWhereAFileBelongsIsRefusedByName)
{
    WritePoints("p.shp", 3);
    ASSERT_EQ(Run({"init", "--db", "map.sqlite"}).Status, 0);
    struct TCase
    {
        const char* Role;
        const char* Path; ///< replaced by a pipe (or a folder)
        bool Folder;
        std::vector<std::string> Args;
        std::map<std::string, std::string> Env;
    };
    // The add-on commands find their registry through ORBIS_REGISTRY, so the registry cases put
    // the pipe or folder there.
    const std::string registry = Dir.File("registry.reg");
    const TCase cases[] = {
        {".shp for import", "p.shp", false, {"import", "p.shp", "--db", "map.sqlite"}, {}},
        {".shp for info", "p.shp", false, {"info", "p.shp"}, {}},
        {".shx", "p.shx", false, {"import", "p.shp", "--db", "map.sqlite"}, {}},
        {".dbf", "p.dbf", false, {"import", "p.shp", "--db", "map.sqlite"}, {}},
        {".cpg", "p.cpg", false, {"info", "p.shp"}, {}},
        {"table for dbf", "p.dbf", false, {"dbf", "p.dbf"}, {}},
        {"database for import", "map.sqlite", false, {"import", "p.shp", "--db", "map.sqlite"}, {}},
        {"database for dump", "map.sqlite", false, {"dump", "--db", "map.sqlite"}, {}},
        {"database log", "map.sqlite-wal", false, {"tree", "--db", "map.sqlite"}, {}},
        {"registry for list", "registry.reg", false, {"addon", "list"}, {{"ORBIS_REGISTRY", registry}}},
        {"module for register", "module.so", false, {"addon", "register", "module.so"},
         {{"ORBIS_REGISTRY", registry}}},
        {"database folder", "map.sqlite", true, {"import", "p.shp", "--db", "map.sqlite"}, {}},
        {"registry folder", "registry.reg", true, {"addon", "list"}, {{"ORBIS_REGISTRY", registry}}},
    };
    for (const TCase& c : cases)
    {
        const std::string path = Dir.File(c.Path);
        const std::string saved = path + ".saved";
        // An existing file is moved aside and restored afterwards. Later cases and the final
        // import then see the original files.
        const bool existed = std::filesystem::exists(path);
        if (existed)
            std::filesystem::rename(path, saved);
        if (c.Folder)
            std::filesystem::create_directory(path);
        else
            MakeFifo(path);

        // A 20-second limit: opening a pipe that has no writer would block, and such a hang shows
        // up as status -1.
        const TRunResult run = Run(c.Args, c.Env, 20);
        EXPECT_EQ(run.Status, 1) << c.Role << " (-1: the process hung)\n" << run.Err;
        const std::string what = c.Folder ? "(папка)" : "(именованный канал)";
        EXPECT_NE(run.Err.find(std::string(c.Path) + "\" не является обычным файлом " + what), std::string::npos)
            << c.Role << "\n" << run.Err;

        std::filesystem::remove(path);
        if (existed)
            std::filesystem::rename(saved, path);
    }
    // The database was never touched by any of it.
    EXPECT_EQ(Run({"import", "p.shp", "--db", "map.sqlite"}).Status, 0);
    EXPECT_EQ(Objects(Run({"dump", "--db", "map.sqlite"}).Out), 3);
}

TEST_F(HostileUseCliTest, OutputThatCannotBeWrittenIsAFailure)
{
    WritePoints("p.shp", 3);
    ASSERT_EQ(Run({"import", "p.shp", "--db", "map.sqlite"}).Status, 0);
    const std::vector<std::vector<std::string>> commands = {
        {"dump", "--db", "map.sqlite"},
        {"tree", "--db", "map.sqlite"},
        {"dbf", "p.dbf"},
        {"info", "p.shp"},
        {"import", "p.shp", "--db", "map.sqlite"},
        {"init", "--db", "new.sqlite"},
        {"chain", "<T(10 20)>"},
        {"--help"},
    };
    for (const auto& args : commands)
    {
        // "true" is an empty prelude. Writing to /dev/full fails with "no space left on device" on
        // every write, so each command must report it and exit with status 1.
        const TRunResult run = RunInShell("true", args, "> /dev/full");
        EXPECT_EQ(run.Status, 1) << args[0] << "\n" << run.Err;
        // The last line of stderr (an import may say which code page it chose before it).
        const std::string expected = "orbis " + args[0] + ": не удалось записать вывод: нет места на диске\n";
        // This guard makes the substr below safe.
        ASSERT_GE(run.Err.size(), expected.size()) << args[0] << "\n" << run.Err;
        EXPECT_EQ(run.Err.substr(run.Err.size() - expected.size()), expected) << args[0];
        // The message must start a line: it is either the whole of stderr or preceded by a
        // newline.
        EXPECT_TRUE(run.Err.size() == expected.size() || run.Err[run.Err.size() - expected.size() - 1] == '\n')
            << run.Err;
    }
}

TEST_F(HostileUseCliTest, ADumpCutByAFullDiskIsAFailure)
{
    // A file limit of 1 MB stands for a full file system of 1 MB: writes beyond it fail.
    WritePoints("p.shp", 20000);
    ASSERT_EQ(Run({"import", "p.shp", "--db", "map.sqlite", "--no-error-log"}).Status, 0);
    const TRunResult whole = Run({"dump", "--db", "map.sqlite"});
    ASSERT_GT(whole.Out.size(), 1u << 20);
    // ulimit -f counts 512-byte blocks, so 2048 means 1 MiB. Ignoring SIGXFSZ makes a write past
    // the limit fail with "file too large" instead of killing the process.
    const TRunResult cut = RunInShell("ulimit -f 2048; trap '' XFSZ", {"dump", "--db", "map.sqlite"}, "> cut.json");
    EXPECT_EQ(cut.Status, 1) << cut.Err;
    EXPECT_EQ(cut.Err, "orbis dump: не удалось записать вывод: файл слишком велик\n");
    // The written part cannot exceed the limit, even though the whole dump is larger.
    EXPECT_LE(std::filesystem::file_size(Dir.File("cut.json")), 1u << 20);
}

TEST_F(HostileUseCliTest, AnEmptyOrHalfMadeDatabaseCountsAsMissing)
{
    WritePoints("p.shp", 3);
    struct TCase
    {
        const char* Case;
        std::function<void(const std::string&)> Make;
    };
    const TCase cases[] = {
        {"zero-length file", [](const std::string& aFile) { std::ofstream(aFile, std::ios::binary); }},
        {"SQLite file without tables, as a creation killed after its first page leaves",
         [](const std::string& aFile)
         {
             TSqliteDatabase db(aFile, true);
             // These statements write a valid header and settings, while the rolled-back table
             // leaves no schema.
             db.Exec("PRAGMA journal_mode=WAL; PRAGMA user_version=0;");
             db.Exec("BEGIN; CREATE TABLE t(a); ROLLBACK;");
         }},
    };
    for (const TCase& c : cases)
    {
        const std::string file = Dir.File("stub.sqlite");
        std::filesystem::remove(file);
        c.Make(file);
        const TRunResult dump = Run({"dump", "--db", "stub.sqlite"});
        EXPECT_EQ(dump.Status, 1) << c.Case;
        EXPECT_EQ(dump.Err, "База данных \"stub.sqlite\" не найдена\n") << c.Case;
        const TRunResult import = Run({"import", "p.shp", "--db", "stub.sqlite"});
        EXPECT_EQ(import.Status, 0) << c.Case << "\n" << import.Err;
        EXPECT_EQ(Objects(Run({"dump", "--db", "stub.sqlite"}).Out), 3) << c.Case;
        // After the replacement, the file must also pass SQLite's integrity check.
        EXPECT_EQ(Integrity("stub.sqlite"), "ok") << c.Case;
    }
}

TEST_F(HostileUseCliTest, ADatabaseThatCannotBeCreatedLeavesNoFileBehind)
{
    // A file limit of 8 KB stands for a disk that fills up while the database is being made.
    const TRunResult init = RunInShell("ulimit -f 16; trap '' XFSZ", {"init", "--db", "map.sqlite"}, "");
    EXPECT_EQ(init.Status, 1) << init.Err;
    // rfind with position 0 checks that stderr starts with the message.
    EXPECT_EQ(init.Err.rfind("Не удалось создать базу данных \"map.sqlite\": ", 0), 0u) << init.Err;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
        if (entry.path().filename().string().find("map.sqlite") != std::string::npos)
            left.push_back(entry.path().filename().string());
    // No file with "map.sqlite" in its name may remain: neither the database nor any temporary or
    // journal file.
    EXPECT_TRUE(left.empty()) << left.front();

    // What a creation killed outright leaves (its process is gone) goes with the next creation.
    TChildProcess gone("/bin/true", {}, Dir.Path().string(), Dir.File("gone"));
    gone.Wait();
    // This follows the name pattern of a creation in progress: database, pid, a tag, and
    // ".creating". The next init must remove both this file and its journal.
    const std::string abandoned = "map.sqlite." + std::to_string(gone.Pid()) + ".0badf00d.creating";
    std::ofstream(Dir.File(abandoned)) << "half";
    std::ofstream(Dir.File(abandoned + "-journal")) << "half";
    EXPECT_EQ(Run({"init", "--db", "map.sqlite"}).Status, 0);
    EXPECT_FALSE(std::filesystem::exists(Dir.File(abandoned)));
    EXPECT_FALSE(std::filesystem::exists(Dir.File(abandoned + "-journal")));
}

TEST_F(HostileUseCliTest, TwoImportsIntoOneDatabaseAtOnceBothSucceed)
{
    // Twice: into a database that both find missing and create at once, and into one made before.
    for (const bool made : {false, true})
    {
        const std::string db = made ? "made.sqlite" : "new.sqlite";
        if (made)
        {
            ASSERT_EQ(Run({"init", "--db", db}).Status, 0);
        }
        WritePoints("a.shp", 20000);
        // The offset of 100000 keeps b's points apart from a's.
        WritePoints("b.shp", 20000, 100000);
        // Both children start before either is waited for, so the two imports overlap.
        TChildProcess first(Orbis, {"import", "a.shp", "--db", db, "--no-error-log"}, Dir.Path().string(),
                            Dir.File("first"));
        TChildProcess second(Orbis, {"import", "b.shp", "--db", db, "--no-error-log"}, Dir.Path().string(),
                             Dir.File("second"));
        EXPECT_EQ(first.Wait(), 0) << first.Err();
        EXPECT_EQ(second.Wait(), 0) << second.Err();
        EXPECT_EQ(Integrity(db), "ok");
        const TRunResult dump = Run({"dump", "--db", db});
        ASSERT_EQ(dump.Status, 0) << dump.Err;
        EXPECT_EQ(Objects(dump.Out), 40000) << db;
        // 40000 distinct numbers: no object number was handed out twice.
        EXPECT_EQ(Count("SELECT count(DISTINCT num) FROM orbis_objects", db), 40000);
        // Each import adds one semantic table, named a or b after its shapefile.
        EXPECT_EQ(Count("SELECT count(*) FROM orbis_semtables", db), 2);
        EXPECT_EQ(Count("SELECT count(*) FROM a", db) + Count("SELECT count(*) FROM b", db), 40000);
    }
}

TEST_F(HostileUseCliTest, ADatabaseOfAnotherProgramIsLeftByteForByte)
{
    WritePoints("p.shp", 3);
    struct TCase
    {
        const char* Case;
        const char* Setup;
    };
    const TCase cases[] = {
        {"rollback journal", "CREATE TABLE people(name TEXT); INSERT INTO people VALUES('Иван');"},
        {"WAL", "PRAGMA journal_mode=WAL; CREATE TABLE people(name TEXT); INSERT INTO people VALUES('Иван');"},
        {"a table named as ours", "CREATE TABLE orbis_meta(key TEXT, value TEXT); INSERT INTO orbis_meta "
                                  "VALUES('format', 'something else');"},
    };
    for (const TCase& c : cases)
    {
        const std::string file = Dir.File("foreign.sqlite");
        std::filesystem::remove(file);
        {
            TSqliteDatabase db(file, true);
            db.Exec(c.Setup);
        }
        const std::string before = ReadFile(file);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"dump", "--db", "foreign.sqlite"},
              std::vector<std::string>{"tree", "--db", "foreign.sqlite"},
              std::vector<std::string>{"import", "p.shp", "--db", "foreign.sqlite"}})
        {
            const TRunResult run = Run(args);
            EXPECT_EQ(run.Status, 1) << c.Case << " " << args[0];
            // An import checks its shapefile first: the code page's line comes before the refusal.
            EXPECT_TRUE(run.Err.ends_with("Файл \"foreign.sqlite\" не является базой данных Орбис\n"))
                << c.Case << "\n" << run.Err;
            // The whole file content must be unchanged after each command, including the import.
            EXPECT_TRUE(ReadFile(file) == before) << c.Case << ": changed by " << args[0];
        }
    }
}

TEST_F(HostileUseCliTest, AReadOnlyFolderIsNamedAsTheReason)
{
    // root may write anywhere: the commands then run as the unprivileged user "nobody".
    std::vector<std::string> prefix;
    // root ignores folder permissions, so the commands run through setpriv as uid and gid 65534.
    if (geteuid() == 0)
    {
        if (access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "running as root without setpriv to drop the privileges";
        prefix = {"--reuid=65534", "--regid=65534", "--clear-groups", Orbis};
        // Opens the test folder to everyone, so the unprivileged user can reach its files.
        std::filesystem::permissions(Dir.Path(), std::filesystem::perms::all);
        std::vector<std::string> help = prefix;
        help.push_back("--help");
        // If the unprivileged user cannot even run --help, the test is skipped instead of failing.
        if (RunWithin("/usr/bin/setpriv", help, {}, 60).Status != 0)
            GTEST_SKIP() << "the unprivileged user cannot run " << Orbis;
    }
    WritePoints("p.shp", 3);
    const std::filesystem::path folder = Dir.Path() / "ro";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(Run({"import", "p.shp", "--db", "ro/map.sqlite"}).Status, 0);
    // Read and enter rights only. Files already inside stay as they are, but nothing new can be
    // created in the folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec);
    auto run = [&](std::vector<std::string> anArgs)
    {
        if (prefix.empty())
            return Run(anArgs);
        anArgs.insert(anArgs.begin(), prefix.begin(), prefix.end());
        return RunWithin("/usr/bin/setpriv", anArgs, {}, 60);
    };
    // Reading still works in the read-only folder.
    const TRunResult dump = run({"dump", "--db", "ro/map.sqlite"});
    EXPECT_EQ(dump.Status, 0) << dump.Err;
    EXPECT_EQ(Objects(dump.Out), 3);
    const TRunResult import = run({"import", "p.shp", "--db", "ro/map.sqlite"});
    EXPECT_EQ(import.Status, 1);
    EXPECT_TRUE(import.Err.ends_with(
        "Не удалось открыть базу данных \"ro/map.sqlite\": Нет права записи в папку \"ro\"\n"))
        << import.Err;
    const TRunResult create = run({"import", "p.shp", "--db", "ro/other.sqlite"});
    EXPECT_EQ(create.Status, 1);
    EXPECT_TRUE(create.Err.ends_with(
        "Не удалось создать базу данных \"ro/other.sqlite\": Нет права записи в папку \"ro\"\n"))
        << create.Err;
    // Restores write permission so TTempDir can remove the folder.
    std::filesystem::permissions(folder, std::filesystem::perms::all);
}

TEST_F(HostileUseCliTest, ARecordOfMillionsOfPartsNeedsMemoryOfItsOwnSize)
{
    // 2,000,000 parts of two vertices: a 72 MB record. Its import must fit in an address space of
    // 1 GB (it took 2.2 GB when each part set 128 doubles aside); a memory check, not a time one.
    if (AddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves terabytes of address space; no limit can apply";
    {
        TShapefileWriter writer(Dir.File("many.shp"), shtPolyLine, {{"ID", 'N', 10, 0}});
        // Part i runs from (2i, 0) to (2i + 1, 1), so no two parts share a point.
        std::vector<TShpPart> parts(2000000);
        for (std::size_t i = 0; i < parts.size(); ++i)
        {
            const double x = 2.0 * static_cast<double>(i);
            parts[i] = {{x, 0}, {x + 1, 1}};
        }
        writer.AddPolyLine(parts);
        writer.AddRow({"1"});
        writer.Close();
    }
    // Checks that the record really is large before the memory limit is applied.
    ASSERT_GT(std::filesystem::file_size(Dir.File("many.shp")), 72000000u);
    // ulimit -v counts KiB, so 1048576 limits the address space to 1 GiB.
    const TRunResult run = RunInShell("ulimit -v 1048576", {"import", "many.shp", "--db", "map.sqlite"}, "");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("Импортировано объектов: 1\n"), std::string::npos) << run.Out;
    // Each of the 2,000,000 parts must arrive as its own row.
    EXPECT_EQ(Count("SELECT count(*) FROM orbis_parts", "map.sqlite"), 2000000);
}
