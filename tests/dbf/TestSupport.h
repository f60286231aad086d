/*
 * Helpers shared by the dbf tests. TTempDir gives each test its own folder and deletes it
 * afterwards. WriteTable builds a table file in that folder through TDbfWriter from raw field
 * texts, and OpenTable opens it through TDbf by folder and table name. ReadAll and WriteAll copy
 * whole files as raw bytes, which tests use to plant broken files and to compare contents before
 * and after.
 */
#pragma once

#include "dbf/Dbf.h"
#include "dbf/DbfWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace orbis::test
{

/// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TTempDir
{
public:
    TTempDir()
    {
        std::random_device device;
        // Two random numbers in the name make a clash between concurrent test runs unlikely.
        FPath = std::filesystem::temp_directory_path() /
                ("orbis-dbf-" + std::to_string(device()) + "-" + std::to_string(device()));
        std::filesystem::create_directories(FPath);
    }
    ~TTempDir()
    {
        std::error_code error;
        // Owner rights are restored on the folder first, so remove_all can delete its entries even
        // if a test took access away. Both calls report through error instead of throwing, since
        // this runs in a destructor.
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(FPath, error);
    }
    // Copying is disabled so a second object cannot remove the same folder.
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::string File(const std::string& aName) const { return (FPath / aName).string(); }

private:
    std::filesystem::path FPath;
};

inline std::string ReadAll(const std::string& aFileName)
{
    std::ifstream in(aFileName, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::string& aFileName, const std::string& aBytes)
{
    std::ofstream out(aFileName, std::ios::binary | std::ios::trunc);
    out.write(aBytes.data(), static_cast<std::streamsize>(aBytes.size()));
}

/// Writes a table with the given fields and rows (raw field texts).
inline std::string WriteTable(const TTempDir& aDir, const std::string& aName,
                              const std::vector<TDbfWriterField>& aFields,
                              const std::vector<std::vector<std::string>>& aRows,
                              TDbfWriterOptions anOptions = {}, const std::vector<bool>& aDeleted = {})
{
    const std::string fileName = aDir.File(aName);
    TDbfWriter writer(fileName, aFields, anOptions);
    for (std::size_t i = 0; i < aRows.size(); ++i)
        writer.AddRow(aRows[i], i < aDeleted.size() && aDeleted[i]);
    writer.Close();
    return fileName;
}

/// Opens a table file through the directory and table name, as the import does.
inline void OpenTable(TDbf& aTable, const std::string& aFileName)
{
    const std::filesystem::path path(aFileName);
    // The folder and the file name, extension included, are set separately before Open.
    aTable.SetFilePath(path.parent_path().string());
    aTable.SetTableName(path.filename().string());
    aTable.Open();
}

} // namespace orbis::test
