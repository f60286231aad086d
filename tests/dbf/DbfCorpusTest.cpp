/*
 * Runs the reader and the JSON report over every .dbf file found under CORPUS_DIR, and skips when
 * there is none. Each table is copied with its companion files into a temporary folder first, so
 * the header corrections made on opening never touch the corpus. A table must either read every
 * field of every row under three working code pages, reach each record by number and yield a JSON
 * object from DbfToJson, or be refused with an exception. After a refusal the report must refuse
 * it too, with an EError whose message names the file.
 */
#include "dbf/Dbf.h"
#include "dbf/DbfErrors.h"
#include "dbf/DbfReport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

using namespace orbis;
using namespace orbis::test;

namespace fs = std::filesystem;

namespace
{

std::string Lower(std::string aText)
{
    // The argument goes through unsigned char because passing a negative char to std::tolower is
    // undefined.
    std::transform(aText.begin(), aText.end(), aText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return aText;
}

std::vector<fs::path> CorpusTables()
{
    std::vector<fs::path> tables;
    std::error_code error;
    // The error_code overloads report a missing or unreadable folder without throwing, giving an
    // empty list and so a skipped test.
    if (!fs::is_directory(CORPUS_DIR, error))
        return tables;
    // Extensions are compared lowercased, so ".DBF" and ".Dbf" tables are found as well.
    for (const auto& entry : fs::recursive_directory_iterator(CORPUS_DIR, error))
        if (entry.is_regular_file() && Lower(entry.path().extension().string()) == ".dbf")
            tables.push_back(entry.path());
    // Sorting gives the same visiting order on every run, whatever order the directory iterator
    // uses.
    std::sort(tables.begin(), tables.end());
    return tables;
}

/// Copies every file of the table's set (same folder, same base name without regard to case).
fs::path CopySet(const fs::path& aTable, const TTempDir& aDir)
{
    // Companions are all regular files in the same folder whose stem matches when lowercased; for
    // t.dbf this takes T.DBT or t.MDX along.
    const std::string stem = Lower(aTable.stem().string());
    for (const auto& entry : fs::directory_iterator(aTable.parent_path()))
        if (entry.is_regular_file() && Lower(entry.path().stem().string()) == stem)
        {
            const fs::path target = aDir.Path() / entry.path().filename();
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
            // Owner read and write are added so every copy is writable and opens the same way,
            // even when the corpus file is read-only.
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
        }
    // The path of the copied table itself, keeping its own spelling of the name.
    return aDir.Path() / aTable.filename();
}

} // namespace

// Every real-world table either opens and reads to its end, or is refused with a message.
TEST(DbfCorpusTest, EveryTableOpensAndReadsOrIsRefusedWithAMessage)
{
    const auto tables = CorpusTables();
    if (tables.empty())
        GTEST_SKIP() << "no corpus at " << CORPUS_DIR;
    int opened = 0;
    int refused = 0;
    for (const fs::path& table : tables)
    {
        SCOPED_TRACE(table.string());
        TTempDir dir;
        const fs::path copy = CopySet(table, dir);
        try
        {
            TDbf dbf;
            OpenTable(dbf, copy.string());
            // 65001 is UTF-8; each pass walks the whole table again under the new working code
            // page.
            for (std::uint32_t codePage : {1251u, 866u, 65001u})
            {
                dbf.SetUseCodePage(codePage);
                for (dbf.First(); !dbf.Eof(); dbf.Next())
                    for (int i = 0; i < dbf.FieldCount(); ++i)
                    {
                        (void)dbf.ReadValue(i);
                        (void)dbf.GetAsString(i);
                    }
            }
            // Record numbers are 1-based and RecordCount is the last valid one, so every physical
            // row, deleted or not, must be reachable.
            for (std::int64_t n = 1; n <= dbf.RecordCount(); ++n)
                ASSERT_TRUE(dbf.GoToRecord(n));
            const std::string json = DbfToJson(copy.string(), std::nullopt);
            EXPECT_EQ(json.front(), '{');
            ++opened;
        }
        catch (const EDbfAbort&)
        {
            // EDbfAbort carries no message to print; the report must still refuse the table with
            // an EError.
            ++refused; // silent by design: header or record size 0
            EXPECT_THROW(DbfToJson(copy.string(), std::nullopt), EError);
        }
        catch (const EError& error)
        {
            ++refused;
            // Only EDbfError has a Detail; other errors print an empty one.
            const auto* dbfError = dynamic_cast<const EDbfError*>(&error);
            std::cout << "refused " << fs::relative(table, CORPUS_DIR).string() << ": " << error.what() << " "
                      << (dbfError ? dbfError->Detail() : std::string()) << "\n";
            EXPECT_NE(std::string(error.what()), "");
            try
            {
                DbfToJson(copy.string(), std::nullopt);
                ADD_FAILURE() << "the report opened a table the reader refuses";
            }
            catch (const EError& reportError)
            {
                // The report's message must name the table's file so a refusal can be traced.
                EXPECT_NE(std::string(reportError.what()).find(copy.filename().string()), std::string::npos)
                    << reportError.what();
            }
        }
    }
    std::cout << "corpus: " << opened << " tables read, " << refused << " refused\n";
    // At least one table must read, so a corpus where everything is refused fails.
    EXPECT_GT(opened, 0);
}
