/*
 * Tests the record decoder on record content built in memory, without any files. One table checks
 * that each shape type decodes into parts of points. Another checks that counts the content cannot
 * hold are refused with the engine's exact text, and that no parts remain afterwards. A single
 * decoder serves every case, so each Decode call must replace what the previous one left.
 */
#include "shape/RecordDecoder.h"

#include "base/Error.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace orbis
{
namespace
{

/// A record's content after its shape type, written field by field in little-endian order.
class TBody
{
public:
    TBody& Int(std::int32_t aValue)
    {
        for (int i = 0; i < 4; ++i)
            FBytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(aValue) >> (8 * i)));
        return *this;
    }
    TBody& Double(double aValue)
    {
        const auto bits = std::bit_cast<std::uint64_t>(aValue);
        for (int i = 0; i < 8; ++i)
            FBytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return *this;
    }
    TBody& Point(double anX, double aY) { return Double(anX).Double(aY); }
    // The four bounding-box doubles are zero. The decoder does not check them against the points.
    TBody& Box() { return Point(0, 0).Point(0, 0); }
    /// The content length a header would state: the type's 4 bytes and these.
    std::int64_t ContentBytes() const { return 4 + static_cast<std::int64_t>(FBytes.size()); }
    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }

private:
    std::vector<std::uint8_t> FBytes;
};

using TPoints = std::vector<std::pair<double, double>>;

// Copies the decoder's parts into plain pairs so that whole cases compare with EXPECT_EQ.
std::vector<TPoints> Parts(const TShapeRecordDecoder& aDecoder)
{
    std::vector<TPoints> parts;
    for (std::size_t k = 0; k < aDecoder.PartCount(); ++k)
    {
        parts.emplace_back();
        const TPartPoints points = aDecoder.Part(k);
        for (std::size_t j = 0; j < points.size(); ++j)
            parts.back().emplace_back(points[j].X, points[j].Y);
    }
    return parts;
}

TEST(RecordDecoderTest, DecodesEachTypeIntoPartsOfPoints)
{
    struct TCase
    {
        const char* Name;
        std::int32_t Type;
        TBody Body;
        std::vector<TPoints> Parts;
    };
    const TCase cases[] = {
        {"point", 1, TBody().Point(1.5, -2), {{{1.5, -2}}}},
        {"point with Z and M after it", 1, TBody().Point(3, 4).Double(100).Double(7), {{{3, 4}}}},
        {"multipoint", 8, TBody().Box().Int(3).Point(1, 1).Point(2, 2).Point(3, 3), {{{1, 1}, {2, 2}, {3, 3}}}},
        {"empty multipoint", 8, TBody().Box().Int(0), {{}}},
        {"two-part polyline", 3, TBody().Box().Int(2).Int(3).Int(0).Int(2).Point(0, 0).Point(1, 1).Point(5, 5),
         {{{0, 0}, {1, 1}}, {{5, 5}}}},
        {"polygon ring", 5, TBody().Box().Int(1).Int(4).Int(0).Point(0, 0).Point(1, 0).Point(1, 1).Point(0, 0),
         {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}},
        {"a part starting at the end is empty", 3, TBody().Box().Int(2).Int(1).Int(0).Int(1).Point(9, 9),
         {{{9, 9}}, {}}},
    };
    TShapeRecordDecoder decoder;
    for (const TCase& c : cases)
    {
        decoder.Decode(c.Type, c.Body.Bytes(), c.Body.ContentBytes());
        EXPECT_EQ(Parts(decoder), c.Parts) << c.Name;
    }
}

TEST(RecordDecoderTest, RefusesCountsTheRecordCannotHoldWithTheEnginesText)
{
    struct TCase
    {
        const char* Name;
        std::int32_t Type;
        TBody Body;
        std::string Message;
    };
    // Required lengths grow with what has been read. For example, a multipoint needs 4 + 32 + 4 =
    // 40 bytes for its count, and a count of 2 needs 32 more bytes of points than the 56 given. A
    // negative count is refused by the same check.
    const TCase cases[] = {
        {"nothing after the type", 1, TBody(), "Длина записи (4 байт) меньше необходимой (20 байт)"},
        {"point without its coordinates", 1, TBody().Double(1), "Длина записи (12 байт) меньше необходимой (20 байт)"},
        {"multipoint without its count", 8, TBody().Box(), "Длина записи (36 байт) меньше необходимой (40 байт)"},
        {"multipoint counting more points than it holds", 8, TBody().Box().Int(2).Point(1, 1),
         "Число точек 2 не соответствует длине записи (56 байт)"},
        {"negative point count", 8, TBody().Box().Int(-1), "Число точек -1 не соответствует длине записи (40 байт)"},
        {"polyline counting more parts and points than it holds", 3, TBody().Box().Int(1).Int(5).Int(0),
         "Число частей 1 и число точек 5 не соответствуют длине записи (48 байт)"},
        {"part start going back", 3, TBody().Box().Int(2).Int(2).Int(1).Int(0).Point(0, 0).Point(1, 1),
         "Начало части 1 (0) выходит за пределы 0..2 или меньше начала предыдущей части"},
        {"part start past the points", 5, TBody().Box().Int(1).Int(1).Int(2).Point(0, 0),
         "Начало части 0 (2) выходит за пределы 0..1 или меньше начала предыдущей части"},
    };
    TShapeRecordDecoder decoder;
    for (const TCase& c : cases)
    {
        try
        {
            decoder.Decode(c.Type, c.Body.Bytes(), c.Body.ContentBytes());
            ADD_FAILURE() << c.Name;
        }
        catch (const EError& e)
        {
            EXPECT_EQ(e.what(), c.Message) << c.Name;
        }
        // After every refusal the part count is 0.
        EXPECT_EQ(decoder.PartCount(), 0u) << c.Name << ": nothing of a refused record is kept";
    }
}

} // namespace
} // namespace orbis
