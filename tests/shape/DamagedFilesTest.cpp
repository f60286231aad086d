// Every damaged-file case of tests/data/damaged (see make_damaged.py there), opened and imported
// the way the wizard does it: the exact refusal, or the exact log lines and the objects that
// survive with their values.
#include "ImportFixture.h"
#include "TempDir.h"

#include "dbf/DbfErrors.h"
#include "shape/OpenShapeFile.h"
#include "shape/ShapeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace orbis
{
namespace
{

const std::filesystem::path DamagedDir = std::filesystem::path(TEST_DATA_DIR).parent_path() / "damaged";

/// Copies a case's trio to a fresh folder, since opening a table may correct its header in place.
std::string CopyCase(const TTempDir& aDir, const std::string& aCase)
{
    for (const char* extension : {".shp", ".shx", ".dbf"})
        std::filesystem::copy_file(DamagedDir / (aCase + extension), aDir.Path() / (aCase + extension));
    return aDir.File(aCase + ".shp");
}

/// The NAME value of each surviving object, as the call log writes values; "-" for none.
std::vector<std::string> SurvivingNames(const TRecordingHost& aHost)
{
    std::vector<std::string> names;
    for (const TRecordingHost::TObject* object : aHost.Objects())
    {
        const TVariant* value = nullptr;
        for (const TRecordingHost::TValue& written : object->Values)
            if (written.Field == "NAME")
                value = &written.Value;
        names.push_back(value ? TRecordingHost::VariantText(value->Raw()) : "-");
    }
    return names;
}

struct TRefusal
{
    const char* Case;
    const char* Message; ///< what() of the refusal, as the wizard shows it
    const char* Detail;  ///< the table reader's facts (EDbfError::Detail), or null
};

const TRefusal Refusals[] = {
    {"truncated-header", "Stream read error", nullptr},
    {"wrong-file-code", "Неизвестный код файла", nullptr},
    {"index-too-short", "Stream read error", nullptr},
    {"dbf-truncated-header", "Invalid DBF file.", "the file has 20 bytes, less than the 32-byte header"},
    {"dbf-header-size-past-file", "Invalid DBF file.", "header size 4000 exceeds the file size 146"},
    {"dbf-field-past-record", "Invalid DBF file.", "field 2 (N) ends at byte 16 of a 12-byte record"},
    {"dbf-unknown-field-type", "Invalid DBF file.", "field 2 (N) has type 'X', which has no field kind"},
    {"dbf-unknown-version", "Invalid DBF file.", "unknown version byte 0x07"},
    // The table reader's silent abort: the wizard stays quiet, the command line explains (below).
    {"dbf-zero-record-size", "Operation aborted", nullptr},
};

TEST(DamagedFilesTest, RefusesFilesThatCannotBeOpenedWithTheReadersMessage)
{
    for (const TRefusal& c : Refusals)
    {
        TTempDir dir;
        const std::string shp = CopyCase(dir, c.Case);
        try
        {
            TShapeFile file(shp, TEncoding::enWindows1251);
            ADD_FAILURE() << c.Case << " was opened";
        }
        catch (const EDbfError& error)
        {
            EXPECT_EQ(error.what(), std::string(c.Message)) << c.Case;
            EXPECT_EQ(error.Detail(), std::string(c.Detail ? c.Detail : "")) << c.Case;
        }
        catch (const EError& error)
        {
            EXPECT_EQ(error.what(), std::string(c.Message)) << c.Case;
            EXPECT_EQ(c.Detail, nullptr) << c.Case;
        }
    }
}

TEST(DamagedFilesTest, CommandLineRefusalsNameTheFileAndTheFault)
{
    struct TCase
    {
        const char* Case;
        const char* Message; ///< "%s" stands for the file at fault
        const char* Extension;
    };
    const TCase cases[] = {
        {"truncated-header", "Файл \"%s\" или его индекс поврежден или обрезан (Stream read error)", ".shp"},
        {"index-too-short", "Файл \"%s\" или его индекс поврежден или обрезан (Stream read error)", ".shp"},
        {"wrong-file-code", "Файл \"%s\" не является Shape-файлом: Неизвестный код файла", ".shp"},
        {"dbf-field-past-record",
         "Таблица атрибутов \"%s\": Invalid DBF file. (field 2 (N) ends at byte 16 of a 12-byte "
         "record)",
         ".dbf"},
        {"dbf-zero-record-size",
         "Таблица атрибутов \"%s\" пуста или повреждена: размер заголовка или записи равен 0", ".dbf"},
    };
    for (const TCase& c : cases)
    {
        TTempDir dir;
        const std::string shp = CopyCase(dir, c.Case);
        std::string expected = c.Message;
        expected.replace(expected.find("%s"), 2, dir.File(std::string(c.Case) + c.Extension));
        try
        {
            OpenShapeFileNamingFaults(shp, TEncoding::enWindows1251);
            ADD_FAILURE() << c.Case << " was opened";
        }
        catch (const EError& error)
        {
            EXPECT_EQ(error.what(), expected) << c.Case;
        }
    }
}

struct TOutcome
{
    const char* Case;
    std::vector<std::string> Log;
    std::vector<std::string> Names; ///< NAME of each surviving object
};

const std::vector<TOutcome> Outcomes = {
    {"header-length-beyond-file",
     {"Файл заканчивается раньше, чем указано в его заголовке (184 байт вместо 10000): чтение остановлено"},
     {"'first'", "'second'", "'third'"}},
    {"record-longer-than-file",
     {"Запись по смещению 156 выходит за конец файла (184 байт): чтение остановлено"},
     {"'first'", "'second'"}},
    {"negative-record-length",
     {"Объект №2: недопустимая длина записи (-1), чтение файла остановлено"},
     {"'first'"}},
    // The format puts the next record header 8 bytes after a record of content length 0, inside
    // the point it holds: what follows is read as records of unknown types until the file ends.
    {"zero-record-length",
     {"Ошибка чтения объекта (2): Длина записи (0 байт) меньше необходимой (20 байт)",
      "Объект №16777216 длиной -2байт - не опознан тип(1073741824)",
      "Объект №64 длиной -2байт - не опознан тип(1073741824)",
      "Объект №64 длиной 1байт - не опознан тип(167772160)",
      "Объект №0 длиной -2байт - не опознан тип(16392)",
      "Запись по смещению 174 выходит за конец файла (184 байт): чтение остановлено"},
     {"'first'"}},
    {"negative-part-count",
     {"Ошибка чтения объекта (2): Число частей -1 и число точек 5 не соответствуют длине записи (128 байт)"},
     {"'first'", "'third'"}},
    {"part-index-past-points",
     {"Ошибка чтения объекта (2): Начало части 1 (99) выходит за пределы 0..4 или меньше начала предыдущей "
      "части"},
     {"'first'", "'third'"}},
    {"point-count-beyond-record",
     {"Ошибка чтения объекта (2): Число точек 2147483647 не соответствует длине записи (88 байт)"},
     {"'first'", "'third'"}},
    {"record-number-huge", {}, {"'first'", "'second'", "'third'"}},
    // The last index entry points past the main file: the records are counted by walking their
    // headers, and all of them import.
    {"index-offset-past-end", {}, {"'first'", "'second'", "'third'"}},
    // Only the descriptor the header size has room for is read; rows start where the header says.
    {"dbf-descriptor-count-beyond-header", {}, {"''", "null", "'first'"}},
    {"dbf-fewer-rows-than-records",
     {"В таблице атрибутов меньше строк (2), чем записей в файле: остальные объекты импортируются без "
      "значений"},
     {"'first'", "'second'", "-"}},
};

TEST(DamagedFilesTest, ImportsWhatCanBeReadAndLogsTheRest)
{
    for (const TOutcome& c : Outcomes)
    {
        TTempDir dir;
        const std::string shp = CopyCase(dir, c.Case);
        TImportRun run;
        std::unique_ptr<TShapeFile> file;
        ASSERT_NO_THROW(file = run.Import(shp)) << c.Case;
        EXPECT_EQ(run.Log, c.Log) << c.Case;
        EXPECT_EQ(SurvivingNames(run.Host), c.Names) << c.Case;
        EXPECT_EQ(file->ImportedCount(), static_cast<std::int32_t>(c.Names.size())) << c.Case;
    }
}

TEST(DamagedFilesTest, EveryCaseInTheFolderIsChecked)
{
    std::set<std::string> checked;
    for (const TRefusal& c : Refusals)
        checked.insert(c.Case);
    for (const TOutcome& c : Outcomes)
        checked.insert(c.Case);
    for (const auto& entry : std::filesystem::directory_iterator(DamagedDir))
    {
        const bool isCase = entry.path().extension() == ".shp";
        EXPECT_TRUE(!isCase || checked.contains(entry.path().stem().string())) << entry.path();
    }
}

} // namespace
} // namespace orbis
