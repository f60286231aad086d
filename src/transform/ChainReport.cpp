/*
 * Builds the report printed for one chain given in its stream form. The text is converted to the
 * ANSI code page and loaded, and any bytes after the closing ">" are rejected. Then sections
 * follow in a fixed order: the chain written back, the numbered captions, the six matrix
 * coefficients, the decomposition, the strings form, the XML form and the mapped points. Only load
 * faults leave the function, re-raised with the chain text; caption and XML faults become lines of
 * the report.
 */
#include "transform/ChainReport.h"

#include "base/Error.h"
#include "base/NumberFormat.h"
#include "platform/CodePages.h"
#include "transform/AffineDecomposition.h"
#include "transform/TransformData.h"

#include <pugixml.hpp>

#include <iterator>
#include <sstream>

namespace orbis
{

namespace
{

// Every line of aText, indented, each ending in "\n"; CR LF and LF both end a line.
void AppendIndented(std::string& aReport, const std::string& aText)
{
    // getline splits at LF and drops it; a final line without a newline is still appended, and
    // empty text appends nothing.
    std::istringstream lines(aText);
    for (std::string line; std::getline(lines, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        aReport += "  " + line + "\n";
    }
}

std::string PointText(const TDPoint& aPoint)
{
    return "(" + FormatShortest(aPoint.X) + ", " + FormatShortest(aPoint.Y) + ")";
}

} // namespace

std::string ChainReport(const std::string& aStreamForm, const std::vector<TDPoint>& aPoints)
{
    TTransformData chain;
    try
    {
        // The stream form is bytes in the ANSI code page; the command line gives UTF-8.
        std::istringstream stream(Utf8ToAnsi(aStreamForm));
        chain.LoadFromStream(stream);
        // LoadFromStream stops right after ">", so whatever remains in the stream is trailing
        // text.
        const std::string rest{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
        if (!rest.empty())
            throw EError("лишний текст после закрывающей \">\": \"" + AnsiToUtf8(rest) + "\"");
    }
    catch (const EError& e)
    {
        // The message quotes the chain as the caller gave it (UTF-8), not the converted bytes.
        throw EError("неверная цепочка преобразований \"" + aStreamForm + "\": " + e.what());
    }

    // The written-back form is ANSI bytes and is converted back for the UTF-8 report.
    std::string report = "цепочка: " + AnsiToUtf8(chain.SaveToStreamText()) + "\n";
    report += "элементов: " + std::to_string(chain.Count()) + "\n";
    for (int i = 0; i < chain.Count(); ++i)
    {
        std::string caption;
        try
        {
            caption = chain.GetItem(i).GetCaption();
        }
        catch (const EError& e)
        {
            caption = e.what(); // an angle too large for whole degrees
        }
        // Items are numbered from 1 in the report though indexed from 0.
        report += "  " + std::to_string(i + 1) + ". " + caption + "\n";
    }

    // The matrix is composed from the identity with every item in order.
    const TTransformMatrix matrix = chain.ToMatrix();
    report += "матрица:\n";
    for (const auto& [name, value] : {std::pair{"A11", matrix.A11},
                                      {"A12", matrix.A12},
                                      {"A21", matrix.A21},
                                      {"A22", matrix.A22},
                                      {"Dx", matrix.Dx},
                                      {"Dy", matrix.Dy}})
        report += std::string("  ") + name + " = " + FormatShortest(value) + "\n";

    report += "разложение:\n";
    TAffineDecomposition decomposition;
    // When the matrix cannot be decomposed, a note takes the place of the decomposition lines.
    if (DecomposeMatrix(matrix, decomposition))
        AppendIndented(report, AffineDecompositionToText(decomposition));
    else
        report += "  (нет: матрицу нельзя разложить)\n";

    report += "строки:\n";
    std::vector<std::string> strings;
    chain.SaveToStrings(strings);
    for (const std::string& line : strings)
        report += "  " + line + "\n";

    report += "xml:\n";
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Transformation");
    try
    {
        // SaveToXML raises for a shear; the elements it appended before that are discarded and
        // only the message is shown.
        chain.SaveToXML(root);
        std::ostringstream xml;
        // Two-space indents and no XML declaration, matching ChainToXmlText.
        document.save(xml, "  ", pugi::format_default | pugi::format_no_declaration);
        AppendIndented(report, xml.str());
    }
    catch (const EError& e)
    {
        report += std::string("  ") + e.what() + "\n";
    }

    report += "точки:\n";
    // The space is composed once and reused for every point.
    const TCoordSpace space = chain.GetCoordSpace();
    for (const TDPoint& point : aPoints)
        report += "  " + PointText(point) + " -> " + PointText(TransformPoint(space, point)) + "\n";
    return report;
}

} // namespace orbis
