/*
 * Builds the text summary of a shapefile shown before import. OpenShapeFileNamingFaults opens the
 * file and rewraps four reader exception kinds into an EError that names the file at fault;
 * ShapeInfoText then writes the figures, the code page, the encoding advisor's line and the notes
 * from ShapeFileNotes. ShapeFileNotes opens the attribute table a second time, read-only and apart
 * from the TShapeFile, and ignores any std::exception from it, so the summary still appears.
 */
#include "shape/ShapeInfo.h"

#include "base/NumberFormat.h"
#include "dbf/DbfErrors.h"
#include "dbf/Dbf.h"
#include "shape/CodePageFile.h"
#include "shape/CodePageNames.h"
#include "shape/EncodingAdvisor.h"
#include "shape/ProjectionFile.h"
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

// Only the four 2D types get a caption; callers treat the empty result as "not a 2D type".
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

// Exceptions of any other kind pass through unchanged.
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

std::vector<std::string> ShapeFileNotes(const TShapeFile& aFile, bool anImportZM)
{
    std::vector<std::string> notes;
    const std::int32_t type = aFile.ShapeType();
    // The else-if gives MultiPatch only its own note, although HasZOrM(31) is also true.
    if (type == 31)
        notes.push_back(SMultiPatchUnsupported);
    else if (HasZOrM(type))
        notes.push_back(FormatMessage(anImportZM ? SZmAsPlain : SZmSkipped, {ShapeTypeName(type)}));
    // FeatureCount here is the count found by walking the record headers.
    if (aFile.IndexDamaged())
        notes.push_back(FormatMessage(SIndexDamaged, {std::to_string(aFile.FeatureCount())}));
    // Without a readable coordinate system no note is added; an empty unit gives the name alone.
    if (const auto system = ReadCoordinateSystemName(aFile.FileName()))
        notes.push_back(system->Unit.empty() ? FormatMessage(SCoordinateSystem, {system->Name})
                                             : FormatMessage(SCoordinateSystemUnits, {system->Name, system->Unit}));
    // Any std::exception from here on ends the table notes silently; the notes already gathered
    // are kept.
    try
    {
        const std::string tableFile = FindCompanionFile(aFile.FileName(), ".dbf");
        TDbf table;
        table.SetFilePath(ExtractFilePath(tableFile));
        table.SetTableName(ExtractFileName(tableFile));
        table.SetReadOnly(true);
        table.Open();
        const auto& defs = table.FieldDefs();
        // Each pair is checked once (j > i), and only when both kinds are imported. For example,
        // fields "ID" and "id_": ImportFieldName("ID") gives "ID_", which matches "id_" ignoring
        // case, so one note is added.
        for (std::size_t i = 0; i < defs.size(); ++i)
            for (std::size_t j = i + 1; j < defs.size(); ++j)
            {
                const std::string host = TShapeFile::ImportFieldName(defs[j].Name);
                if (TShapeFile::OrbisFieldType(defs[i].DataType) != 0 &&
                    TShapeFile::OrbisFieldType(defs[j].DataType) != 0 &&
                    SameTextIgnoringCase(TShapeFile::ImportFieldName(defs[i].Name), host))
                    notes.push_back(FormatMessage(SFieldsShareHostField, {defs[i].Name, defs[j].Name, host}));
            }
        const std::int64_t rows = table.RecordCount();
        // Fewer rows than records are not noted. When the index has no entries, FeatureCount is 0,
        // so any row gives this note.
        if (rows > aFile.FeatureCount())
            notes.push_back(
                FormatMessage(SMoreRowsThanRecords, {std::to_string(rows), std::to_string(aFile.FeatureCount())}));
    }
    catch (const std::exception&)
    {
    }
    return notes;
}

std::string ShapeInfoText(const std::string& aShpFileName, TEncoding aDefaultEncoding, bool anImportZM)
{
    // Opening comes first, so a file that cannot be used raises before any text is built.
    const std::unique_ptr<TShapeFile> file = OpenShapeFileNamingFaults(aShpFileName, aDefaultEncoding);
    const TCodePageFile codePageFile = ReadCodePageFile(aShpFileName);
    // A recognised .cpg overrides the default encoding; a missing or unrecognised one leaves the
    // default in force.
    const TEncoding encoding = codePageFile.Encoding.value_or(aDefaultEncoding);

    std::ostringstream text;
    text << SFileCaption << ": " << aShpFileName << '\n';
    text << SFileSizeCaption << ": " << file->Stream().Size() << SBytes << '\n';
    text << SFeatureCountCaption << ": "
         << (file->FeatureCount() == 0 ? std::string(SNotDefined) : std::to_string(file->FeatureCount()))
         << '\n';
    const std::string typeCaption = ShapeTypeCaption(file->ShapeType());
    const std::string plainCaption = ShapeTypeCaption(PlainShapeType(file->ShapeType()));
    // For example, type 13 has no caption of its own, but PlainShapeType gives 3, so the line
    // caption is shown followed by " (" and ShapeTypeName(13) and ")". Type 31 maps to 0, which
    // has no caption, so "31 (не поддерживается)" is shown.
    text << SShapeTypeCaption << ": "
         << (!typeCaption.empty()    ? typeCaption
             : !plainCaption.empty() ? plainCaption + " (" + ShapeTypeName(file->ShapeType()) + ")"
                                     : FormatMessage(SUnsupportedShapeType, {std::to_string(file->ShapeType())}))
         << '\n';
    text << SFieldCountCaption << ": " << file->FieldCount() << '\n';
    text << SBoundsCaption << ":\n";
    const TDRect& bounds = file->Bounds();
    // The bounds are already ordered and grown by 1 on every side by TShapeFile.
    text << "XMin\t" << FormatGeneral(bounds.XMin) << '\n';
    text << "YMin\t" << FormatGeneral(bounds.YMin) << '\n';
    text << "XMax\t" << FormatGeneral(bounds.XMax) << '\n';
    text << "YMax\t" << FormatGeneral(bounds.YMax) << '\n';
    text << SCodePageCaption << ' ';
    const std::string caption = EncodingCaption(encoding);
    const std::string codePageName = ExtractFileName(codePageFile.FileName);
    // An unrecognised .cpg still shows the default encoding's caption, followed by its file name
    // and its first line in quotes.
    if (!codePageFile.Exists)
        text << caption;
    else if (codePageFile.Encoding)
        text << FormatMessage(SCodePageFromFile, {caption, codePageName});
    else
        text << FormatMessage(SCodePageNotRecognised, {caption, codePageName, codePageFile.FirstLine});
    text << '\n';
    // The advisor reads the files on its own, apart from the open TShapeFile.
    const TEncodingAdvice advice = AdviseEncodingOfFile(aShpFileName);
    text << FormatMessage(SAdviceLine, {CodePageCaption(advice.CodePage), advice.Reason}) << '\n';
    for (const std::string& note : ShapeFileNotes(*file, anImportZM))
        text << note << '\n';
    return text.str();
}

} // namespace orbis
