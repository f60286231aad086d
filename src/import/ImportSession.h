#pragma once

#include "addon/Z7Wrappers.h"
#include "hostapi/OrbisApi.h"
#include "import/ImportSummary.h"
#include "platform/ComPtr.h"
#include "shape/Encoding.h"
#include "shape/EncodingAdvisor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orbis
{

struct TCoordSpace;
class TShapeFile;

/// The host as an import sees it: the automation root for the map database, the territory and
/// the map window, and the add-on services for the project tree and territory bounds.
struct TImportHost
{
    TComPtr<IOrbisApplication> Orbis;
    TZ7MapProject MapProject;
    TZ7GISDatabase GISDatabase;
};

/// How a file that cannot be opened is refused: with the readers' own texts, as the wizard shows
/// them, or with a text that also names the file at fault and what is wrong with it, as a command
/// line needs.
enum class TOpenFaults
{
    ofReaderText,
    ofNamingFile,
};

/// One import of a shapefile into the host's open map database: everything the import wizard
/// decides without windows, shared by the wizard and `orbis import`, so both give the same
/// result and the same log for the same file and choices.
///
/// In order: Open the file (the .cpg rule gives its encoding), show its Summary, check the file
/// against the project territory and grow the territory, resolve the target style, then Run the
/// import, which writes the engine's log lines and the final lines through the log sink.
class TImportSession
{
public:
    explicit TImportSession(TImportHost aHost);
    ~TImportSession();
    TImportSession(const TImportSession&) = delete;
    TImportSession& operator=(const TImportSession&) = delete;

    /// Opens the trio (.shp, .shx, .dbf) with the given encoding, replacing the file opened before;
    /// on a refusal nothing stays open and the reader's error is raised.
    void Open(const std::string& aFileName, TEncoding anEncoding, TOpenFaults aFaults = TOpenFaults::ofReaderText);
    void Close();
    bool IsOpen() const { return static_cast<bool>(FShapeFile); }
    /// The open file; raises when none is open.
    TShapeFile& ShapeFile() const;
    TImportSummary Summary() const;

    /// The .cpg rule: the encoding the .cpg beside aFileName selects, otherwise aCurrent.
    static TEncoding EncodingAfterCodePageFile(const std::string& aFileName, TEncoding aCurrent);
    /// The encoding the .cpg beside aFileName selects, if it selects one.
    static std::optional<TEncoding> CodePageFileChoice(const std::string& aFileName);
    /// The code page the table's text is decoded with at the import.
    void SetEncoding(TEncoding anEncoding);
    /// Any code page of CodePageChoices(); beyond the original three the table's bytes are decoded
    /// straight to Unicode (TShapeFile::SetCodePage).
    void SetCodePage(std::uint32_t aCodePage);
    /// Whether records with Z or M import their X and Y as their 2D types (off: they are skipped).
    void SetImportZM(bool anImportZM);
    /// The encoding advisor's code page and reason for the open file (.cpg in any spelling, UTF-8
    /// text, language byte, then the text's statistics).
    TEncodingAdvice Advice() const;
    /// The summary's notes on the open file: Z and M, a damaged index, the coordinate system,
    /// fields sharing a host field, surplus rows (ShapeFileNotes).
    std::vector<std::string> Notes() const;

    /// Whether the file's bounds lie within the project territory.
    bool FitsTerritory() const;
    /// Grows the territory (the only one of the database, else the active map's) to hold the
    /// file's bounds, stores it and has the map redrawn. Bounds that are not finite numbers never
    /// reach the territory; a territory left without numbers for some side is not stored.
    void GrowTerritory() const;

    /// The first style of the project tree (by map, then layer); raises when the tree has none.
    std::string DefaultStyle() const;
    /// The style a text names: a local or global identifier of an existing style, else the name of
    /// a style (the first in project-tree order); empty text gives DefaultStyle. Raises
    /// "Стиль \"...\" не найден" when nothing matches.
    std::string ResolveStyle(const std::string& aText) const;

    /// Where the log lines go (the engine's lines about failed records and the final lines).
    void SetLog(std::function<void(const std::string&)> aLog);
    /// Imports every record into the style aStyleID through the transformation aSpace. aOnRecord,
    /// when set, runs after each record (ProcessedCount counts it) and may call RequestStop. Ends
    /// with the final log lines: an empty line, "Импорт завершен" or "Импорт прерван
    /// пользователем", an empty line, and the processed and imported counts.
    void Run(const std::string& aStyleID, const TCoordSpace& aSpace, const std::function<void()>& aOnRecord = {});
    /// Asks a running import to stop before its next record.
    void RequestStop();
    bool Stopped() const;

    std::int32_t FeatureCount() const;
    std::int32_t ProcessedCount() const;
    std::int32_t ImportedCount() const;

private:
    TComPtr<IOrbisDb> RequireDb() const;
    TComPtr<IOrbisArea> FindTerritoryArea() const;
    void Log(const std::string& aText) const;

    TImportHost FHost;
    std::unique_ptr<TShapeFile> FShapeFile;
    std::function<void(const std::string&)> FLog;
};

} // namespace orbis
