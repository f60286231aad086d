/*
 * Builds the texts that end a batch import: the line for a file with unimported records, the
 * aligned summary table and the status of the whole batch. Table columns are measured in
 * characters through Width, and the batch status comes from ranking file statuses with Severity.
 */
#include "host/cli/BatchSummary.h"

#include "host/cli/Cli.h"

#include <algorithm>
#include <cstdio>

namespace orbis
{

namespace
{

/// Columns are padded by characters, not bytes: the file names and captions are UTF-8.
std::size_t Width(const std::string& aText)
{
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx): "файл" is 8 bytes and
    // width 4.
    std::size_t width = 0;
    for (const char c : aText)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++width;
    return width;
}

std::string PadRight(const std::string& aText, std::size_t aWidth)
{
    // Text already as wide as aWidth or wider is returned unchanged, never cut.
    return aText + std::string(aWidth > Width(aText) ? aWidth - Width(aText) : 0, ' ');
}

std::string PadLeft(const std::string& aText, std::size_t aWidth)
{
    return std::string(aWidth > Width(aText) ? aWidth - Width(aText) : 0, ' ') + aText;
}

int Severity(int aStatus)
{
    // Ranks statuses for WorstStatus: Interrupted over Failure over Incomplete over Success; any
    // other status ranks as Failure.
    switch (aStatus)
    {
    case ExitCode::Success:
        return 0;
    case ExitCode::Incomplete:
        return 1;
    case ExitCode::Failure:
        return 2;
    case ExitCode::Interrupted:
        return 3;
    default:
        return 2;
    }
}

} // namespace

std::string IncompleteSummary(const TFileOutcome& anOutcome)
{
    // The skipped count is what remains: 10 records with 7 imported and 2 failed give "пропущено
    // 1".
    return anOutcome.File + ": импортировано записей " + std::to_string(anOutcome.Imported) + " из " +
           std::to_string(anOutcome.Records) + ", с ошибками " + std::to_string(anOutcome.Failed) +
           ", пропущено " + std::to_string(anOutcome.Records - anOutcome.Imported - anOutcome.Failed);
}

std::string BatchSummaryTable(const std::vector<TFileOutcome>& anOutcomes)
{
    const std::vector<std::string> captions = {"файл", "записей", "импортировано", "ошибок", "секунд"};
    std::vector<std::vector<std::string>> rows;
    for (const TFileOutcome& outcome : anOutcomes)
    {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", outcome.Seconds);
        const bool failed = outcome.Status == ExitCode::Failure;
        // A failed file has no counts to show: records and imported become "-" and the failed
        // column holds the error word.
        rows.push_back({outcome.File, failed ? "-" : std::to_string(outcome.Records),
                        failed ? "-" : std::to_string(outcome.Imported),
                        failed ? "ошибка" : std::to_string(outcome.Failed), seconds});
    }
    std::vector<std::size_t> widths;
    for (const std::string& caption : captions)
        widths.push_back(Width(caption));
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], Width(row[i]));
    const auto line = [&](const std::vector<std::string>& aCells)
    {
        // The file column is left-aligned and the others right-aligned, with two spaces between
        // columns.
        std::string text = PadRight(aCells[0], widths[0]);
        for (std::size_t i = 1; i < aCells.size(); ++i)
            text += "  " + PadLeft(aCells[i], widths[i]);
        return text + "\n";
    };
    std::string text = line(captions);
    for (const auto& row : rows)
        text += line(row);
    return text;
}

int WorstStatus(const std::vector<TFileOutcome>& anOutcomes, bool aStopped)
{
    if (aStopped)
        return ExitCode::Interrupted;
    int worst = ExitCode::Success;
    for (const TFileOutcome& outcome : anOutcomes)
        if (Severity(outcome.Status) > Severity(worst))
            worst = outcome.Status;
    return worst;
}

} // namespace orbis
