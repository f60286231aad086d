/*
 * Checks the list of selectable code pages and the parser for their common spellings. It also
 * checks that table text decodes correctly in any listed page. The advisor must name a table's
 * code page, its source and a reason, taking them from a .cpg, the table's language byte, the text
 * itself or a default. Helpers write small shapefiles whose NAME field holds rows converted into a
 * chosen page, so each case controls exactly which evidence is present. The last two tests import
 * and preview such tables with the advised or an explicitly set page.
 */
#include "ImportFixture.h"
#include "TempDir.h"
#include "platform/CodePages.h"
#include "shape/CodePageNames.h"
#include "shape/EncodingAdvisor.h"
#include "shape/ShapefileWriter.h"
#include "shape/TablePreview.h"

#include <gtest/gtest.h>

#include <fstream>

namespace orbis
{
namespace
{

// The first three entries are fixed in order with their captions, the list has at least 40
// entries, and every listed page must be available on this platform.
TEST(CodePageNamesTest, KeepsTheOriginalThreeFirst)
{
    const auto& choices = CodePageChoices();
    ASSERT_GE(choices.size(), 40u);
    EXPECT_EQ(choices[0].CodePage, 1251u);
    EXPECT_STREQ(choices[0].Caption, "Windows 1251");
    EXPECT_EQ(choices[1].CodePage, 866u);
    EXPECT_STREQ(choices[1].Caption, "MS DOS 866");
    EXPECT_EQ(choices[2].CodePage, 65001u);
    EXPECT_STREQ(choices[2].Caption, "UTF 8");
    for (const TCodePageChoice& choice : choices)
        EXPECT_TRUE(IsCodePageAvailable(choice.CodePage)) << choice.CodePage;
}

// Case, surrounding spaces, prefixes such as CP, ANSI, windows-, IBM or ISO, and hyphen or
// underscore separators are all accepted. Unknown numbers, UTF-16, an empty name and a bare "ANSI"
// give nothing.
TEST(CodePageNamesTest, ReadsTheCommonSpellings)
{
    const struct
    {
        const char* Name;
        std::uint32_t CodePage; // 0: nothing
    } cases[] = {
        {"1251", 1251},       {"CP1251", 1251},       {"ANSI 1251", 1251},  {"windows-1251", 1251},
        {" cp866 ", 866},     {"IBM866", 866},        {"UTF8", 65001},      {"utf-8", 65001},
        {"KOI8-R", 20866},    {"koi8_u", 21866},      {"ISO-8859-1", 28591}, {"8859_5", 28595},
        {"ISO8859-16", 28606}, {"latin1", 28591},     {"GBK", 936},         {"GB2312", 936},
        {"Big5", 950},        {"Shift_JIS", 932},     {"EUC-KR", 949},      {"CP437", 437},
        {"1252", 1252},       {"Windows-1258", 1258}, {"874", 874},         {"ISO-8859-12", 0},
        {"1234", 0},          {"UTF-16", 0},          {"", 0},              {"ANSI", 0},
    };
    // value_or(0) turns "no page" into the 0 the table uses for it.
    for (const auto& c : cases)
        EXPECT_EQ(CodePageOfName(c.Name).value_or(0), c.CodePage) << c.Name;
}

TEST(CodePageNamesTest, DecodesEveryPageWithoutTheDetourThroughTheAnsiPage)
{
    // What the table reader hands over for a page beyond the three: the bytes read as ANSI text.
    const struct
    {
        std::uint32_t CodePage;
        std::string Bytes;
        std::string Text;
    } cases[] = {
        {1252, "EM OPERA\xC7\xC3O", "EM OPERAÇÃO"},
        {1250, "\xA3\xF3\x64\x9F", "Łódź"},
        {20866, "\xEB\xC9\xD2\xCF\xD7", "Киров"},
        {437, "\x82t\x82", "été"},
        {28597, "\xC1\xE8\xDE\xED\xE1", "Αθήνα"},
        {936, "\xB1\xB1\xBE\xA9", "北京"},
        {932, "\x93\x8C\x8B\x9E", "東京"},
        // A base letter with a combining mark after it: held back by iconv, kept here.
        {1258, "\xC3n", "Ăn"},
    };
    // AnsiToUtf8 recreates what the table reader hands over, so each expected text proves the
    // decoder reads the bytes in the real page and not in the ANSI one.
    for (const auto& c : cases)
        EXPECT_EQ(DecodeTableText(AnsiToUtf8(c.Bytes), c.CodePage), c.Text) << c.CodePage;
    // The reader is asked for the platform's ANSI page in place of 1252, while 866 is passed
    // through as itself.
    EXPECT_EQ(TableReaderCodePage(1252), GetAnsiCodePage());
    EXPECT_EQ(TableReaderCodePage(866), 866u);
}

/// A point shapefile whose table has one text field NAME holding the given raw bytes, with a
/// language byte and, when aCpg is set, a .cpg.
std::string WriteTextTable(const TTempDir& aDir, const std::string& aName, const std::vector<std::string>& aRows,
                           std::uint8_t aLangId, const char* aCpg)
{
    const std::string shp = aDir.File(aName + ".shp");
    TDbfWriterOptions options;
    options.LangId = aLangId;
    // One character field NAME, 60 wide with no decimals; the language byte comes from the
    // options.
    TShapefileWriter writer(shp, 1, {{"NAME", 'C', 60, 0}}, options);
    for (std::size_t i = 0; i < aRows.size(); ++i)
    {
        // Each row is paired with a point at x equal to its index, so records and rows line up in
        // order.
        writer.AddPoint(static_cast<double>(i), 1.0);
        writer.AddRow({aRows[i]});
    }
    writer.Close();
    if (aCpg)
        std::ofstream(aDir.File(aName + ".cpg"), std::ios::binary) << aCpg;
    return shp;
}

const std::vector<std::string> RussianRows = {"Москва, Тверская улица", "Санкт-Петербург, Невский проспект",
                                              "Новосибирск, Красный проспект", "Екатеринбург, улица Ленина",
                                              "Нижний Новгород, Большая Покровская"};
const std::vector<std::string> FrenchRows = {"Élève à l'école française", "Château de la Loire près de Tours",
                                             "Garçon qui mange une crème brûlée", "Forêt de Fontainebleau été",
                                             "Noël à Besançon, fête d'été"};
const std::vector<std::string> CzechRows = {"Příliš žluťoučký kůň úpěl ďábelské ódy",
                                            "Hradec Králové, Česká Třebová", "Ústí nad Labem, Plzeň, Brno",
                                            "Žďár nad Sázavou, Třeboň, Kroměříž"};

// Converts each UTF-8 row to the bytes it would have in aCodePage, giving the raw table content
// the advisor must recognise.
std::vector<std::string> Encoded(const std::vector<std::string>& aRows, std::uint32_t aCodePage)
{
    std::vector<std::string> result;
    for (const std::string& row : aRows)
        result.push_back(Utf8ToCodePage(row, aCodePage));
    return result;
}

// The cases show the order of evidence. A readable .cpg beats the language byte, and the language
// byte beats the detector. Valid UTF-8 text beats a language byte, and a .cpg that cannot be read
// is named in the reason before the next source decides. Without any evidence the default is 1251,
// with one of two reasons depending on whether any letters lie outside ASCII.
TEST(EncodingAdvisorTest, AnswersFromTheStrongestEvidence)
{
    const TTempDir dir;
    const struct
    {
        const char* Name;
        const std::vector<std::string>& Rows;
        std::uint32_t WrittenIn;
        std::uint8_t LangId;
        const char* Cpg;
        std::uint32_t Advised;
        TAdviceSource Source;
        std::string Reason;
    } cases[] = {
        {"cp1251_cpg", RussianRows, 1251, 0, "ANSI 1251", 1251, TAdviceSource::asCodePageFile,
         "файл cp1251_cpg.cpg называет кодировку \"ANSI 1251\""},
        {"cp1251_ldid", RussianRows, 1251, 0xC9, nullptr, 1251, TAdviceSource::asLanguageByte,
         "так указано в заголовке таблицы (байт языка 0xC9)"},
        {"cp1251_bare", RussianRows, 1251, 0, nullptr, 1251, TAdviceSource::asDetector,
         "так определено по тексту таблицы"},
        {"cp866_cpg", RussianRows, 866, 0, "cp866", 866, TAdviceSource::asCodePageFile,
         "файл cp866_cpg.cpg называет кодировку \"cp866\""},
        {"cp866_ldid", RussianRows, 866, 0x65, nullptr, 866, TAdviceSource::asLanguageByte,
         "так указано в заголовке таблицы (байт языка 0x65)"},
        {"cp866_bare", RussianRows, 866, 0, nullptr, 866, TAdviceSource::asDetector,
         "так определено по тексту таблицы"},
        {"koi8_cpg", RussianRows, 20866, 0, "KOI8-R", 20866, TAdviceSource::asCodePageFile,
         "файл koi8_cpg.cpg называет кодировку \"KOI8-R\""},
        {"koi8_bare", RussianRows, 20866, 0, nullptr, 20866, TAdviceSource::asDetector,
         "так определено по тексту таблицы"},
        {"utf8_cpg", RussianRows, 65001, 0, "UTF8", 65001, TAdviceSource::asCodePageFile,
         "файл utf8_cpg.cpg называет кодировку \"UTF8\""},
        // Valid UTF-8 outweighs the language byte a writer left from its own system.
        {"utf8_ldid", RussianRows, 65001, 0x57, nullptr, 65001, TAdviceSource::asUtf8Content,
         "текст таблицы записан в UTF-8"},
        {"utf8_bare", FrenchRows, 65001, 0, nullptr, 65001, TAdviceSource::asUtf8Content,
         "текст таблицы записан в UTF-8"},
        {"cp1252_cpg", FrenchRows, 1252, 0, "windows-1252", 1252, TAdviceSource::asCodePageFile,
         "файл cp1252_cpg.cpg называет кодировку \"windows-1252\""},
        {"cp1252_ldid", FrenchRows, 1252, 0x57, nullptr, 1252, TAdviceSource::asLanguageByte,
         "так указано в заголовке таблицы (байт языка 0x57)"},
        // The detector names Latin-1 for French text in 1252: the same letters outside 0x80-0x9F.
        {"cp1252_bare", FrenchRows, 1252, 0, nullptr, 28591, TAdviceSource::asDetector,
         "так определено по тексту таблицы"},
        {"cp1250_bare", CzechRows, 1250, 0, nullptr, 1250, TAdviceSource::asDetector,
         "так определено по тексту таблицы"},
        {"cp1250_cpg", CzechRows, 1250, 0, "CP1250", 1250, TAdviceSource::asCodePageFile,
         "файл cp1250_cpg.cpg называет кодировку \"CP1250\""},
        {"cp1250_ldid", CzechRows, 1250, 0xC8, nullptr, 1250, TAdviceSource::asLanguageByte,
         "так указано в заголовке таблицы (байт языка 0xC8)"},
        // A .cpg the advisor cannot read is named and passed over.
        {"cp1250_badcpg", CzechRows, 1250, 0xC8, "Cyrillic-ish", 1250, TAdviceSource::asLanguageByte,
         "файл cp1250_badcpg.cpg: \"Cyrillic-ish\" не распознан; так указано в заголовке таблицы (байт языка 0xC8)"},
        // Too few letters outside ASCII for the detector to be trusted.
        {"short", {"Südliche Weinstraße"}, 1252, 0, nullptr, 1251, TAdviceSource::asDefault,
         "кодировку не удалось определить, выбрана кодировка по умолчанию"},
        {"ascii", {"Main street", "Oak avenue"}, 1252, 0, nullptr, 1251, TAdviceSource::asDefault,
         "в тексте таблицы только латинские буквы и цифры, подойдет любая кодировка"},
    };
    for (const auto& c : cases)
    {
        // All cases share one directory but use distinct names, so no case picks up another case's
        // .cpg.
        const std::string shp = WriteTextTable(dir, c.Name, Encoded(c.Rows, c.WrittenIn), c.LangId, c.Cpg);
        const TEncodingAdvice advice = AdviseEncodingOfFile(shp);
        EXPECT_EQ(advice.CodePage, c.Advised) << c.Name;
        EXPECT_EQ(advice.Source, c.Source) << c.Name;
        // The reason is compared as exact text, including the file name and the quoted .cpg
        // content.
        EXPECT_EQ(advice.Reason, c.Reason) << c.Name;
    }
}

TEST(EncodingAdvisorTest, ImportAndPreviewDecodeWithTheAdvisedPage)
{
    const TTempDir dir;
    // French rows in 1252 with language byte 0x57 and no .cpg, the same evidence as the
    // cp1252_ldid case.
    const std::string shp = WriteTextTable(dir, "fr", Encoded(FrenchRows, 1252), 0x57, nullptr);
    const TEncodingAdvice advice = AdviseEncodingOfFile(shp);
    ASSERT_EQ(advice.CodePage, 1252u);

    TImportRun run;
    auto file = std::make_unique<TShapeFile>(shp, TEncoding::enWindows1251);
    // The file is opened with Windows 1251 and then switched to the advised page, which must take
    // effect before the run.
    file->SetCodePage(advice.CodePage);
    run.Run(*file);
    const auto objects = run.Host.Objects();
    ASSERT_EQ(objects.size(), FrenchRows.size());
    for (std::size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(TRecordingHost::FindValue(*objects[i], "fr", "NAME")->AsUtf8(), FrenchRows[i]);

    // At most two rows are read for the preview, while RowCount still reports all five rows of the
    // table.
    const TTablePreview preview = ReadTablePreview(shp, 1252, 2);
    ASSERT_EQ(preview.Fields.size(), 1u);
    EXPECT_EQ(preview.Fields[0].Name, "NAME");
    EXPECT_EQ(preview.Fields[0].Kind, "C (строка)");
    EXPECT_EQ(preview.Fields[0].Size, 60);
    EXPECT_EQ(preview.RowCount, static_cast<std::int64_t>(FrenchRows.size()));
    ASSERT_EQ(preview.Rows.size(), 2u);
    EXPECT_EQ(preview.Rows[0][0], FrenchRows[0]);
    EXPECT_EQ(preview.Rows[1][0], FrenchRows[1]);
    // The preview follows the chosen page: the same bytes as 1251 are other letters.
    EXPECT_EQ(ReadTablePreview(shp, 1251, 1).Rows[0][0], CodePageToUtf8(Utf8ToCodePage(FrenchRows[0], 1252), 1251));
    // The preview text is one line of name, kind and size for each field, then one line per row.
    EXPECT_EQ(TablePreviewText(preview), "NAME C (строка) 60\n" + FrenchRows[0] + "\n" + FrenchRows[1] + "\n");
}

TEST(EncodingAdvisorTest, TheOriginalChoicesReadAsBefore)
{
    const TTempDir dir;
    // Russian rows in 866 with no .cpg and no language byte, read once as 866 and once as 1251.
    const std::string shp = WriteTextTable(dir, "ru", Encoded(RussianRows, 866), 0, nullptr);
    for (const std::uint32_t codePage : {866u, 1251u})
    {
        TImportRun run;
        auto file = std::make_unique<TShapeFile>(shp, TEncoding::enMsDos866);
        file->SetCodePage(codePage);
        EXPECT_EQ(file->CodePage(), codePage);
        // Setting 866 or 1251 also sets the matching encoding value, whatever encoding the file
        // was opened with.
        EXPECT_EQ(file->Encoding(), codePage == 866 ? TEncoding::enMsDos866 : TEncoding::enWindows1251);
        run.Run(*file);
        const std::string first = TRecordingHost::FindValue(*run.Host.Objects()[0], "ru", "NAME")->AsUtf8();
        // Only the 866 read returns the first row unchanged; read as 1251 the same bytes are other
        // letters.
        EXPECT_EQ(first == RussianRows[0], codePage == 866) << codePage;
    }
}

} // namespace
} // namespace orbis
