/*
 * Checks the file-name helpers used to reach a shapefile's companion files. They replace only the
 * last extension, split a path into folder and name, and compare names without regard to case,
 * Cyrillic letters included. On disk a companion is found by its exact name first and otherwise by
 * a case-insensitive match.
 */
#include "shape/CompanionFiles.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using namespace orbis;

TEST(CompanionFilesTest, ChangesOnlyTheFileNamesExtension)
{
    struct TCase
    {
        const char* Name;
        const char* Expected;
    };
    // Only the final extension is replaced. A dot in a directory name, as in /da.ta, is not taken
    // as an extension, and a name without one simply gets it appended.
    const TCase cases[] = {{"/data/roads.shp", "/data/roads.shx"}, {"/data/roads.SHP", "/data/roads.shx"},
                           {"/data/x.shp.shp", "/data/x.shp.shx"}, {"/data/noext", "/data/noext.shx"},
                           {"/da.ta/noext", "/da.ta/noext.shx"},   {"roads.shp", "roads.shx"}};
    for (const TCase& c : cases)
        EXPECT_EQ(ChangeFileExt(c.Name, ".shx"), c.Expected) << c.Name;
    // The folder part keeps its trailing separator and is empty for a bare file name.
    EXPECT_EQ(ExtractFilePath("/data/roads.shp"), "/data/");
    EXPECT_EQ(ExtractFileName("/data/roads.shp"), "roads.shp");
    EXPECT_EQ(ExtractFilePath("roads.shp"), "");
}

TEST(CompanionFilesTest, ComparesNamesWithoutRegardToCase)
{
    EXPECT_TRUE(SameFileName("ROADS.DBF", "roads.dbf"));
    // Case folding covers Cyrillic letters too, including Ё and ё; a trailing space makes names
    // differ.
    EXPECT_TRUE(SameFileName("Дороги.dbf", "ДОРОГИ.DBF"));
    EXPECT_TRUE(SameFileName("Ёлки.shx", "ёлки.SHX"));
    EXPECT_FALSE(SameFileName("roads.dbf", "roads.dbt"));
    EXPECT_FALSE(SameFileName("roads.dbf", "roads.dbf "));
}

TEST(CompanionFilesTest, FindsCompanionsWhateverTheCaseOfTheirNames)
{
    TTempDir dir;
    WriteFileText(dir.File("ROADS.SHP"), "");
    WriteFileText(dir.File("roads.dbf"), "");
    WriteFileText(dir.File("Roads.Shx"), "");
    const std::string shp = dir.File("ROADS.SHP");
    EXPECT_EQ(FindCompanionFile(shp, ".shx"), dir.File("Roads.Shx"));
    EXPECT_EQ(FindCompanionFile(shp, ".dbf"), dir.File("roads.dbf"));
    // Nothing matches: the name as it would be, so that opening it names the missing file.
    EXPECT_EQ(FindCompanionFile(shp, ".cpg"), dir.File("ROADS.cpg"));
    WriteFileText(dir.File("ДОРОГИ.SHP"), "");
    WriteFileText(dir.File("дороги.dbf"), "");
    EXPECT_EQ(FindCompanionFile(dir.File("ДОРОГИ.SHP"), ".dbf"), dir.File("дороги.dbf"));
}

TEST(CompanionFilesTest, PrefersTheExactName)
{
    TTempDir dir;
    WriteFileText(dir.File("roads.DBF"), "");
    WriteFileText(dir.File("roads.dbf"), "");
    WriteFileText(dir.File("roads.Dbf"), "");
    // An exact name wins even when two other spellings exist, and the exact name follows the
    // extension as given, here ".DBF".
    EXPECT_EQ(FindCompanionFile(dir.File("roads.shp"), ".dbf"), dir.File("roads.dbf"));
    EXPECT_EQ(FindCompanionFile(dir.File("roads.shp"), ".DBF"), dir.File("roads.DBF"));
    // Without an exact match the first name in order wins, so the choice does not depend on
    // the order in which the directory lists its files.
    EXPECT_EQ(FindFileIgnoringCase(dir.File("ROADS.dbf")), dir.File("roads.DBF"));
}
