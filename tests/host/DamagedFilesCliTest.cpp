// `orbis import` over every damaged-file case of tests/data/damaged: the process always ends with
// status 0 (the import ran, its log says what was skipped) or 1 (a message on stderr naming the
// file at fault and what is wrong), never with a signal; what it imported is in the database.
#include "HostTestSupport.h"

#include <filesystem>
#include <set>

using namespace orbis;
using namespace orbis::test;

namespace
{

const std::filesystem::path DamagedDir = std::filesystem::path(TEST_DATA_DIR).parent_path() / "damaged";

struct TCase
{
    const char* Case;
    int Status;
    const char* Message; ///< stderr for status 1 ("%s": the file at fault); the last log line for 0
};

const TCase Cases[] = {
    {"truncated-header", 1, "Файл \"%s.shp\" или его индекс поврежден или обрезан (Stream read error)"},
    {"wrong-file-code", 1, "Файл \"%s.shp\" не является Shape-файлом: Неизвестный код файла"},
    {"index-too-short", 1, "Файл \"%s.shp\" или его индекс поврежден или обрезан (Stream read error)"},
    {"dbf-truncated-header", 1,
     "Таблица атрибутов \"%s.dbf\": Invalid DBF file. (the file has 20 bytes, less than the 32-byte header)"},
    {"dbf-header-size-past-file", 1,
     "Таблица атрибутов \"%s.dbf\": Invalid DBF file. (header size 4000 exceeds the file size 146)"},
    {"dbf-field-past-record", 1,
     "Таблица атрибутов \"%s.dbf\": Invalid DBF file. (field 2 (N) ends at byte 16 of a 12-byte record)"},
    {"dbf-unknown-field-type", 1,
     "Таблица атрибутов \"%s.dbf\": Invalid DBF file. (field 2 (N) has type 'X', which has no field kind)"},
    {"dbf-unknown-version", 1, "Таблица атрибутов \"%s.dbf\": Invalid DBF file. (unknown version byte 0x07)"},
    {"dbf-zero-record-size", 1,
     "Таблица атрибутов \"%s.dbf\" пуста или повреждена: размер заголовка или записи равен 0"},
    {"header-length-beyond-file", 0, "Импортировано объектов: 3"},
    {"record-longer-than-file", 0, "Импортировано объектов: 2"},
    {"negative-record-length", 0, "Импортировано объектов: 1"},
    {"zero-record-length", 0, "Импортировано объектов: 1"},
    {"negative-part-count", 0, "Импортировано объектов: 2"},
    {"part-index-past-points", 0, "Импортировано объектов: 2"},
    {"point-count-beyond-record", 0, "Импортировано объектов: 2"},
    {"record-number-huge", 0, "Импортировано объектов: 3"},
    {"index-offset-past-end", 0, "Импортировано объектов: 3"},
    {"dbf-descriptor-count-beyond-header", 0, "Импортировано объектов: 3"},
    {"dbf-fewer-rows-than-records", 0, "Импортировано объектов: 3"},
};

/// Objects of a dump: one line each, starting with {"id":.
int DumpedObjects(const std::string& aDump)
{
    int count = 0;
    for (std::size_t pos = 0; (pos = aDump.find("\n{\"id\":", pos)) != std::string::npos; ++pos)
        ++count;
    return count;
}

TEST(DamagedFilesCliTest, EndsWithAMessageOrWithTheObjectsItCouldRead)
{
    std::set<std::string> checked;
    for (const TCase& c : Cases)
    {
        checked.insert(c.Case);
        TTempDir dir;
        for (const char* extension : {".shp", ".shx", ".dbf"})
            std::filesystem::copy_file(DamagedDir / (std::string(c.Case) + extension),
                                       dir.Path() / (std::string(c.Case) + extension));
        const TRunResult run = RunProgram(
            ORBIS_EXE, {"import", std::string(c.Case) + ".shp", "--db", "t.sqlite"}, dir.Path().string());
        ASSERT_EQ(run.Status, c.Status) << c.Case << "\n" << run.Err;
        std::string message = c.Message;
        if (c.Status == 1)
        {
            message.replace(message.find("%s"), 2, c.Case);
            EXPECT_EQ(run.Err, message + "\n") << c.Case;
            EXPECT_EQ(run.Out, "") << c.Case;
            continue;
        }
        // stderr says only which code page the import chose, and why; and notes such as a damaged index.
        EXPECT_EQ(run.Err.rfind("Кодировка: ", 0), 0u) << c.Case << "\n" << run.Err;
        ASSERT_GE(run.Out.size(), message.size() + 1) << c.Case;
        EXPECT_EQ(run.Out.substr(run.Out.size() - message.size() - 1), message + "\n") << c.Case;
        const TRunResult dump = RunProgram(ORBIS_EXE, {"dump", "--db", "t.sqlite"}, dir.Path().string());
        ASSERT_EQ(dump.Status, 0) << c.Case << "\n" << dump.Err;
        EXPECT_EQ(DumpedObjects(dump.Out), std::stoi(message.substr(message.rfind(' ') + 1))) << c.Case;
    }
    for (const auto& entry : std::filesystem::directory_iterator(DamagedDir))
    {
        const bool isCase = entry.path().extension() == ".shp";
        EXPECT_TRUE(!isCase || checked.contains(entry.path().stem().string())) << entry.path();
    }
}

} // namespace
