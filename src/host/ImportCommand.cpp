/*
 * Runs a shapefile import into a host map database from command-line options. RunImport parses the
 * encoding and the coordinate transform chain, opens or creates the database, and opens the
 * shapefile with a chosen code page. Before any record is read, it checks or grows the territory
 * against the file's bounds and resolves the target style. During the import, Ctrl+C sets
 * gStopRequested; the per-record callback turns that into the shapefile's escape flag and advances
 * the progress bar. Summary lines reach standard output only when ErrorLog is set.
 */
#include "host/ImportCommand.h"

#include "host/Cli.h"
#include "host/HostApplication.h"
#include "host/LocalId.h"
#include "host/ProgressBar.h"
#include "platform/OleCheck.h"
#include "shape/CodePageFile.h"
#include "shape/CodePageNames.h"
#include "shape/EncodingAdvisor.h"
#include "shape/Messages.h"
#include "shape/TextCompare.h"
#include "shape/ShapeFile.h"
#include "shape/ShapeInfo.h"
#include "transform/CoordSpace.h"
#include "transform/TransformData.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace orbis
{

namespace
{

volatile std::sig_atomic_t gStopRequested = 0;

extern "C" void OnInterrupt(int)
{
    gStopRequested = 1;
}

/// Ctrl+C asks the import to stop between records, as the wizard's "Прервать" does; the handler
/// resets itself, so a second Ctrl+C ends the process the ordinary way (committed batches stay).
class TInterruptGuard
{
public:
    // Clears any stop request left from an earlier import. It keeps the previous SIGINT action so
    // the destructor can restore it.
    TInterruptGuard()
    {
        gStopRequested = 0;
        struct sigaction action = {};
        action.sa_handler = OnInterrupt;
        action.sa_flags = static_cast<int>(SA_RESETHAND);
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &FPrevious);
    }
    ~TInterruptGuard() { sigaction(SIGINT, &FPrevious, nullptr); }
    TInterruptGuard(const TInterruptGuard&) = delete;
    TInterruptGuard& operator=(const TInterruptGuard&) = delete;

private:
    struct sigaction FPrevious;
};

/// The wizard's test: every edge of the file inside the territory; a comparison with a value
/// that is not a number counts as satisfied.
bool Fits(const TDRect& aFile, const TZ7AreaInfo& anArea)
{
    // The negated comparisons count NaN as inside. With aValue NaN, both NaN < aMin and NaN > aMax
    // are false, so the test passes.
    auto inside = [](double aValue, double aMin, double aMax)
    { return !(aValue < aMin) && !(aValue > aMax); };
    return inside(aFile.XMin, anArea.XMin, anArea.XMax) && inside(aFile.XMax, anArea.XMin, anArea.XMax) &&
           inside(aFile.YMin, anArea.YMin, anArea.YMax) && inside(aFile.YMax, anArea.YMin, anArea.YMax);
}

// The project info supplies the territory ID, whose bounds are then read from the database and
// compared with the file's.
bool TerritoryFits(THostApplication& anApp, const TDRect& aBounds)
{
    TZ7ProjectInfo project;
    OleCheck(static_cast<IZ7MapProject&>(anApp).GetProjectInfo(&project));
    TZ7AreaInfo area;
    OleCheck(static_cast<IZ7GISDatabase&>(anApp).GetAreaInfo(&project.AreaID, &area));
    return Fits(aBounds, area);
}

/// The wizard's GrowTerritory: the only territory of the database, else the active map's; its
/// bounds ordered, grown to the file's and stored, then the map redrawn. Bounds of the file that
/// are not numbers never reach the territory.
void GrowTerritory(THostApplication& anApp, const TDRect& aBounds)
{
    TComPtr<IOrbisDb> db;
    OleCheck(anApp.get_ActiveDb(db.Out()));
    TComPtr<IOrbisAreas> areas;
    OleCheck(db->get_Areas(areas.Out()));
    std::int32_t count = 0;
    OleCheck(areas->get_Count(&count));
    TComPtr<IOrbisArea> area;
    // A database with exactly one territory uses that territory. Otherwise the chain from project
    // view to map view, map and territory may stop at any null link, leaving area empty.
    if (count == 1)
        OleCheck(areas->Item(0, area.Out()));
    else
    {
        TComPtr<IOrbisProjectView> view;
        OleCheck(anApp.get_ActiveProjectView(view.Out()));
        TComPtr<IOrbisMapView> mapView;
        if (view)
            OleCheck(view->get_ActiveMap(mapView.Out()));
        TComPtr<IOrbisMap> map;
        if (mapView)
            OleCheck(mapView->get_Map(map.Out()));
        if (map)
            OleCheck(map->get_Area(area.Out()));
    }
    if (!area)
        return;
    double x1, y1, x2, y2;
    OleCheck(area->GetX1(&x1));
    OleCheck(area->GetY1(&y1));
    OleCheck(area->GetX2(&x2));
    OleCheck(area->GetY2(&y2));
    // The edges are ordered first, so x1 and y1 are the minima the growth below compares against.
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    // An edge moves only when the file reaches beyond it and the file's edge is a number. Example:
    // with x1 = 10 and XMin = 5, the test 10 <= 5 is false, so x1 becomes 5. A NaN territory edge
    // fails every comparison and so takes the file's value.
    auto grow = [](double& anEdge, double aFileEdge, bool aKeep)
    {
        if (!aKeep && !std::isnan(aFileEdge))
            anEdge = aFileEdge;
    };
    grow(x1, aBounds.XMin, x1 <= aBounds.XMin);
    grow(x2, aBounds.XMax, x2 >= aBounds.XMax);
    grow(y1, aBounds.YMin, y1 <= aBounds.YMin);
    grow(y2, aBounds.YMax, y2 >= aBounds.YMax);
    // A territory still without bounds (a file whose header holds no numbers) stays as it was.
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2))
        return;
    // The grown bounds are stored and committed with Update. Only then is the main window's map
    // window invalidated so it redraws.
    OleCheck(area->SetX1(x1));
    OleCheck(area->SetY1(y1));
    OleCheck(area->SetX2(x2));
    OleCheck(area->SetY2(y2));
    OleCheck(area->Update());
    TComPtr<IOrbisMainWindow> window;
    OleCheck(anApp.get_MainWindow(window.Out()));
    TComPtr<IOrbisMapWindow> mapWindow;
    OleCheck(window->get_MapWindow(mapWindow.Out()));
    OleCheck(mapWindow->Invalidate());
}

