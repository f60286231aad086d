// The command line on files as they come: code pages named any way or not at all, Z and M shapes,
// and tables whose fields meet in one host field.
#include "HostTestSupport.h"
#include "platform/CodePages.h"
#include "shape/ShapefileWriter.h"

#include <filesystem>
#include <fstream>

using namespace orbis;
using namespace orbis::test;

namespace
{

class RealFilesCliTest : public ::testing::Test
{
protected:
    TRunResult Orbis(const std::vector<std::string>& anArgs)
    {
        return RunProgram(ORBIS_EXE, anArgs, Dir.Path().string());
    }

    /// Copies a corpus set (all its files) into the test folder; false when the corpus is absent.
    bool CopyCorpusSet(const std::string& aSet) { return test::CopyCorpusSet(CORPUS_DIR, aSet, Dir.Path()); }

    TTempDir Dir;
};

bool HaveGdalPython()
{
    return access("/usr/bin/python3", X_OK) == 0 &&
           RunProgram("/usr/bin/python3", {"-c", "import osgeo.ogr"}, "/tmp").Status == 0;
}

TEST_F(RealFilesCliTest, AutoEncodingReadsTheLanguageByteOfAPortugueseTable)
{
    if (!CopyCorpusSet("shp/ogr2osm/sp_usinas"))
        GTEST_SKIP() << "the corpus is not here";
    const TRunResult run = Orbis({"import", "sp_usinas.shp"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err.substr(0, run.Err.find('\n')),
              "Кодировка: Windows 1252 (западноевропейская) — так указано в заголовке таблицы (байт языка 0x57)");
    const std::string dump = Orbis({"dump"}).Out;
    EXPECT_NE(dump.find("\"EM OPERAÇÃO\""), std::string::npos);
    EXPECT_EQ(dump.find("EM OPERAЗГO"), std::string::npos);

    // The original default stays one option away.
    const TRunResult old = Orbis({"import", "sp_usinas.shp", "--db", "old.sqlite", "--encoding", "1251"});
    ASSERT_EQ(old.Status, 0) << old.Err;
    EXPECT_NE(Orbis({"dump", "--db", "old.sqlite"}).Out.find("EM OPERAЗГO"), std::string::npos);
}

TEST_F(RealFilesCliTest, InfoShowsTheAdviceTheCoordinateSystemAndDecodedRows)
{
    if (!CopyCorpusSet("shp/ogr2osm/sp_usinas"))
        GTEST_SKIP() << "the corpus is not here";
    const TRunResult info = Orbis({"info", "sp_usinas.shp", "--rows", "2"});
    ASSERT_EQ(info.Status, 0) << info.Err;
    for (const char* line :
         {"\nКодировка: Windows 1251\n",
          "\nРекомендуемая кодировка: Windows 1252 (западноевропейская) — так указано в заголовке таблицы (байт "
          "языка 0x57)\n",
          "\nСистема координат: GCS_South_American_1969, единицы: Degree\n",
          "\nПервые строки таблицы (кодировка Windows 1252 (западноевропейская)):\n"
          "USINA_ID N (целое) 11 | NOME C (строка) 20 | SITUA__O C (строка) 20 | POT_NCIA C (строка) 19 | "
          "PROPRIET_R C (строка) 70 | LONGITUDE N (вещественное) 19 | LATITUDE N (вещественное) 19 | GEO_ID N "
          "(целое) 11\n"
          "38 | ILHA SOLTEIRA | EM OPERAÇÃO | 3.230.000 kM | CESP - COMPANHIA ENERGÉTICA DE SÃO PAULO | "})
        EXPECT_NE(info.Out.find(line), std::string::npos) << line << "\n" << info.Out;
    // Another code page on request: the same bytes as other letters.
    const TRunResult asCyrillic = Orbis({"info", "sp_usinas.shp", "--rows", "1", "--encoding", "cp1251"});
    EXPECT_NE(asCyrillic.Out.find("| EM OPERAЗГO |"), std::string::npos) << asCyrillic.Out;
    // A wrong option value is refused before anything is printed.
    const TRunResult badRows = Orbis({"info", "sp_usinas.shp", "--rows", "x"});
    EXPECT_EQ(badRows.Status, 2);
    EXPECT_EQ(badRows.Out, "");
    EXPECT_NE(badRows.Err.find("неверное число строк x"), std::string::npos) << badRows.Err;
}

TEST_F(RealFilesCliTest, ZAndMShapesGiveGdalsXAndYWithTheOption)
{
    if (!HaveGdalPython())
        GTEST_SKIP() << "python3-gdal is not installed";
    ASSERT_EQ(RunProgram("/usr/bin/python3", {GDAL_ORACLE, "write-zm", Dir.Path().string()}, Dir.Path().string())
                  .Status,
              0);
    const struct
    {
        const char* File;
        const char* Type;
        int Records;
    } cases[] = {
        {"pointz.shp", "11", 3},
        {"polygonz.shp", "15", 2},
        {"linem.shp", "23", 2},
    };
    for (const auto& c : cases)
    {
        // Without the option: the specified skip, one log line per record, nothing imported.
        const TRunResult skipped = Orbis({"import", c.File, "--db", "skip.sqlite"});
        EXPECT_EQ(skipped.Status, 3) << skipped.Err;
        EXPECT_NE(skipped.Out.find(std::string("Объект №1 длиной ")), std::string::npos) << skipped.Out;
        EXPECT_NE(skipped.Out.find(std::string("байт - не опознан тип(") + c.Type + ")\n"), std::string::npos)
            << skipped.Out;
        EXPECT_NE(skipped.Out.find("Импортировано объектов: 0\n"), std::string::npos) << skipped.Out;
        EXPECT_NE(skipped.Err.find("содержит Z или M: такие записи пропускаются"), std::string::npos) << skipped.Err;

        const TRunResult taken = Orbis({"import", c.File, "--with-zm"});
        EXPECT_EQ(taken.Status, 0) << taken.Err;
        EXPECT_NE(taken.Out.find("Импортировано объектов: " + std::to_string(c.Records) + "\n"), std::string::npos)
            << taken.Out;
        EXPECT_NE(taken.Err.find("импортируются X и Y, Z и M отбрасываются"), std::string::npos) << taken.Err;
    }
    const TRunResult dump = Orbis({"dump"});
    ASSERT_EQ(dump.Status, 0) << dump.Err;
    std::ofstream(Dir.File("dump.json")) << dump.Out;
    for (const auto& c : cases)
    {
        const TRunResult compared =
            RunProgram("/usr/bin/python3", {GDAL_ORACLE, "compare", "dump.json", c.File}, Dir.Path().string());
        EXPECT_EQ(compared.Status, 0) << c.File << "\n" << compared.Out << compared.Err;
    }
}

TEST_F(RealFilesCliTest, IdAndIdUnderscoreOfDifferentKindsKeepTheSecondValue)
{
    const std::string shp = Dir.File("ids.shp");
    {
        TShapefileWriter writer(shp, shtPoint, {{"ID", 'N', 9, 0}, {"ID_", 'C', 10, 0}});
        for (int i = 1; i <= 4; ++i)
        {
            writer.AddPoint(i, i);
            writer.AddRow({std::to_string(i), "code-" + std::to_string(i)});
        }
        writer.Close();
    }
    const TRunResult info = Orbis({"info", "ids.shp"});
    EXPECT_NE(info.Out.find("\nВнимание: поля таблицы ID и ID_ записываются в одно поле \"ID_\", остается "
                            "значение второго\n"),
              std::string::npos)
        << info.Out;
    const TRunResult run = Orbis({"import", "ids.shp"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("Импортировано объектов: 4\n"), std::string::npos) << run.Out;
    const std::string dump = Orbis({"dump"}).Out;
    for (int i = 1; i <= 4; ++i)
        EXPECT_NE(dump.find("\"values\":{\"ids\":{\"ID_\":\"code-" + std::to_string(i) + "\"}}"), std::string::npos)
            << dump;
}

TEST_F(RealFilesCliTest, EncodingNamesAndTheirRefusal)
{
    const std::string shp = Dir.File("k.shp");
    {
        TShapefileWriter writer(shp, shtPoint, {{"NAME", 'C', 20, 0}});
        writer.AddPoint(1, 1);
        writer.AddRow({Utf8ToCodePage("Киров", 20866)});
        writer.Close();
    }
    for (const char* name : {"koi8-r", "KOI8R", "20866"})
    {
        const std::string db = std::string(name) + ".sqlite";
        ASSERT_EQ(Orbis({"import", "k.shp", "--db", db, "--encoding", name}).Status, 0) << name;
        EXPECT_NE(Orbis({"dump", "--db", db}).Out.find("\"NAME\":\"Киров\""), std::string::npos) << name;
    }
    const TRunResult bad = Orbis({"import", "k.shp", "--encoding", "cp1234"});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_NE(bad.Err.find("неизвестная кодировка cp1234"), std::string::npos) << bad.Err;
}

} // namespace
