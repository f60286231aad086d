#pragma once

#include "host/storage/FileDigest.h"
#include "host/storage/ImportJournal.h"

#include <string>
#include <vector>

namespace orbis
{

/// The files of one import as the journal records them: the trio and the .cpg as they are before
/// the import reads them, with sizes and SHA-256. A large set is digested on a thread of its own
/// while the import runs, instead of being read whole once more before it starts; a small one is
/// digested at once, so that its journal entry is complete from the start.
class TJournalFiles
{
public:
    explicit TJournalFiles(const std::string& aShapeFile);

    /// Whether the digests are known, without waiting.
    bool Ready() const { return FDigests.Ready(); }
    /// The files that could be opened, with the digests known so far (empty ones while they are
    /// being read).
    std::vector<TJournalFile> Listed();
    /// The files with their digests, waiting for them; files that could not be read are left out.
    std::vector<TJournalFile> Digested();

private:
    std::vector<TJournalFile> FFiles;
    TBackgroundDigests FDigests;
};

} // namespace orbis
