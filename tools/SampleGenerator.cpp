// Writes the sample shapefiles of the quick start into a folder: points, polylines, polygons and
// multipoints of a few Russian places, each with a Cyrillic attribute table in Windows-1251 and a
// .cpg naming that code page. One polygon carries a coordinate that is not a number, so the
// import logs it as a bad record and goes on.
//
// usage: orbis_sample FOLDER

#include "platform/CodePages.h"
#include "shape/ShapefileWriter.h"

#include <cmath>
#include <filesystem>
#include <iostream>

using namespace orbis;

namespace
{

// One row of attributes, listed in the same order as Fields. Row turns it into the texts of a
// table row, and Active becomes the one-letter logical "T" or "F".
struct TAttributes
{
    const char* Name;
    const char* Kind;
    long Population;
    double Area;
    const char* Built; ///< YYYYMMDD, empty for none
    bool Active;
};

// Each shapefile shares this table. The type letters follow dBase: C is character, N is numeric, D
// is an eight-character YYYYMMDD date and L is a one-character logical. Row must return its texts
// in this same order.
const std::vector<TDbfWriterField> Fields = {{"NAME", 'C', 40, 0}, {"KIND", 'C', 20, 0},
                                             {"POP", 'N', 10, 0},  {"AREA", 'N', 12, 3},
                                             {"BUILT", 'D', 8, 0}, {"ACTIVE", 'L', 1, 0}};

// Only NAME and KIND hold Cyrillic text, so only they are converted from UTF-8 to code page 1251,
// the page that the .cpg names. Numbers are written as plain decimal text, so population 13010112
// becomes "13010112", which fits in POP's ten characters.
std::vector<std::string> Row(const TAttributes& anAttributes)
{
    char area[32];
    // AREA is formatted with three decimals to match that field's definition, so 614.16 becomes
    // "614.160".
    std::snprintf(area, sizeof area, "%.3f", anAttributes.Area);
    return {Utf8ToCodePage(anAttributes.Name, 1251),
            Utf8ToCodePage(anAttributes.Kind, 1251),
            std::to_string(anAttributes.Population),
            area,
            anAttributes.Built,
            anAttributes.Active ? "T" : "F"};
}

// Ring closes a ring by repeating its first vertex at the end, so four corners give five vertices.
// The list must not be empty, because front() is called on it.
TShpPart Ring(std::initializer_list<TShpVertex> aVertices)
{
    TShpPart ring(aVertices);
    ring.push_back(ring.front());
    return ring;
}

void WritePoints(const std::string& aFolder)
{
    const std::string file = aFolder + "/sample_points.shp";
    // Each writer is built on the shared Fields, so all four files carry the same table layout.
    TShapefileWriter writer(file, shtPoint, Fields);
    const struct
    {
        double X, Y;
        TAttributes Attributes;
    } cities[] = {
        {37.6173, 55.7558, {"Москва", "столица", 13010112, 2561.5, "11470404", true}},
        {30.3141, 59.9386, {"Санкт-Петербург", "город", 5601911, 1439.0, "17030527", true}},
        {49.1221, 55.7887, {"Казань", "город", 1308660, 614.16, "10050101", true}},
        {82.9346, 55.0415, {"Новосибирск", "город", 1633595, 505.62, "18930520", true}},
        {131.8735, 43.1056, {"Владивосток", "порт", 603519, 331.16, "18600702", false}},
    };
    // Every shape is followed at once by its row, which keeps the nth record paired with the nth
    // table row.
    for (const auto& city : cities)
    {
        writer.AddPoint(city.X, city.Y);
        writer.AddRow(Row(city.Attributes));
    }
    // The writer is closed before the .cpg is written next to the finished file.
    writer.Close();
    WriteCodePageFile(file, "1251");
}

void WriteLines(const std::string& aFolder)
{
    const std::string file = aFolder + "/sample_lines.shp";
    TShapefileWriter writer(file, shtPolyLine, Fields);
    // The two parts meet at (49.1, 55.8), so the river is one record with two polylines.
    const std::vector<TShpPart> volga = {{{33.0, 57.2}, {36.1, 56.9}, {44.0, 56.3}, {49.1, 55.8}},
                                         {{49.1, 55.8}, {48.0, 53.2}, {45.9, 51.5}, {47.9, 46.3}}};
    writer.AddPolyLine(volga);
    writer.AddRow(Row({"Волга", "река", 0, 3530.0, "", true}));
    const std::vector<TShpPart> transsib = {
        {{37.6, 55.8}, {49.1, 55.8}, {60.6, 56.8}, {82.9, 55.0}, {131.9, 43.1}}};
    writer.AddPolyLine(transsib);
    writer.AddRow(Row({"Транссибирская магистраль", "железная дорога", 0, 9288.2, "19160101", true}));
    writer.Close();
    WriteCodePageFile(file, "1251");
}

void WritePolygons(const std::string& aFolder)
{
    const std::string file = aFolder + "/sample_polygons.shp";
    TShapefileWriter writer(file, shtPolygon, Fields);
    // A district with a lake as its hole.
    const std::vector<TShpPart> district = {Ring({{37.3, 55.5}, {37.3, 56.0}, {37.9, 56.0}, {37.9, 55.5}}),
                                            Ring({{37.5, 55.7}, {37.7, 55.7}, {37.7, 55.8}, {37.5, 55.8}})};
    writer.AddPolygon(district);
    writer.AddRow(Row({"Московский округ", "район", 2500000, 2511.0, "19600818", true}));
    // The bad record: a vertex that is not a number.
    const std::vector<TShpPart> broken = {
        Ring({{30.1, 59.8}, {std::nan(""), 60.1}, {30.6, 60.1}, {30.6, 59.8}})};
    writer.AddPolygon(broken);
    // The bad polygon still gets its row, so the rows after it stay aligned with their shapes.
    writer.AddRow(Row({"Ошибочный участок", "ошибка", 0, 0.0, "", false}));
    const std::vector<TShpPart> lake = {Ring({{103.7, 51.5}, {104.3, 52.2}, {109.9, 55.7}, {109.3, 55.0}})};
    writer.AddPolygon(lake);
    writer.AddRow(Row({"Байкал", "озеро", 0, 31722.0, "", true}));
    writer.Close();
    WriteCodePageFile(file, "1251");
}

void WriteMultiPoints(const std::string& aFolder)
{
    const std::string file = aFolder + "/sample_multipoints.shp";
    TShapefileWriter writer(file, shtMultiPoint, Fields);
    const std::vector<TShpVertex> stations = {{37.657, 55.776}, {37.581, 55.751}, {37.534, 55.749}};
    writer.AddMultiPoint(stations);
    writer.AddRow(Row({"Вокзалы Москвы", "станции", 0, 0.0, "18510101", true}));
    const std::vector<TShpVertex> ports = {{131.88, 43.11}, {132.87, 42.81}};
    writer.AddMultiPoint(ports);
    writer.AddRow(Row({"Порты Приморья", "порты", 0, 0.0, "", false}));
    writer.Close();
    WriteCodePageFile(file, "1251");
}

} // namespace

int main(int argc, char** argv)
{
    // The exit code is 2 for wrong usage and 1 when any writer throws.
    if (argc != 2)
    {
        std::cerr << "usage: orbis_sample FOLDER\n";
        return 2;
    }
    try
    {
        const std::string folder = argv[1];
        // Missing parent folders are created too, and a folder that already exists is not an
        // error.
        std::filesystem::create_directories(folder);
        WritePoints(folder);
        WriteLines(folder);
        WritePolygons(folder);
        WriteMultiPoints(folder);
        // A single brace pattern stands for the four files that were written.
        std::cout << folder << "/sample_{points,lines,polygons,multipoints}.shp\n";
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
