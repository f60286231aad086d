/*
 * Tests ChainReport, which takes a transformation chain in its bracketed text form plus a list of
 * points and returns a text report. The report has sections for the chain, its items, the matrix,
 * the decomposition, the string form, the XML form and each point mapped. A part that cannot be
 * produced is described inside its section, while a chain that cannot be read throws EError naming
 * the chain. The fixture fixes the decimal separator for each test and restores it afterwards.
 */
#include "transform/ChainReport.h"

#include "base/Error.h"
#include "base/NumberFormat.h"

#include <gtest/gtest.h>

namespace orbis
{
namespace
{

class ChainReportTest : public ::testing::Test
{
protected:
    // The report's numbers follow the decimal separator, so setting it makes the expected text
    // fixed. TearDown restores it for other tests.
    void SetUp() override { SetDecimalSeparator('.'); }
    void TearDown() override { ResetDecimalSeparator(); }
};

TEST_F(ChainReportTest, ShowsEveryFormAndThePointsMapped)
{
    // The input is written with a decimal comma, while the report prints dots per the separator
    // set in SetUp. Items show two decimals, while the matrix and points use the shortest form.
    EXPECT_EQ(ChainReport("<T(3 -4,5)>", {TDPoint{1, 2}, TDPoint{0, 0}}),
              "цепочка: <T(3 -4.5)>\n"
              "элементов: 1\n"
              "  1. Смещение: по X = 3.00; по Y = -4.50\n"
              "матрица:\n"
              "  A11 = 1\n"
              "  A12 = 0\n"
              "  A21 = 0\n"
              "  A22 = 1\n"
              "  Dx = 3\n"
              "  Dy = -4.5\n"
              "разложение:\n"
              "  Translate X=3.000000000000000000 Y=-4.500000000000000000\n"
              "строки:\n"
              "  T(3 -4.5)\n"
              "xml:\n"
              "  <Transformation>\n"
              "    <Transform Type=\"Translation\" X=\"3\" Y=\"-4.5\" />\n"
              "  </Transformation>\n"
              "точки:\n"
              "  (1, 2) -> (4, -2.5)\n"
              "  (0, 0) -> (3, -4.5)\n");
}

TEST_F(ChainReportTest, ReportsWhatCannotBeShownInsteadOfFailing)
{
    // The shear item has no XML form and the matrix cannot be decomposed, yet the report is still
    // produced with both sections marked.
    const std::string report = ChainReport("<Shear(1 0)S(0 1)>", {});
    EXPECT_NE(report.find("  TTransformData.SaveToXML не известный тип элемента \"TTransformShearItem\"\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("разложение:\n  (нет: матрицу нельзя разложить)\n"), std::string::npos)
        << report;
    // An empty chain leaves the identity, so the decomposition reads Empty.
    EXPECT_NE(ChainReport("<>", {}).find("разложение:\n  Empty\n"), std::string::npos);
}

TEST_F(ChainReportTest, RefusesABadChainNamingIt)
{
    struct TCase
    {
        const char* Chain;
        const char* Message;
    };
    // Cases cover a missing opening bracket, a missing closing bracket, text after the closing
    // bracket and an unknown item letter. Each message quotes the chain before the underlying
    // reader's error.
    const TCase cases[] = {
        {"T(1 2)",
         "неверная цепочка преобразований \"T(1 2)\": Ошибка при считывании трансформации. Ожидается \"<\""},
        {"<T(1 2)", "неверная цепочка преобразований \"<T(1 2)\": Stream read error"},
        {"<T(1 2)>x",
         "неверная цепочка преобразований \"<T(1 2)>x\": лишний текст после закрывающей \">\": \"x\""},
        {"<Q(1)>", "неверная цепочка преобразований \"<Q(1)>\": Внутренняя ошибка: Ошибка конвертации "
                   "(CreateTransformItemByType)"},
    };
    for (const TCase& c : cases)
    {
        try
        {
            ChainReport(c.Chain, {});
            ADD_FAILURE() << "accepted: " << c.Chain;
        }
        catch (const EError& e)
        {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

} // namespace
} // namespace orbis
