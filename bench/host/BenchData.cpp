// Writes the import benchmark's shapefiles with the project's own writer, each record with the
// same 8 attributes (Cyrillic text in Windows-1251, integers, floats, a date, a logical):
//   points.shp     N points
//   polygons.shp   N polygons of 20 to 60 vertices, every fourth with a hole
//   polylines.shp  N polylines of two parts
//
// usage: orbis_bench_data FOLDER KIND COUNT     (KIND: points, polygons or polylines)

#include "platform/CodePages.h"
#include "shape/ShapefileWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>

using namespace orbis;

namespace
{

// The attribute fields shared by every kind. Row must return its values in exactly this order and
// count.
const std::vector<TDbfWriterField> Fields = {
    {"NAME", 'C', 40, 0}, {"KIND", 'C', 16, 0},  {"CODE", 'N', 10, 0}, {"POP", 'N', 12, 0},
    {"AREA", 'N', 16, 4}, {"RATIO", 'F', 12, 6}, {"BUILT", 'D', 8, 0}, {"ACTIVE", 'L', 1, 0}};

const char* const Names[] = {"Москва", "Санкт-Петербург", "Новосибирск", "Екатеринбург",
                             "Казань", "Нижний Новгород", "Челябинск",   "Самара",
                             "Омск",   "Ростов-на-Дону"};
const char* const Kinds[] = {"город", "посёлок", "деревня", "село", "хутор"};

// All randomness flows through one generator seeded by the caller. The same seed and the same
// sequence of calls (coordinates, ring sizes, then Row) therefore reproduce the same files.
class TGenerator
{
public:
    // The Cyrillic texts are encoded to code page 1251 once here, and Row only indexes them.
    explicit TGenerator(std::uint32_t aSeed) : FRandom(aSeed)
    {
        for (const char* name : Names)
            FNames.push_back(Utf8ToCodePage(name, 1251));
        for (const char* kind : Kinds)
            FKinds.push_back(Utf8ToCodePage(kind, 1251));
    }

    // NAME takes Names[aRecord % 10] followed by the record number, and KIND takes Kinds[aRecord %
    // 5]. BUILT is derived from the record: for record 125 it is 1900 + 5, month 1 + 5 and day 1 +
    // 13, which is "19050614". ACTIVE is "F" for every record divisible by 3.
    std::vector<std::string> Row(int aRecord)
    {
        char area[32], ratio[32], built[16];
        std::snprintf(area, sizeof area, "%.4f", Uniform(0, 100000));
        std::snprintf(ratio, sizeof ratio, "%.6f", Uniform(-1, 1));
        std::snprintf(built, sizeof built, "%04d%02d%02d", 1900 + aRecord % 120, 1 + aRecord % 12,
                      1 + aRecord % 28);
        return {FNames[static_cast<std::size_t>(aRecord) % FNames.size()] + " " + std::to_string(aRecord),
                FKinds[static_cast<std::size_t>(aRecord) % FKinds.size()],
                std::to_string(aRecord),
                std::to_string(static_cast<long long>(Uniform(0, 1e9))),
                area,
                ratio,
                built,
                aRecord % 3 == 0 ? "F" : "T"};
    }

    // The result lies in [aMin, aMax). Each call draws from the shared generator.
    double Uniform(double aMin, double aMax)
    {
        return std::uniform_real_distribution<double>(aMin, aMax)(FRandom);
    }
    // Both ends are inclusive, so Between(20, 60) can return 20 or 60.
    int Between(int aMin, int aMax) { return std::uniform_int_distribution<int>(aMin, aMax)(FRandom); }

    /// A closed ring of aCount distinct vertices around a centre (the first repeated at the end).
    TShpPart Ring(double aX, double aY, double aRadius, int aCount, bool aClockwise)
    {
        TShpPart ring;
        for (int i = 0; i < aCount; ++i)
        {
            // The angles step evenly by 2π / aCount and are negated for a clockwise ring. With
            // aCount 4 they are 0, π/2, π and 3π/2, or their negatives.
            const double angle = (aClockwise ? -1 : 1) * 2 * M_PI * i / aCount;
            // Each vertex gets its own random radius between 0.8 and 1.0 times aRadius.
            const double radius = aRadius * Uniform(0.8, 1.0);
            ring.push_back({aX + radius * std::cos(angle), aY + radius * std::sin(angle)});
        }
        // Repeating the first vertex closes the ring, so it holds aCount + 1 points.
        ring.push_back(ring.front());
        return ring;
    }

private:
    std::mt19937 FRandom;
    std::vector<std::string> FNames;
    std::vector<std::string> FKinds;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: orbis_bench_data FOLDER points|polygons|polylines COUNT\n";
        return 2;
    }
    try
    {
        const std::string folder = argv[1], kind = argv[2];
        // stoi throws on text that is not a number. The catch below reports that and exits with 1.
        const int count = std::stoi(argv[3]);
        std::filesystem::create_directories(folder);
        // The fixed seed makes repeated runs with the same kind and count write identical files.
        TGenerator generator(12345);
        const std::string file = folder + "/" + kind + ".shp";
        if (kind == "points")
        {
            TShapefileWriter writer(file, shtPoint, Fields);
            for (int i = 1; i <= count; ++i)
            {
                // Points fall at random in a box 500000 wide and 500000 high.
                writer.AddPoint(generator.Uniform(300000, 800000), generator.Uniform(6000000, 6500000));
                writer.AddRow(generator.Row(i));
            }
            writer.Close();
        }
        else if (kind == "polygons")
        {
            TShapefileWriter writer(file, shtPolygon, Fields);
            for (int i = 1; i <= count; ++i)
            {
                const double x = generator.Uniform(300000, 800000), y = generator.Uniform(6000000, 6500000);
                // The outer ring is clockwise with radius 500 scaled by 0.8 to 1.0, so at least
                // 400. Records 4, 8, 12 and so on get a counter-clockwise hole around the same
                // centre with a radius of at most 100, so the hole always lies inside the outer
                // ring.
                std::vector<TShpPart> rings{generator.Ring(x, y, 500, generator.Between(20, 60), true)};
                if (i % 4 == 0)
                    rings.push_back(generator.Ring(x, y, 100, generator.Between(8, 16), false));
                writer.AddPolygon(rings);
                writer.AddRow(generator.Row(i));
            }
            writer.Close();
        }
        else if (kind == "polylines")
        {
            TShapefileWriter writer(file, shtPolyLine, Fields);
            for (int i = 1; i <= count; ++i)
            {
                // Both parts come from one random walk of steps up to 50 on each axis. The second
                // part continues from where the first ended.
                std::vector<TShpPart> parts(2);
                double x = generator.Uniform(300000, 800000), y = generator.Uniform(6000000, 6500000);
                for (TShpPart& part : parts)
                {
                    const int vertices = generator.Between(5, 15);
                    for (int v = 0; v < vertices; ++v)
                    {
                        x += generator.Uniform(-50, 50);
                        y += generator.Uniform(-50, 50);
                        part.push_back({x, y});
                    }
                }
                writer.AddPolyLine(parts);
                writer.AddRow(generator.Row(i));
            }
            writer.Close();
        }
        else
        {
            std::cerr << "unknown kind " << kind << "\n";
            return 2;
        }
        // Reached only for the three known kinds. It records code page 1251 for the written file,
        // the encoding Row gives the text attributes.
        WriteCodePageFile(file, "1251");
        // The printed path is the only output on success.
        std::cout << file << "\n";
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
