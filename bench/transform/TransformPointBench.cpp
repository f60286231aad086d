// Maps 10,000,000 points through a coordinate space composed of a chain with all four kinds of
// item, as the import maps every vertex, and prints the rate in points per second.
// Usage: transform_bench [POINT_COUNT [REPEATS]]; the best of the repeats is reported.

#include "transform/TransformData.h"
#include "transform/TransformItems.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    using namespace orbis;
    const long long pointCount = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (pointCount <= 0)
    {
        std::fprintf(stderr, "usage: transform_bench [POINT_COUNT [REPEATS]]\n");
        return 2;
    }

    TTransformData chain;
    chain.LoadFromStreamText("<T(-500000 -6000000)S(0.5 0.5)R(0.3)Shear(0.01 -0.02)T(100 200)>");
    const TCoordSpace space = chain.GetCoordSpace();

    // Coordinates of a projected map sheet, spread so that no two neighbours are equal.
    std::vector<TDPoint> points(static_cast<std::size_t>(pointCount));
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = TDPoint{500000.0 + static_cast<double>(i % 100003) * 0.731,
                            6000000.0 + static_cast<double>(i % 99991) * 1.377};
    std::vector<TDPoint> mapped(points.size());

    double best = 0;
    double checksum = 0;
    for (int run = 0; run < repeats; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < points.size(); ++i)
            mapped[i] = TransformPoint(space, points[i]);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::max(best, static_cast<double>(pointCount) / elapsed.count());
        checksum += mapped.front().X + mapped.back().Y; // keeps the work observable
    }
    std::printf("transform_bench: %lld points through %s, best of %d runs: %.0f points/s (checksum %g)\n",
                pointCount, chain.SaveToStreamText().c_str(), repeats, best, checksum);
    return 0;
}
