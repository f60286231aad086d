// Every shapefile of the shared corpus of real-world files: `orbis info` shows its summary or
// refuses it with a clear message, and a file that opens imports to its end.

#include "import/ImportSummary.h"

#include "ImportFixture.h"
#include "shape/CodePageFile.h"
#include "shape/CompanionFiles.h"
#include "base/MessageFormat.h"
#include "shape/TextCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace orbis;

namespace
{

namespace fs = std::filesystem;

// Collects every regular file under CORPUS_DIR whose extension is .shp in any case. Returns an
// empty list when the root is not a directory; the error_code forms keep a missing root from
// throwing.
std::vector<fs::path> CorpusShapefiles()
{
    std::vector<fs::path> result;
    const fs::path root(CORPUS_DIR);
    std::error_code error;
    if (!fs::is_directory(root, error))
        return result;
    for (const auto& entry : fs::recursive_directory_iterator(root, error))
        if (entry.is_regular_file() && SameTextIgnoringCase(entry.path().extension().string(), ".shp"))
            result.push_back(entry.path());
    // Directory iteration order is unspecified, so sorting keeps the order of failures repeatable
    // from run to run.
    std::sort(result.begin(), result.end());
    return result;
}

/// Copies every file of the set (same base name, any case) into aDir, since opening a table
/// may correct its header in place; returns the copy of the .shp.
std::string CopySet(const fs::path& aShp, const TTempDir& aDir)
{
    const std::string base = aShp.stem().string();
    for (const auto& entry : fs::directory_iterator(aShp.parent_path()))
        if (entry.is_regular_file() && SameTextIgnoringCase(entry.path().stem().string(), base))
            fs::copy_file(entry.path(), aDir.Path() / entry.path().filename());
    // The returned path keeps the .shp's own spelling, so the copy is opened under the same name
    // as the original.
    return (aDir.Path() / aShp.filename()).string();
}

} // namespace

TEST(CorpusTest, EveryShapefileIsSummarisedOrRefusedClearly)
{
    const std::vector<fs::path> files = CorpusShapefiles();
    // With no corpus present the test is skipped rather than failed.
    if (files.empty())
        GTEST_SKIP() << "the corpus is not at " << CORPUS_DIR;
    int summarised = 0, refused = 0;
    for (const fs::path& path : files)
    {
        // The path relative to the corpus root labels every failure below.
        const std::string name = fs::relative(path, CORPUS_DIR).string();
        TTempDir dir;
        const std::string shp = CopySet(path, dir);
        try
        {
            // A summary must contain the table's field-count line. A refusal must carry a
            // non-empty message other than the silent abort, and refused files go no further than
            // this.
            const std::string text = ShapeInfoText(shp);
            EXPECT_NE(text.find("Количество полей в таблице: "), std::string::npos) << name;
            ++summarised;
        }
        catch (const EError& error)
        {
            const std::string message = error.what();
            EXPECT_FALSE(message.empty()) << name;
            EXPECT_EQ(message.find("Operation aborted"), std::string::npos) << name;
            ++refused;
            continue;
        }

        TImportRun run;
        std::unique_ptr<TShapeFile> file;
        try
        {
            // The import uses the encoding named by the .cpg and falls back to Windows 1251 when
            // there is none or it is not recognised.
            file = run.Import(shp, ApplyCodePageFile(shp, TEncoding::enWindows1251));
        }
        catch (const std::exception& error)
        {
            ADD_FAILURE() << name << ": the import raised " << error.what();
            continue;
        }
        // Every processed record must have reached the host as an added object, and the host keeps
        // exactly the imported ones, at most the processed count.
        EXPECT_EQ(file->ProcessedCount(), static_cast<int>(run.Host.AddedObjectCount())) << name;
        EXPECT_LE(file->ImportedCount(), file->ProcessedCount()) << name;
        EXPECT_EQ(static_cast<int>(run.Host.Objects().size()), file->ImportedCount()) << name;
    }
    // The two counts go into the test report as properties.
    RecordProperty("summarised", summarised);
    RecordProperty("refused", refused);
    // At least one file must be summarised, so a corpus in which everything is refused does not
    // pass.
    EXPECT_GT(summarised, 0);
}

// A few sets whose facts the corpus manifest measured.
TEST(CorpusTest, ReadsKnownSetsAsMeasured)
{
    struct TCase
    {
        const char* Set;
        int FeatureCount;
        int Imported;
    };
    // The feature count and the imported count are checked separately and can differ either way,
    // e.g. 9 features with 5 imported, or 0 features with 36 imported.
    const TCase cases[] = {
        {"shp/mapserver/world_testpoly.shp", 4, 4},
        {"shp/mbostock/null.shp", 9, 5},
        {"broken/pyshp/corrupt_too_long.shp", 10, 10},
        {"shp/mbostock/empty.shp", 0, 0},
        {"derived/shapelib_mexico/cities_shx_header_only.shp", 0, 36},
        {"derived/shapelib_mexico/cities_last_recno_40.shp", 40, 36},
        {"derived/shapelib_mexico/cities_dbf_deleted_rows_3_10.shp", 36, 34},
        {"derived/shapelib_mexico/cities_dbf_30_of_36_rows.shp", 36, 36},
        {"derived/shapelib_mexico/cities_shp_truncated.shp", 36, 35},
        {"derived/shapelib_mexico/CITIES_UPPER.SHP", 36, 36},
    };
    for (const TCase& c : cases)
    {
        const fs::path path = fs::path(CORPUS_DIR) / c.Set;
        // GTEST_SKIP leaves the whole test, so the first missing set also skips every later case.
        if (!fs::exists(path))
            GTEST_SKIP() << "the corpus is not at " << CORPUS_DIR;
        TTempDir dir;
        const std::string shp = CopySet(path, dir);
        try
        {
            TImportRun run;
            // Imported with the fixture's default encoding rather than the one a .cpg names.
            const auto file = run.Import(shp);
            EXPECT_EQ(file->FeatureCount(), c.FeatureCount) << c.Set;
            EXPECT_EQ(file->ImportedCount(), c.Imported) << c.Set;
        }
        catch (const EError& error)
        {
            ADD_FAILURE() << c.Set << ": " << error.what();
        }
    }
}
