#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbis
{

/// The header line above each file's log in a batch import; filled with the file's path.
inline constexpr const char* SBatchFileHeader = "=== %s ===";

/// How the import of one file ended.
struct TFileOutcome
{
    std::string File;
    int Status = 0; ///< ExitCode
    std::int64_t Records = 0;
    std::int64_t Imported = 0;
    std::int64_t Failed = 0;
    double Seconds = 0;
    std::int64_t JournalNumber = 0; ///< 0: none
};

/// The one line stderr gets when some records of a file did not become objects.
std::string IncompleteSummary(const TFileOutcome& anOutcome);

/// The table ending a batch import: file, records, imported, failed, seconds, one row per file.
std::string BatchSummaryTable(const std::vector<TFileOutcome>& anOutcomes);

/// The exit status of the whole batch: stopped (130) when aStopped or any file was stopped, else
/// the worst of the files' statuses, a failure (1) counting worse than an incomplete import (3).
int WorstStatus(const std::vector<TFileOutcome>& anOutcomes, bool aStopped);

} // namespace orbis
