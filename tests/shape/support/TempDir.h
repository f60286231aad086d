/*
 * Gives tests a private scratch folder and helpers that write or read a whole file at once.
 * TTempDir makes a new, uniquely named directory under the system temporary path when constructed
 * and deletes it with all its contents when destroyed. Files written through File() paths
 * therefore disappear when the object goes out of scope.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace orbis
{

/// A fresh folder under the system's temporary directory, removed with everything in it when the
/// object goes away.
class TTempDir
{
public:
    TTempDir()
    {
        std::random_device random;
        // create_directory returns true only when it made a new directory, so a name that is
        // already taken returns false and another random suffix is tried.
        for (;;)
        {
            FPath = std::filesystem::temp_directory_path() / ("orbis-shape-" + std::to_string(random()));
            if (std::filesystem::create_directory(FPath))
                break;
        }
    }
    ~TTempDir()
    {
        // The error_code overload of remove_all keeps the destructor from throwing, for example
        // when a file in the folder cannot be removed.
        std::error_code error;
        std::filesystem::remove_all(FPath, error);
    }
    // Copying is disabled so that two objects never remove the same folder.
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    /// The full path of a file in the folder.
    std::string File(const std::string& aName) const { return (FPath / aName).string(); }

private:
    std::filesystem::path FPath;
};

inline void WriteFileBytes(const std::string& aFileName, const std::vector<std::uint8_t>& aBytes)
{
    // trunc replaces any earlier content, and binary mode writes the bytes with no newline
    // translation.
    std::ofstream file(aFileName, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
}

inline void WriteFileText(const std::string& aFileName, const std::string& aText)
{
    std::ofstream file(aFileName, std::ios::binary | std::ios::trunc);
    file << aText;
}

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& aFileName)
{
    std::ifstream file(aFileName, std::ios::binary);
    // Reads every byte up to end of file. A file that cannot be opened yields an empty vector,
    // because the iterator starts at end.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace orbis
