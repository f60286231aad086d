/*
 * Turns an opened shapefile into the display texts the wizard's first page and `orbis info` show.
 * SummaryOf reads the size, count, type, field count and bounds into TImportSummary strings.
 * ShapeInfoText opens the file on its own and formats that summary as lines. It then adds the
 * encoding chosen by the .cpg rule, the advisor's suggestion and the ShapeFileNotes lines. The
 * file it opens is released when the text is returned.
 */
#include "import/ImportSummary.h"

#include "base/MessageFormat.h"
#include "base/NumberFormat.h"
#include "import/ImportMessages.h"
#include "shape/CodePageFile.h"
#include "shape/CodePageNames.h"
#include "shape/EncodingAdvisor.h"
#include "shape/Messages.h"
#include "shape/ShapeNotes.h"
#include "shape/CompanionFiles.h"
#include "shape/OpenShapeFile.h"
#include "shape/ShapeFile.h"

#include <sstream>

namespace orbis
{

std::optional<std::string> ShapeTypeName(std::int32_t aShapeType)
{
    // These are the shapefile format's 2D type codes: 1 point, 3 polyline, 5 polygon, 8
    // multipoint. Z and M variants get nothing here; ShapeInfoText maps them to these codes first.
    switch (aShapeType)
    {
    case 1:
        return ImportMessages::PointShapes;
    case 3:
        return ImportMessages::LineShapes;
    case 5:
        return ImportMessages::AreaShapes;
    case 8:
        return ImportMessages::MultiPointShapes;
    default:
        return std::nullopt;
    }
}

std::string BoundText(const char* aName, double aValue)
{
    return std::string(aName) + '\t' + FormatGeneral(aValue);
}

TImportSummary SummaryOf(const TShapeFile& aShapeFile)
{
    TImportSummary summary;
    // For example, a 1234-byte .shp gives "1234 байт".
    summary.FileSize = std::to_string(aShapeFile.Stream().Size()) + ImportMessages::BytesSuffix;
    // A count of 0 shows as "Не определено" rather than "0".
    summary.FeatureCount = aShapeFile.FeatureCount() == 0 ? std::string(ImportMessages::NotDefined)
                                                          : std::to_string(aShapeFile.FeatureCount());
    summary.ShapeTypeCode = aShapeFile.ShapeType();
    summary.ShapeType = ShapeTypeName(aShapeFile.ShapeType());
    summary.FieldCount = std::to_string(aShapeFile.FieldCount());
    const TDRect& bounds = aShapeFile.Bounds();
    summary.XMin = BoundText("XMin", bounds.XMin);
    summary.YMin = BoundText("YMin", bounds.YMin);
    summary.XMax = BoundText("XMax", bounds.XMax);
    summary.YMax = BoundText("YMax", bounds.YMax);
    return summary;
}

std::string ShapeInfoText(const std::string& aShpFileName, TEncoding aDefaultEncoding, bool anImportZM)
{
    using namespace ImportMessages;
    // Opening with file-naming faults makes a refused file raise an EError that names the file at
    // fault, as a command line needs.
    const std::unique_ptr<TShapeFile> file = OpenShapeFileNamingFaults(aShpFileName, aDefaultEncoding);
    const TImportSummary summary = SummaryOf(*file);
    // This is used only when the type itself has no name. A code with neither name is shown as
    // "<code> (не поддерживается)".
    const std::optional<std::string> plainType = ShapeTypeName(PlainShapeType(summary.ShapeTypeCode));
    const TCodePageFile codePageFile = ReadCodePageFile(aShpFileName);
    // Without a .cpg that selects an encoding, the caller's default is shown.
    const TEncoding encoding = codePageFile.Encoding.value_or(aDefaultEncoding);

    std::ostringstream text;
    text << FileCaption << ": " << aShpFileName << '\n';
    text << FileSizeCaption << ": " << summary.FileSize << '\n';
    text << FeatureCountCaption << ": " << summary.FeatureCount << '\n';
    text << ShapeTypeCaption << ": "
         << (summary.ShapeType    ? *summary.ShapeType
             : plainType ? *plainType + " (" + ShapeTypeFormatName(summary.ShapeTypeCode) + ")"
                         : FormatMessage(UnsupportedShapeType, {std::to_string(summary.ShapeTypeCode)}))
         << '\n';
    text << FieldCountCaption << ": " << summary.FieldCount << '\n';
    text << BoundsCaption << ":\n";
    text << summary.XMin << '\n' << summary.YMin << '\n' << summary.XMax << '\n' << summary.YMax << '\n';
    text << ImportMessages::CodePageCaption << ' ';
    const std::string caption = EncodingCaption(encoding);
    const std::string codePageName = ExtractFileName(codePageFile.FileName);
    // There are three cases: with no .cpg, only the encoding's caption is shown. With a recognised
    // .cpg, its file name is added. With an unrecognised one, the caption is the default's and the
    // .cpg's first line is quoted.
    if (!codePageFile.Exists)
        text << caption;
    else if (codePageFile.Encoding)
        text << FormatMessage(CodePageFromFile, {caption, codePageName});
    else
        text << FormatMessage(CodePageNotRecognised, {caption, codePageName, codePageFile.FirstLine});
    text << '\n';
    // The advice is computed separately from the .cpg line above, so the two lines may name
    // different code pages.
    const TEncodingAdvice advice = AdviseEncodingOfFile(aShpFileName);
    text << FormatMessage(SAdviceLine, {orbis::CodePageCaption(advice.CodePage), advice.Reason}) << '\n';
    // anImportZM is passed through so the Z and M notes match whether such records will be
    // imported.
    for (const std::string& note : ShapeFileNotes(*file, anImportZM))
        text << note << '\n';
    return text.str();
}

} // namespace orbis
