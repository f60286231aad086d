/*
 * Checks the .cpg file that goes with a shapefile: the name it is looked up under and which texts
 * map to an encoding. It also checks how the first line is read despite byte-order marks and line
 * endings, and that applying the file keeps the caller's encoding when there is no file or no
 * recognised text. Each case writes into a fresh temporary directory, so no case sees another's
 * file.
 */
#include "shape/CodePageFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using namespace orbis;

TEST(CodePageFileTest, NamesTheFileAfterTheShapefileWithoutItsExtension)
{
    EXPECT_EQ(CodePageFileName("/data/roads.shp"), "/data/roads.cpg");
    // The extension is matched without regard to case, and the new one is always lower case.
    EXPECT_EQ(CodePageFileName("/data/roads.SHP"), "/data/roads.cpg");
    // Every trailing .shp is stripped here, unlike ChangeFileExt, which replaces only the last
    // extension.
    EXPECT_EQ(CodePageFileName("/data/x.shp.shp"), "/data/x.cpg");
    EXPECT_EQ(CodePageFileName("/data/noext"), "/data/noext.cpg");
}

TEST(CodePageFileTest, SelectsOnlyTheThreeKnownTextsExactly)
{
    struct TCase
    {
        const char* Text;
        std::optional<TEncoding> Expected;
    };
    // Matching ignores letter case but nothing else: a leading or trailing space, a missing hyphen
    // or a prefix such as CP all give no encoding.
    const TCase cases[] = {{"UTF-8", TEncoding::enUtf8},   {"utf-8", TEncoding::enUtf8},
                           {"Utf-8", TEncoding::enUtf8},   {"1251", TEncoding::enWindows1251},
                           {"866", TEncoding::enMsDos866}, {" UTF-8", std::nullopt},
                           {"UTF-8 ", std::nullopt},       {"UTF8", std::nullopt},
                           {"CP1251", std::nullopt},       {"", std::nullopt},
                           {"ISO-8859-1", std::nullopt},   {"88595", std::nullopt}};
    for (const TCase& c : cases)
        EXPECT_EQ(EncodingOfCodePageText(c.Text), c.Expected) << '"' << c.Text << '"';
}

TEST(CodePageFileTest, ReadsTheFirstLineOfTheFileBesideTheShapefile)
{
    struct TCase
    {
        const char* Name;
        std::string Bytes;
        std::optional<TEncoding> Expected;
    };
    // Only the first line counts, and a leading mark is skipped. The UTF-16 cases are built with
    // an explicit length because their literals contain NUL bytes, which would otherwise end the
    // string early.
    const TCase cases[] = {
        {"line break", "UTF-8\n", TEncoding::enUtf8},
        {"crlf and more lines", "866\r\nUTF-8\r\n", TEncoding::enMsDos866},
        {"empty", "", std::nullopt},
        {"utf-8 mark",
         "\xEF\xBB\xBF"
         "1251",
         TEncoding::enWindows1251},
        {"utf-16 le",
         std::string("\xFF\xFE"
                     "8\0"
                     "6\0"
                     "6\0",
                     8),
         TEncoding::enMsDos866},
        {"utf-16 be",
         std::string("\xFE\xFF\0U\0T\0F\0-\0"
                     "8",
                     12),
         TEncoding::enUtf8},
        {"second line only", "\nUTF-8", std::nullopt},
    };
    for (const TCase& c : cases)
    {
        TTempDir dir;
        WriteFileText(dir.File("roads.cpg"), c.Bytes);
        const TCodePageFile file = ReadCodePageFile(dir.File("roads.shp"));
        // Exists is true whenever the file is there, even when its text selects nothing, as in the
        // empty and second-line-only cases.
        EXPECT_TRUE(file.Exists) << c.Name;
        EXPECT_EQ(file.Encoding, c.Expected) << c.Name;
    }
}

TEST(CodePageFileTest, KeepsTheCurrentChoiceWhenThereIsNoFileOrNoMatch)
{
    TTempDir dir;
    const std::string shp = dir.File("roads.shp");
    EXPECT_FALSE(ReadCodePageFile(shp).Exists);
    // With no .cpg, or with text that selects nothing, the encoding passed in is returned
    // unchanged; only a recognised text replaces it.
    EXPECT_EQ(ApplyCodePageFile(shp, TEncoding::enMsDos866), TEncoding::enMsDos866);
    WriteFileText(dir.File("roads.cpg"), "ISO-8859-1\n");
    EXPECT_EQ(ApplyCodePageFile(shp, TEncoding::enMsDos866), TEncoding::enMsDos866);
    WriteFileText(dir.File("roads.cpg"), "UTF-8");
    EXPECT_EQ(ApplyCodePageFile(shp, TEncoding::enMsDos866), TEncoding::enUtf8);
}

TEST(CodePageFileTest, FindsTheFileWhateverTheCaseOfItsName)
{
    TTempDir dir;
    WriteFileText(dir.File("ROADS.CPG"), "utf-8");
    const TCodePageFile file = ReadCodePageFile(dir.File("roads.SHP"));
    EXPECT_TRUE(file.Exists);
    // FileName reports the name as it is spelt on disk, not the lower-case spelling derived from
    // the shapefile.
    EXPECT_EQ(file.FileName, dir.File("ROADS.CPG"));
    EXPECT_EQ(file.Encoding, TEncoding::enUtf8);
    // x.shp.shp looks for x.cpg, as the wizard does.
    WriteFileText(dir.File("x.cpg"), "866");
    EXPECT_EQ(ReadCodePageFile(dir.File("x.shp.shp")).Encoding, TEncoding::enMsDos866);
}
