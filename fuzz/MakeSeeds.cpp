// Writes the seed corpora of the fuzz targets, made by the project's own writers: the table and
// shapefile writers, the chain's three forms and the number and angle formats.
// Usage: fuzz_make_seeds OUTPUT_DIR; one folder per target is (re)filled under it.
#include "base/NumberFormat.h"
#include "dbf/DbfWriter.h"
#include "shape/ShapefileWriter.h"
#include "transform/AngleNotation.h"
#include "transform/TransformData.h"
#include "transform/TransformItems.h"
#ifdef ORBIS_FUZZ_CLIPBOARD_BLOCK
#include "transform/widgets/TransformClipboard.h"
#endif

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace orbis;
namespace fs = std::filesystem;

namespace
{

// Deletes the target's folder and makes it again empty, so a rerun replaces the old seeds instead
// of mixing with them; returns anOutput/aTarget.
fs::path Folder(const fs::path& anOutput, const std::string& aTarget)
{
    const fs::path folder = anOutput / aTarget;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Seeds are named seed-0, seed-1 and so on by anIndex. A failed write throws, and main turns that
// into exit code 1.
void WriteSeed(const fs::path& aFolder, int anIndex, const std::string& aBytes)
{
    std::ofstream out(aFolder / ("seed-" + std::to_string(anIndex)), std::ios::binary);
    out << aBytes;
    if (!out)
        throw std::runtime_error("cannot write a seed in " + aFolder.string());
}

// Reads in binary mode so NUL and high bytes arrive unchanged. The stream state is not checked, so
// a file that cannot be opened gives an empty string rather than an error.
std::string ReadFile(const fs::path& aPath)
{
    std::ifstream in(aPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Four chains: an empty one, a translation then a rotation, extreme values (a tiny negative scale,
// a 1e20 offset, a quarter-turn rotation), and a shear then a unit scaling. Their order fixes the
// seed numbers in every chain folder.
std::vector<std::unique_ptr<TTransformData>> Chains()
{
    std::vector<std::unique_ptr<TTransformData>> chains;
    // The empty chain is put into the vector before aFill runs, so each fill works on the object
    // the vector owns.
    auto add = [&](std::function<void(TTransformData&)> aFill)
    {
        chains.push_back(std::make_unique<TTransformData>());
        aFill(*chains.back());
    };
    add([](TTransformData&) {});
    add(
        [](TTransformData& c)
        {
            c.Add(std::make_unique<TTransformTranslationItem>(10, 20));
            c.Add(std::make_unique<TTransformRotationItem>(0.5));
        });
    add(
        [](TTransformData& c)
        {
            c.Add(std::make_unique<TTransformScalingItem>(2.5, -1e-7));
            c.Add(std::make_unique<TTransformTranslationItem>(-512345.25, 1e20));
            c.Add(std::make_unique<TTransformRotationItem>(-std::numbers::pi / 2));
        });
    add(
        [](TTransformData& c)
        {
            c.Add(std::make_unique<TTransformShearItem>(0.25, 2));
            c.Add(std::make_unique<TTransformScalingItem>(1, 1));
        });
    return chains;
}

// One index numbers the seeds in every folder, so seed-N in chain_stream, chain_strings, chain_xml
// and clipboard_block all come from the same chain.
void ChainSeeds(const fs::path& anOutput)
{
#ifdef ORBIS_FUZZ_CLIPBOARD_BLOCK
    const fs::path clipboard = Folder(anOutput, "clipboard_block");
#endif
    const fs::path stream = Folder(anOutput, "chain_stream");
    const fs::path strings = Folder(anOutput, "chain_strings");
    const fs::path xml = Folder(anOutput, "chain_xml");
    int index = 0;
    for (const auto& chain : Chains())
    {
        WriteSeed(stream, index, chain->SaveToStreamText());
#ifdef ORBIS_FUZZ_CLIPBOARD_BLOCK
        // The clipboard block wraps the same stream text as the chain_stream seed.
        WriteSeed(clipboard, index, MakeTransformClipboardBlock(chain->SaveToStreamText()).toStdString());
#endif
        std::vector<std::string> lines;
        chain->SaveToStrings(lines);
        // Each line gets a trailing newline, the last one included.
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        WriteSeed(strings, index, text);
        pugi::xml_document document;
        // Every XML seed has a root element named Transformation that holds the chain's elements.
        pugi::xml_node node = document.append_child("Transformation");
        // Catching here lets the loop go on, so every chain still gets an XML seed with its shared
        // index.
        try
        {
            chain->SaveToXML(node);
        }
        catch (const EError&)
        {
            // a shear has no XML form; the elements before it make the seed
        }
        std::ostringstream out;
        document.save(out);
        WriteSeed(xml, index, out.str());
        ++index;
    }
}

// Each of the 7 values gives three seeds: general with '.', fixed with 2 decimals and ',', and
// shortest. That makes seeds 0 to 20. The 5 angles give two each, seeds 21 to 30, and the
// hand-written text is seed 31.
void NumberSeeds(const fs::path& anOutput)
{
    const fs::path folder = Folder(anOutput, "number_text");
    int index = 0;
    // The last value is the largest finite double, so the formats' longest output is in the
    // corpus.
    for (double value : {0.0, -7.0, 12.5, 1e20, 1.5e-7, -512345.25, 1.7976931348623157e308})
    {
        WriteSeed(folder, index++, FormatGeneral(value, '.'));
        WriteSeed(folder, index++, FormatFixed(value, 2, ','));
        WriteSeed(folder, index++, FormatShortest(value));
    }
    for (double degrees : {30.0, -0.5, 10.5, 10.504166, 359.99999})
    {
        // Degrees are turned into radians before AngleToStr. Each angle is written once for each
        // value of the first argument.
        WriteSeed(folder, index++,
                  AngleToStr(false, TAngleFormat::afDegree360, degrees * std::numbers::pi / 180));
        WriteSeed(folder, index++,
                  AngleToStr(true, TAngleFormat::afDegree360, degrees * std::numbers::pi / 180));
    }
    WriteSeed(folder, index++, "10 30 0");
}

/// A table of every field kind of a dialect, with a deleted row, written by the table writer.
void DbfSeeds(const fs::path& anOutput, const fs::path& aScratch)
{
    const fs::path folder = Folder(anOutput, "dbf");
    // Options becomes the seed's first byte, ahead of the table bytes. Header, Fields and Rows go
    // to TDbfWriter as they are.
    struct TTable
    {
        std::uint8_t Options; ///< the fuzz target's option byte
        TDbfWriterOptions Header;
        std::vector<TDbfWriterField> Fields;
        std::vector<std::vector<std::string>> Rows;
    };
    std::vector<TTable> tables;
    {
        // The rows mix usable and odd values: Cyrillic text, padded text, "x" in a numeric field,
        // the date 20010230, an empty row and "nan".
        TTable t{0x20,
                 {},
                 {{"NAME", 'C', 12},
                  {"POP", 'N', 10},
                  {"AREA", 'N', 12, 3},
                  {"SMALL", 'N', 4},
                  {"BUILT", 'D', 8},
                  {"FLAG", 'L', 1},
                  {"RATIO", 'F', 20, 8},
                  {"NOTE", 'M', 10}},
                 {{"Москва", "12000000", "2511.125", "-7", "20010517", "T", "1.5E+003", ""},
                  {"  abc  ", "12.5", "x", "99999", "20010230", "Y", "", "1"},
                  {"", "", "", "", "", "?", "nan", ""}}};
        t.Header.LangId = 0x57;
        tables.push_back(t);
    }
    {
        // Binary field values are built with the writer's little-endian helpers. The T field gets
        // two 4-byte integers joined into its 8 bytes.
        TTable t{0x21,
                 {},
                 {{"NAME", 'C', 300},
                  {"COUNT", 'I', 4, 0, 0x02},
                  {"PRICE", 'Y', 8, 4},
                  {"WHEN", 'T', 8},
                  {"REAL", 'B', 8, 2},
                  {"PIC", 'G', 4},
                  {"_NULLFLAGS", '0', 1, 0, 0x05}},
                 {{"abc", TDbfWriter::Int32LE(9), TDbfWriter::Int64LE(-1234567890123),
                   TDbfWriter::Int32LE(2451545) + TDbfWriter::Int32LE(43200000), TDbfWriter::DoubleLE(-2.25),
                   "", std::string(1, '\x02')},
                  {"", TDbfWriter::Int32LE(-5), "", "", "", "", std::string(1, '\x01')}}};
        t.Header.Version = 0x30;
        tables.push_back(t);
    }
    {
        // The raw values are built with explicit lengths because they contain NUL bytes, which
        // would otherwise end the literal early.
        TTable t{
            0x0A,
            {},
            {{"ID", '+', 4}, {"STAMP", '@', 8}, {"VALUE", 'O', 8}, {"NUM", 'I', 4}, {"TEXT", 'C', 5}},
            {{std::string("\x80\x00\x00\x01", 4), std::string("\x42\xCC\x8A\x30\x00\x00\x00\x00", 8),
              std::string("\xC0\x09\x21\xFB\x54\x44\x2D\x18", 8), std::string("\x7F\xFF\xFF\xFB", 4), "x"}}};
        t.Header.Version = 0x04;
        tables.push_back(t);
    }
    {
        // Two field names that differ only in case, and dates that are all zeros or too short.
        TTable t{0x53,
                 {},
                 {{"NAME", 'C', 8}, {"name", 'C', 8}, {"D", 'D', 8}},
                 {{"\x8F\xE0\xA8", "b", "00000000"}, {"c", "d", "2024"}}};
        t.Header.Version = 0x83;
        t.Header.LangId = 0x65;
        tables.push_back(t);
    }
    {
        TTable t{0x40, {}, {{"NAME", 'C', 10}, {"N", 'N', 5}}, {{"report", "42"}, {"utf", "-1"}}};
        t.Header.LangId = 0xC9;
        tables.push_back(t);
    }
    int index = 0;
    // Every table is written to the same scratch file seed.dbf, which is overwritten each time. It
    // is read only after Close, once the writer is done with it.
    for (const TTable& table : tables)
    {
        const fs::path file = aScratch / "seed.dbf";
        TDbfWriter writer(file.string(), table.Fields, table.Header);
        // The flag alternates, so the second, fourth and later rows are marked deleted. A table
        // with a single row has no deleted row.
        bool deleted = false;
        for (const auto& row : table.Rows)
        {
            writer.AddRow(row, deleted);
            deleted = !deleted;
        }
        writer.Close();
        WriteSeed(folder, index++, std::string(1, static_cast<char>(table.Options)) + ReadFile(file));
    }
}

// The layout is the option byte, one byte of .cpg length, two bytes of .shx length (low byte
// first), then four bytes of .shp length (low byte first), followed by the three pieces. For
// example, a 300-byte .shx gives the bytes 0x2C 0x01. Lengths are cut to their field size, so the
// .cpg must stay under 256 bytes and the .shx under 65536.
std::string LengthPrefixed(std::uint8_t anOptions, const std::string& aCpg, const std::string& aShx,
                           const std::string& aShp)
{
    std::string bytes(1, static_cast<char>(anOptions));
    bytes += static_cast<char>(aCpg.size());
    bytes += static_cast<char>(aShx.size() & 0xFF);
    bytes += static_cast<char>((aShx.size() >> 8) & 0xFF);
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((aShp.size() >> (8 * i)) & 0xFF);
    return bytes + aCpg + aShx + aShp;
}

// Four seeds, each a shapefile of one shape type. All of them share the same five attribute
// fields.
void ShapeSeeds(const fs::path& anOutput, const fs::path& aScratch)
{
    const fs::path folder = Folder(anOutput, "shape_import");
    const std::vector<TDbfWriterField> fields = {
        {"NAME", 'C', 16}, {"ID", 'N', 9}, {"AREA", 'N', 12, 3}, {"BUILT", 'D', 8}, {"FLAG", 'L', 1}};
    // The rings are closed by repeating their first point. The hole lies inside the square.
    const TShpPart square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    const TShpPart hole = {{2, 2}, {4, 2}, {4, 4}, {2, 2}};
    const TShpPart line = {{-1.5, 3}, {1e6, -2e6}, {7, 7}};
    struct TSeed
    {
        std::uint8_t Options;
        std::string Cpg;
        std::int32_t ShapeType;
        std::function<void(TShapefileWriter&)> Fill;
    };
    const std::vector<TSeed> seeds = {
        {0x10, "", shtPoint,
         [](TShapefileWriter& w)
         {
             w.AddPoint(1, 2);
             w.AddPoint(-1e19, 1e19);
             // A NaN coordinate and huge values test how the reader handles coordinates.
             w.AddPoint(std::numeric_limits<double>::quiet_NaN(), 5);
         }},
        {0x0C, "UTF-8", shtPolygon,
         [&](TShapefileWriter& w)
         {
             const TShpPart rings[] = {square, hole};
             w.AddPolygon(rings);
             w.AddNull();
             // The same polygon again with only its outer ring, after a null record.
             w.AddPolygon(std::span(rings, 1));
         }},
        {0x21, "", shtPolyLine,
         [&](TShapefileWriter& w)
         {
             const TShpPart parts[] = {line, {{0, 0}, {1, 1}}};
             w.AddPolyLine(parts);
             w.AddPointZ(1, 2, 3, 4);
             w.AddPolyLine(std::span(parts, 1));
         }},
        {0x45, "866", shtMultiPoint,
         [&](TShapefileWriter& w)
         {
             for (int i = 0; i < 4; ++i)
                 w.AddMultiPoint(line);
             // An empty multipoint follows four copies of the three-point line.
             w.AddMultiPoint({});
         }},
    };
    int index = 0;
    for (const TSeed& seed : seeds)
    {
        const fs::path shp = aScratch / "seed.shp";
        {
            TShapefileWriter writer(shp.string(), seed.ShapeType, fields);
            seed.Fill(writer);
            // One attribute row per record, the null records included. Odd rows get "T". Row 2,
            // the third, is marked deleted. For example, row 1 gives "Объект 1", "1000", "12.5",
            // "20240229", "T".
            for (std::int32_t row = 0; row < writer.RecordCount(); ++row)
                writer.AddRow({"Объект " + std::to_string(row), std::to_string(row * 1000), "12.5",
                               "20240229", row % 2 ? "T" : "F"},
                              row == 2);
            writer.Close();
        }
        // The .dbf is appended without a length because the shape fuzzer takes the rest of the
        // input as the .dbf.
        WriteSeed(folder, index++,
                  LengthPrefixed(seed.Options, seed.Cpg, ReadFile(aScratch / "seed.shx"), ReadFile(shp)) +
                      ReadFile(aScratch / "seed.dbf"));
    }
}

} // namespace

// Exits with 2 on a wrong argument count, 1 when any std::exception escapes, and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: fuzz_make_seeds OUTPUT_DIR\n";
        return 2;
    }
    try
    {
        const fs::path output = argv[1];
        // The scratch folder lives under the output folder. The dbf and shape seeds both write
        // seed.dbf there, one after the other, and the folder is removed once all seeds are
        // written.
        const fs::path scratch = output / "scratch";
        fs::create_directories(scratch);
        NumberSeeds(output);
        ChainSeeds(output);
        DbfSeeds(output, scratch);
        ShapeSeeds(output, scratch);
        fs::remove_all(scratch);
    }
    catch (const std::exception& e)
    {
        std::cerr << "fuzz_make_seeds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