/// A global identifier: a 38-character space identifier followed by a 32-bit decimal number.
bool TryGlobalId(const std::string& aText, std::string& aSpace, std::int32_t& aNumber)
{
    if (aText.size() < 39)
        return false;
    const std::string digits = aText.substr(38);
    std::int64_t value = 0;
    for (const char c : digits)
    {
        // The limit is checked before each multiply, so value is at most 2147483647 when
        // multiplied and the int64 cannot overflow. Example: the digits 2147483648 pass the loop
        // but are refused by the final check.
        if (c < '0' || c > '9' || value > 0x7FFFFFFF)
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > 0x7FFFFFFF)
        return false;
    aSpace = aText.substr(0, 38);
    aNumber = static_cast<std::int32_t>(value);
    return true;
}

// Drops the text unless ErrorLog is set. Otherwise it writes the text and a newline to standard
// output.
void WriteLine(const TImportOptions& anOptions, const std::string& aText)
{
    if (!anOptions.ErrorLog)
        return;
    std::fwrite(aText.data(), 1, aText.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

// The word auto in any letter case means no forced code page. Any other text is looked up by
// CodePageOfName exactly as given, and an unknown name raises EUsageError.
std::optional<std::uint32_t> ParseEncodingOption(const std::string& aText)
{
    std::string folded = aText;
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (folded == "auto")
        return std::nullopt;
    if (const auto codePage = CodePageOfName(aText))
        return codePage;
    throw EUsageError("неизвестная кодировка " + aText + " (auto, 1251, 866, utf8, 1252, koi8-r, iso-8859-5, gbk...)");
}

// Resolution order: an empty style picks the first style in the tree. Otherwise it tries a local
// ID of an existing style, then a global ID whose space parses as a GUID and maps to an existing
// style. Last comes the first style with exactly that name in tree order; anything else raises
// EHostError.
std::string ResolveStyle(THostApplication& anApp, const std::string& aStyle)
{
    TMapDatabase& db = anApp.MapDb();
    // Styles in the order the project tree shows them: by map, then layer, then style.
    std::vector<const TStyleRecord*> ordered;
    for (const TMapRecord& map : db.Maps())
        for (const TLayerRecord& layer : db.Layers())
            if (layer.Map == map.Number)
                for (const TStyleRecord& style : db.Styles())
                    if (style.Layer == layer.Number)
                        ordered.push_back(&style);
    if (aStyle.empty())
    {
        if (ordered.empty())
            throw EHostError(HostMessages::Format(HostMessages::StyleNotFound, {""}));
        return FormatLocalId(ordered.front()->Number);
    }
    if (const auto number = OwnNumberOfLocalId(aStyle); number && db.FindStyle(*number))
        return FormatLocalId(*number);
    std::string space;
    std::int32_t globalNumber = 0;
    if (TryGlobalId(aStyle, space, globalNumber))
    {
        GUID guid;
        if (TryStringToGuid(space, guid))
        {
            const std::string local = db.LocalIdFromGlobal(space, globalNumber);
            if (const auto number = OwnNumberOfLocalId(local); number && db.FindStyle(*number))
                return local;
        }
    }
    for (const TStyleRecord* style : ordered)
        if (style->Name == aStyle)
            return FormatLocalId(style->Number);
    throw EHostError(HostMessages::Format(HostMessages::StyleNotFound, {aStyle}));
}

int RunImport(const TImportOptions& anOptions)
{
    // forced is empty when the option is absent and also when it is auto. In both cases the code
    // page is chosen from the file's contents below.
    const std::optional<std::uint32_t> forced =
        anOptions.Encoding ? ParseEncodingOption(*anOptions.Encoding) : std::nullopt;
    TCoordSpace space;
    InitCoordSpace(space);
    if (!anOptions.Transform.empty())
    {
        TTransformData chain;
        // A malformed chain becomes a usage error that carries the parser's message.
        try
        {
            chain.LoadFromStreamText(anOptions.Transform);
        }
        catch (const std::exception& e)
        {
            throw EUsageError(std::string("неверная цепочка преобразований: ") + e.what());
        }
        chain.AddToCoordSpace(space);
    }

    TComPtr<THostApplication> app(new THostApplication());
    app->OpenDatabase(anOptions.Database, TOpenMode::omCreateIfMissing);

    // The file is opened as Windows-1251, and its code page is replaced straight away by the
    // forced or advised one.
    const std::unique_ptr<TShapeFile> opened =
        OpenShapeFileNamingFaults(anOptions.ShapeFile, TEncoding::enWindows1251);
    TShapeFile& shapeFile = *opened;
    if (forced)
        shapeFile.SetCodePage(*forced);
    else
    {
        const TEncodingAdvice advice = AdviseEncodingOfFile(anOptions.ShapeFile);
        shapeFile.SetCodePage(advice.CodePage);
        std::cerr << FormatMessage(SAdviceChosen, {CodePageCaption(advice.CodePage), advice.Reason}) << "\n";
    }
    shapeFile.SetImportZM(anOptions.WithZM);
    for (const std::string& note : ShapeFileNotes(shapeFile, anOptions.WithZM))
        std::cerr << note << "\n";
    shapeFile.SetWriteMessage([&](const std::string& aText) { WriteLine(anOptions, aText); });

    // With GrowTerritory off, a territory smaller than the file only produces a warning, and the
    // import still runs.
    if (anOptions.GrowTerritory)
        GrowTerritory(*app.Get(), shapeFile.Bounds());
    else if (!TerritoryFits(*app.Get(), shapeFile.Bounds()))
        std::cerr << HostMessages::TerritoryTooSmall << "\n";

    // The style is resolved before Init, so an unknown style raises before any record is imported.
    const std::string style = ResolveStyle(*app.Get(), anOptions.Style);

    TComPtr<IOrbisDb> db;
    OleCheck(app->get_ActiveDb(db.Out()));
    shapeFile.Init(db);
    // Clears the escape flag. The callback below sets it to end the import between records.
    shapeFile.SetEscape(false);
    // The bar counts up to the file's feature count on stderr. It is interactive only when stderr
    // is a terminal.
    TProgressBar progress(stderr, shapeFile.FeatureCount(), isatty(STDERR_FILENO) == 1);
    {
        // The guard's scope ends with Import, so the previous SIGINT action is back before the bar
        // is finished.
        TInterruptGuard interrupts;
        shapeFile.Import(
            [&](void*)
            {
                if (gStopRequested)
                    shapeFile.SetEscape(true);
                progress.Update(shapeFile.ProcessedCount());
            },
            style, space);
    }
    progress.Finish();

    WriteLine(anOptions, "");
    // An escape flag still set after Import tells a stopped run from a finished one. Both kinds of
    // run return 0.
    WriteLine(anOptions, shapeFile.Escape() ? HostMessages::ImportStopped : HostMessages::ImportFinished);
    WriteLine(anOptions, "");
    WriteLine(anOptions, HostMessages::Format(HostMessages::ProcessedCount,
                                              {std::to_string(shapeFile.ProcessedCount())}));
    WriteLine(anOptions,
              HostMessages::Format(HostMessages::ImportedCount, {std::to_string(shapeFile.ImportedCount())}));
    std::fflush(stdout);
    return 0;
}

} // namespace orbis
