#include "shape/ShapeInfo.h"

#include "base/NumberFormat.h"
#include "dbf/DbfErrors.h"
#include "shape/CodePageFile.h"
#include "shape/CompanionFiles.h"
#include "shape/Messages.h"
#include "shape/ShapeFile.h"
#include "shape/TextCompare.h"

#include <memory>
#include <sstream>

namespace orbis
{

namespace
{

inline constexpr const char* SFileCaption = "Файл";
inline constexpr const char* SUnsupportedShapeType = "%d (не поддерживается)";
inline constexpr const char* SCodePageFromFile = "%s (файл %s)";
inline constexpr const char* SCodePageNotRecognised = "%s (файл %s: \"%s\" не распознан)";
inline constexpr const char* SEmptyTable =
    "Таблица атрибутов \"%s\" пуста или повреждена: размер заголовка или записи равен 0";
inline constexpr const char* STableRefused = "Таблица атрибутов \"%s\": %s";
inline constexpr const char* SDamagedFile = "Файл \"%s\" или его индекс поврежден или обрезан (%s)";
inline constexpr const char* SNotAShapeFile = "Файл \"%s\" не является Shape-файлом: %s";

} // namespace

std::string ShapeTypeCaption(std::int32_t aShapeType)
{
    switch (aShapeType)
    {
    case 1:
        return SPointShapes;
    case 3:
        return SLineShapes;
    case 5:
        return SAreaShapes;
    case 8:
        return SMultiPointShapes;
    default:
        return {};
    }
}

std::unique_ptr<TShapeFile> OpenShapeFileNamingFaults(const std::string& aShpFileName, TEncoding anEncoding)
{
    try
    {
        return std::make_unique<TShapeFile>(aShpFileName, anEncoding);
    }
    catch (const EDbfAbort&)
    {
        // The table reader gives up silently on such a table; a command line must say why.
        throw EError(FormatMessage(SEmptyTable, {FindCompanionFile(aShpFileName, ".dbf")}));
    }
    catch (const EReadError& error)
    {
        throw EError(FormatMessage(SDamagedFile, {aShpFileName, error.what()}));
    }
    catch (const EDbfError& error)
    {
        // The reader's refusal texts do not name the table, which is not the file the user gave.
        const std::string detail = error.Detail().empty() ? std::string() : " (" + error.Detail() + ")";
        throw EError(
            FormatMessage(STableRefused, {FindCompanionFile(aShpFileName, ".dbf"), error.what() + detail}));
    }
    catch (const EShapeFileError& error)
    {
        throw EError(FormatMessage(SNotAShapeFile, {aShpFileName, error.what()}));
    }
}

std::string ShapeInfoText(const std::string& aShpFileName, TEncoding aDefaultEncoding)
{
    const std::unique_ptr<TShapeFile> file = OpenShapeFileNamingFaults(aShpFileName, aDefaultEncoding);
    const TCodePageFile codePageFile = ReadCodePageFile(aShpFileName);
    const TEncoding encoding = codePageFile.Encoding.value_or(aDefaultEncoding);

    std::ostringstream text;
    text << SFileCaption << ": " << aShpFileName << '\n';
    text << SFileSizeCaption << ": " << file->Stream().Size() << SBytes << '\n';
    text << SFeatureCountCaption << ": "
         << (file->FeatureCount() == 0 ? std::string(SNotDefined) : std::to_string(file->FeatureCount()))
         << '\n';
    const std::string typeCaption = ShapeTypeCaption(file->ShapeType());
    text << SShapeTypeCaption << ": "
         << (typeCaption.empty() ? FormatMessage(SUnsupportedShapeType, {std::to_string(file->ShapeType())})
                                 : typeCaption)
         << '\n';
    text << SFieldCountCaption << ": " << file->FieldCount() << '\n';
    text << SBoundsCaption << ":\n";
    const TDRect& bounds = file->Bounds();
    text << "XMin\t" << FormatGeneral(bounds.XMin) << '\n';
    text << "YMin\t" << FormatGeneral(bounds.YMin) << '\n';
    text << "XMax\t" << FormatGeneral(bounds.XMax) << '\n';
    text << "YMax\t" << FormatGeneral(bounds.YMax) << '\n';
    text << SCodePageCaption << ' ';
    const std::string caption = EncodingCaption(encoding);
    const std::string codePageName = ExtractFileName(codePageFile.FileName);
    if (!codePageFile.Exists)
        text << caption;
    else if (codePageFile.Encoding)
        text << FormatMessage(SCodePageFromFile, {caption, codePageName});
    else
        text << FormatMessage(SCodePageNotRecognised, {caption, codePageName, codePageFile.FirstLine});
    text << '\n';
    return text.str();
}

} // namespace orbis
