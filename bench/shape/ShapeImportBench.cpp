// Writes POINT_COUNT points (default 1,000,000) with a two-field table, then imports them into
// the in-memory host in its light mode, and prints the write and import rates and the peak
// resident memory after writing, after opening and after the import. Memory must stay flat
// however many records the file has: the main file is read through a fixed buffer and rows are
// read one at a time.
// Usage: shape_bench [POINT_COUNT [FOLDER]]

#include "RecordingHost.h"
#include "shape/ShapeFile.h"
#include "shape/ShapefileWriter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace
{

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Seconds(std::chrono::steady_clock::time_point aStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - aStart).count();
}

} // namespace

int main(int argc, char** argv)
{
    using namespace orbis;
    const long long count = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const std::filesystem::path folder = argc > 2
                                             ? std::filesystem::path(argv[2])
                                             : std::filesystem::temp_directory_path() / "orbis-shape-bench";
    if (count <= 0)
    {
        std::fprintf(stderr, "usage: shape_bench [POINT_COUNT [FOLDER]]\n");
        return 2;
    }
    std::filesystem::create_directories(folder);
    const std::string shp = (folder / "points.shp").string();

    auto start = std::chrono::steady_clock::now();
    {
        TShapefileWriter writer(shp, shtPoint, {{"NAME", 'C', 20}, {"NUM", 'N', 9}});
        for (long long i = 0; i < count; ++i)
        {
            writer.AddPoint(500000.0 + static_cast<double>(i % 100003) * 0.731,
                            6000000.0 + static_cast<double>(i % 99991) * 1.377);
            writer.AddRow({"point " + std::to_string(i), std::to_string(i % 1000000)});
        }
    }
    const double writeSeconds = Seconds(start);
    const long afterWrite = PeakKilobytes();

    TRecordingHost host;
    host.SetLightweight(true);
    const std::string layer = host.AddLayer("Слой");
    const std::string style = host.AddStyle("Точки", layer);
    TShapeFile file(shp, TEncoding::enWindows1251);
    const long afterOpen = PeakKilobytes();
    file.Init(host.Db());
    long lines = 0;
    file.SetWriteMessage([&](const std::string&) { ++lines; });
    TCoordSpace space;
    InitCoordSpace(space);
    AddTranslation(space, -500000, -6000000);
    start = std::chrono::steady_clock::now();
    file.Import({}, style, space);
    const double importSeconds = Seconds(start);
    const long afterImport = PeakKilobytes();

    std::printf("shape_bench: %lld points (%.1f MB .shp)\n", count,
                static_cast<double>(file.Stream().Size()) / 1e6);
    std::printf("  write:  %.2f s, %.0f records/s\n", writeSeconds,
                static_cast<double>(count) / writeSeconds);
    std::printf("  import: %.2f s, %.0f records/s, %d imported, %ld log lines, %d commits\n", importSeconds,
                static_cast<double>(count) / importSeconds, file.ImportedCount(), lines, host.CommitCount());
    std::printf(
        "  peak resident memory: %ld kB after writing, %ld kB after opening, %ld kB after importing\n",
        afterWrite, afterOpen, afterImport);
    std::filesystem::remove_all(folder);
    return file.ImportedCount() == count ? 0 : 1;
}
