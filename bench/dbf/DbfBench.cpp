// Reads a large dBASE table the way the import does (every row, every field, Cyrillic text
// converted) and reports rows/s and MB/s.
//
//   dbf_bench [--rows N]            generate a table in a temporary folder, read it, remove it
//   dbf_bench --generate FILE [--rows N]
//   dbf_bench --read FILE [--codepage N]

#include "dbf/Dbf.h"
#include "dbf/DbfWriter.h"
#include "platform/CodePages.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

using namespace orbis;

namespace
{

// Writes aRows rows of the eight fields declared below, each value derived only from the row
// index, so the same row count always gives the same table.
void Generate(const std::string& aFileName, long aRows)
{
    TDbfWriterOptions options;
    options.LangId = 0xC9; // 1251
    TDbfWriter writer(aFileName,
                      {{"NAME", 'C', 30},
                       {"CITY", 'C', 20},
                       {"CODE", 'N', 10},
                       {"POP", 'N', 12},
                       {"AREA", 'N', 16, 5},
                       {"BUILT", 'D', 8},
                       {"FLAG", 'L', 1},
                       {"NOTE", 'C', 40}},
                      options);
    // The UTF-8 texts are converted to code page 1251 once, before the row loop, so each row only
    // copies the already encoded strings.
    const char* const names[] = {"Тверская улица", "Невский проспект", "Красная площадь", "Арбат",
                                 "Ленинградское шоссе"};
    const char* const cities[] = {"Москва", "Санкт-Петербург", "Новосибирск", "Екатеринбург", "Казань"};
    std::string encodedNames[5];
    std::string encodedCities[5];
    for (int i = 0; i < 5; ++i)
    {
        encodedNames[i] = Utf8ToCodePage(names[i], 1251);
        encodedCities[i] = Utf8ToCodePage(cities[i], 1251);
    }
    const std::string note = Utf8ToCodePage("Примечание к объекту номер", 1251);
    char area[32];
    char date[16];
    // An aRows of zero or less skips the loop and leaves a table with a header and no rows.
    for (long row = 0; row < aRows; ++row)
    {
        // AREA matches the field's 5 decimals. For row 3 it is 3 * 1.25 + 0.03125 = 3.78125. The
        // row % 100000 caps it at 124998.78125, whose 12 characters fit the width of 16.
        std::snprintf(area, sizeof area, "%.5f", static_cast<double>(row % 100000) * 1.25 + 0.03125);
        // BUILT is YYYYMMDD with the day capped at 28, so every month gets a valid date. Row 13
        // gives 1950 + 13 = 1963, month 1 + 1 = 2 and day 1 + 13 = 14, which is "19630214".
        std::snprintf(date, sizeof date, "%04ld%02ld%02ld", 1950 + row % 70, 1 + row % 12, 1 + row % 28);
        // NAME changes every row and CITY every fifth row, so the 25 name and city pairs repeat
        // every 25 rows. POP is row * 1000 + 7, which is 999999007 for the last of a million rows
        // and fits 12 digits. The second argument is true only for rows 999, 1999 and so on.
        writer.AddRow({encodedNames[row % 5], encodedCities[(row / 5) % 5], std::to_string(row),
                       std::to_string(row * 1000 + 7), area, date, row % 2 ? "T" : "F",
                       note + " " + std::to_string(row)},
                      row % 1000 == 999);
    }
    // Closed explicitly before returning, so the table is finished before main reads or times it.
    writer.Close();
}

/// Reads every value of every row; returns a checksum so that nothing is optimised away.
double Read(const std::string& aFileName, std::uint32_t aCodePage, long& aRows)
{
    TDbf table;
    table.SetTableName(aFileName);
    table.SetReadOnly(true);
    table.Open();
    // A code page of 0, the command line's default, leaves the table's own setting untouched. Any
    // other value is applied once the table is open.
    if (aCodePage != 0)
        table.SetUseCodePage(aCodePage);
    double checksum = 0;
    // Reset on every call because Report passes the same counter to three runs.
    aRows = 0;
    for (table.First(); !table.Eof(); table.Next())
    {
        ++aRows;
        for (int i = 0; i < table.FieldCount(); ++i)
        {
            const TDbfValue value = table.ReadValue(i);
            // The text length, Number and Integer of every field all feed the sum, so every kind
            // of value read counts toward the checksum.
            checksum +=
                static_cast<double>(value.Text.size()) + value.Number + static_cast<double>(value.Integer);
        }
    }
    return checksum;
}

// Times three full reads of the file and reports the fastest. The rows and checksum come from the
// last run, and MB means 10^6 bytes of the file size.
void Report(const std::string& aFileName, std::uint32_t aCodePage)
{
    const auto bytes = static_cast<double>(std::filesystem::file_size(aFileName));
    // Starts above any real duration, so the first run's time always replaces it.
    double best = 1e300;
    long rows = 0;
    double checksum = 0;
    for (int run = 0; run < 3; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        checksum = Read(aFileName, aCodePage, rows);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    std::printf("dbf read: %ld rows, %.1f MB in %.3f s: %.0f rows/s, %.1f MB/s (checksum %.0f)\n", rows,
                bytes / 1e6, best, static_cast<double>(rows) / best, bytes / 1e6 / best, checksum);
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        long rows = 1000000;
        std::string generate;
        std::string read;
        std::uint32_t codePage = 0;
        // Each flag consumes the argument after it. An unknown flag, or a known one given last
        // without a value, prints the usage and exits with 2.
        for (int i = 1; i < argc; ++i)
        {
            const std::string arg = argv[i];
            const bool hasValue = i + 1 < argc;
            if (arg == "--rows" && hasValue)
                rows = std::atol(argv[++i]);
            else if (arg == "--generate" && hasValue)
                generate = argv[++i];
            else if (arg == "--read" && hasValue)
                read = argv[++i];
            else if (arg == "--codepage" && hasValue)
                codePage = static_cast<std::uint32_t>(std::atol(argv[++i]));
            else
            {
                std::cerr << "usage: dbf_bench [--rows N] [--generate FILE | --read FILE [--codepage N]]\n";
                return 2;
            }
        }
        // --generate wins over --read when both are given. With neither, the table is generated in
        // a fresh temporary folder, timed and then removed.
        if (!generate.empty())
        {
            Generate(generate, rows);
            return 0;
        }
        if (!read.empty())
        {
            long count = 0;
            const double checksum = Read(read, codePage, count);
            std::printf("%ld rows (checksum %.0f)\n", count, checksum);
            return 0;
        }
        const auto folder =
            std::filesystem::temp_directory_path() / ("dbf-bench-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder);
        const std::string file = (folder / "bench.dbf").string();
        Generate(file, rows);
        Report(file, codePage);
        std::filesystem::remove_all(folder);
        return 0;
    }
    catch (const std::exception& error)
    {
        // Any standard exception from the table, the writer or the file system ends the run with
        // exit code 1.
        std::cerr << error.what() << "\n";
        return 1;
    }
}
