/*
 * Gathers the files of one shapefile import for the journal and has TBackgroundDigests hash them.
 * The constructor lists the .shp and those of its .shx, .dbf and .cpg companions that are regular
 * files, then starts digesting them by absolute path. It waits at once when they total under 16
 * MiB. Listed gives digests if they are ready and plain sizes otherwise; Digested blocks until all
 * are known.
 */
#include "host/cli/JournalFiles.h"

#include "shape/CompanionFiles.h"

#include <filesystem>

namespace orbis
{

namespace
{

/// Below this many bytes together the files are digested before the import starts: it takes a few
/// milliseconds.
constexpr std::uintmax_t DigestAtOnceBelow = 16 * 1024 * 1024;

std::vector<TJournalFile> FilesOf(const std::string& aShapeFile)
{
    std::vector<TJournalFile> files;
    for (const char* role : {"shp", "shx", "dbf", "cpg"})
    {
        // The .shp is taken as given; the others are looked up through FindCompanionFile, and
        // those that are not regular files are skipped.
        const std::string name =
            std::string(role) == "shp" ? aShapeFile : FindCompanionFile(aShapeFile, std::string(".") + role);
        std::error_code error;
        if (!std::filesystem::is_regular_file(name, error))
            continue;
        const std::uintmax_t size = std::filesystem::file_size(name, error);
        files.push_back({role, std::filesystem::absolute(name, error).string(),
                         error ? 0 : static_cast<std::int64_t>(size), ""});
    }
    return files;
}

std::vector<std::string> NamesOf(const std::vector<TJournalFile>& aFiles)
{
    std::vector<std::string> names;
    for (const TJournalFile& file : aFiles)
        names.push_back(file.Path);
    return names;
}

} // namespace

// FFiles is declared before FDigests, so it is built first and NamesOf can read it; reordering the
// members would break this.
TJournalFiles::TJournalFiles(const std::string& aShapeFile)
    : FFiles(FilesOf(aShapeFile)), FDigests(NamesOf(FFiles))
{
    std::uintmax_t total = 0;
    for (const TJournalFile& file : FFiles)
        total += static_cast<std::uintmax_t>(file.Size);
    if (total < DigestAtOnceBelow)
        FDigests.Wait();
}

std::vector<TJournalFile> TJournalFiles::Listed()
{
    return FDigests.Ready() ? Digested() : FFiles;
}

std::vector<TJournalFile> TJournalFiles::Digested()
{
    const std::vector<std::optional<TFileDigest>>& digests = FDigests.Wait();
    std::vector<TJournalFile> files;
    // digests[i] belongs to FFiles[i] because the names were passed in that order; a file without
    // a digest is dropped, and its size comes from the digest.
    for (std::size_t i = 0; i < FFiles.size(); ++i)
        if (digests[i])
            files.push_back({FFiles[i].Role, FFiles[i].Path, digests[i]->Size, digests[i]->Sha256});
    return files;
}

} // namespace orbis
