/*
 * Runs one shapefile import against the host's map database for both the wizard and the command
 * line. The session owns at most one open TShapeFile, and most operations act on it. Territory
 * work reads bounds through the add-on services, then finds and writes the area through the
 * automation root. Style resolution walks the project tree through the add-on services and reads
 * names from the database. Run drives the reader's import and sends its messages and the closing
 * lines to the single log sink. Methods that need the file raise when none is open; the setters
 * and counters quietly do nothing or give 0 instead.
 */
#include "import/ImportSession.h"

#include "addon/Messages.h"
#include "addon/OrbisAPIHelper.h"
#include "addon/OrbisDbHelper.h"
#include "base/InternalError.h"
#include "base/MessageFormat.h"
#include "import/ImportMessages.h"
#include "import/Territory.h"
#include "platform/CodePages.h"
#include "platform/OleCheck.h"
#include "platform/WideString.h"
#include "shape/CodePageFile.h"
#include "shape/ShapeNotes.h"
#include "shape/OpenShapeFile.h"
#include "shape/ShapeFile.h"
#include "transform/CoordSpace.h"

#include <vector>

namespace orbis
{

TImportSession::TImportSession(TImportHost aHost) : FHost(std::move(aHost)) {}

TImportSession::~TImportSession() = default;

void TImportSession::Open(const std::string& aFileName, TEncoding anEncoding, TOpenFaults aFaults)
{
    // The old file is released before the new one is built, so if opening throws, nothing stays
    // open and IsOpen turns false.
    FShapeFile.reset();
    FShapeFile = aFaults == TOpenFaults::ofNamingFile ? OpenShapeFileNamingFaults(aFileName, anEncoding)
                                                      : std::make_unique<TShapeFile>(aFileName, anEncoding);
    // The reader's messages go through Log, which reads FLog at each call, so SetLog may be called
    // before or after Open.
    FShapeFile->SetWriteMessage([this](const std::string& aText) { Log(aText); });
}

void TImportSession::Close()
{
    FShapeFile.reset();
}

TShapeFile& TImportSession::ShapeFile() const
{
    // Summary, Advice, Notes, FitsTerritory, GrowTerritory and Run all come through here, so each
    // of them raises the same way when no file is open.
    if (!FShapeFile)
        throw EInternal("файл не открыт", "TImportSession.ShapeFile");
    return *FShapeFile;
}

TImportSummary TImportSession::Summary() const
{
    return SummaryOf(ShapeFile());
}

TEncoding TImportSession::EncodingAfterCodePageFile(const std::string& aFileName, TEncoding aCurrent)
{
    return ApplyCodePageFile(aFileName, aCurrent);
}

std::optional<TEncoding> TImportSession::CodePageFileChoice(const std::string& aFileName)
{
    return ReadCodePageFile(aFileName).Encoding;
}

void TImportSession::SetEncoding(TEncoding anEncoding)
{
    // With no file open the choice is dropped rather than kept for later, so the encoding for a
    // new file must be passed to Open.
    if (FShapeFile)
        FShapeFile->SetEncoding(anEncoding);
}

void TImportSession::SetCodePage(std::uint32_t aCodePage)
{
    if (FShapeFile)
        FShapeFile->SetCodePage(aCodePage);
}

void TImportSession::SetImportZM(bool anImportZM)
{
    if (FShapeFile)
        FShapeFile->SetImportZM(anImportZM);
}

TEncodingAdvice TImportSession::Advice() const
{
    return AdviseEncodingOfFile(ShapeFile().FileName());
}

std::vector<std::string> TImportSession::Notes() const
{
    return ShapeFileNotes(ShapeFile(), ShapeFile().ImportZM());
}

TComPtr<IOrbisDb> TImportSession::RequireDb() const
{
    TComPtr<IOrbisDb> db;
    // Without an automation root, db stays empty and the caller gets the same DatabaseClosed error
    // as for a closed database.
    if (FHost.Orbis)
        OleCheck(FHost.Orbis->get_ActiveDb(db.Out()));
    if (!db)
        throw EError(messages::DatabaseClosed);
    return db;
}

bool TImportSession::FitsTerritory() const
{
    // The project's AreaID selects the area record in the GIS database, and that record's min/max
    // corners form the territory. For example, a territory of 0..100 and a file XMin of -5 does
    // not fit.
    TZ7ProjectInfo project{};
    FHost.MapProject.GetProjectInfo(project);
    TZ7AreaInfo area{};
    FHost.GISDatabase.GetAreaInfo(project.AreaID.Bytes(), area);
    return BoundsFitTerritory(ShapeFile().Bounds(), TDRect{area.XMin, area.YMin, area.XMax, area.YMax});
}

TComPtr<IOrbisArea> TImportSession::FindTerritoryArea() const
{
    TComPtr<IOrbisArea> result;
    TComPtr<IOrbisAreas> areas;
    OleCheck(RequireDb()->get_Areas(areas.Out()));
    std::int32_t count = 0;
    if (areas)
        OleCheck(areas->get_Count(&count));
    // The only area of the database is taken directly. With none or several (or a null Areas list,
    // which leaves count at 0), the area of the active project view's active map is used instead.
    if (count == 1)
    {
        OleCheck(areas->Item(0, result.Out()));
        return result;
    }
    TComPtr<IOrbisProjectView> view;
    // FHost.Orbis is non-null here, because RequireDb above would have raised without it. Any
    // missing link in the view→map→area chain returns an empty pointer, which makes GrowTerritory
    // do nothing.
    OleCheck(FHost.Orbis->get_ActiveProjectView(view.Out()));
    if (!view)
        return result;
    TComPtr<IOrbisMapView> mapView;
    OleCheck(view->get_ActiveMap(mapView.Out()));
    if (!mapView)
        return result;
    TComPtr<IOrbisMap> map;
    OleCheck(mapView->get_Map(map.Out()));
    if (map)
        OleCheck(map->get_Area(result.Out()));
    return result;
}

void TImportSession::GrowTerritory() const
{
    const TDRect bounds = ShapeFile().Bounds();
    TComPtr<IOrbisArea> area = FindTerritoryArea();
    if (!area)
        return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    OleCheck(area->GetX1(&x1));
    OleCheck(area->GetY1(&y1));
    OleCheck(area->GetX2(&x2));
    OleCheck(area->GetY2(&y2));
    // For example, an area with X1=10 and X2=0 and a file spanning -5..20 is first normalised to
    // 0..10 and then grown to X1=-5, X2=20, so the area is stored with min before max.
    const TGrownArea grown = GrowArea(x1, y1, x2, y2, bounds);
    // Neither the territory nor the file gives a number for some side: the territory stays as it
    // was rather than be stored half-defined.
    if (!grown.X1 || !grown.Y1 || !grown.X2 || !grown.Y2)
        return;
    OleCheck(area->SetX1(*grown.X1));
    OleCheck(area->SetY1(*grown.Y1));
    OleCheck(area->SetX2(*grown.X2));
    OleCheck(area->SetY2(*grown.Y2));
    // The corners are stored only after all four setters have run. The map window is then
    // invalidated so the new territory is drawn; without a main window or map window, the redraw
    // is skipped.
    OleCheck(area->Update());
    TComPtr<IOrbisMainWindow> mainWindow;
    OleCheck(FHost.Orbis->get_MainWindow(mainWindow.Out()));
    TComPtr<IOrbisMapWindow> mapWindow;
    if (mainWindow)
        OleCheck(mainWindow->get_MapWindow(mapWindow.Out()));
    if (mapWindow)
        OleCheck(mapWindow->Invalidate());
}

namespace
{

/// Every style of the project tree, by map, then layer, in the services' order.
std::vector<std::string> StylesInTreeOrder(const TImportHost& aHost)
{
    std::vector<std::string> styles;
    TZ7IDsList maps;
    aHost.MapProject.GetMaps(maps);
    for (std::int32_t i = 0; i < maps.GetCount(); ++i)
    {
        TZ7ID mapId;
        maps.GetItem(i, mapId);
        TZ7IDsList layers;
        aHost.GISDatabase.GetMapLayers(mapId.Bytes(), layers);
        for (std::int32_t j = 0; j < layers.GetCount(); ++j)
        {
            TZ7ID layerId;
            layers.GetItem(j, layerId);
            TZ7IDsList layerStyles;
            aHost.GISDatabase.GetLayerStyles(layerId.Bytes(), layerStyles);
            for (std::int32_t k = 0; k < layerStyles.GetCount(); ++k)
            {
                TZ7ID styleId;
                layerStyles.GetItem(k, styleId);
                // Identifiers are converted from the add-on's ANSI bytes to UTF-8. A style listed
                // under several layers appears once per layer; each lookup here takes the first
                // occurrence, so the duplicates do not matter.
                styles.push_back(AnsiToUtf8(styleId.Bytes()));
            }
        }
    }
    return styles;
}

} // namespace

std::string TImportSession::DefaultStyle() const
{
    const std::vector<std::string> styles = StylesInTreeOrder(FHost);
    // With no style anywhere in the tree, the error text is filled with an empty name.
    if (styles.empty())
        throw EError(FormatMessage(ImportMessages::StyleNotFound, {""}));
    return styles.front();
}

std::string TImportSession::ResolveStyle(const std::string& aText) const
{
    // Empty text returns before RequireDb, so the default style is found without asking for a
    // database.
    if (aText.empty())
        return DefaultStyle();
    const TComPtr<IOrbisDb> db = RequireDb();
    // An identifier first, when the text has the form of one: a name of that form that is no
    // style's identifier is still looked up as a name below.
    if (TOrbisDbHelper::HasIdentifierForm(aText))
    {
        TOrbisAPIHelper helper(FHost.Orbis);
        // A text of identifier form that names no style falls through to the name search below.
        if (helper.TryGetStyle(aText))
            return helper.ToLocalId(aText);
    }
    for (const std::string& id : StylesInTreeOrder(FHost))
    {
        TComPtr<IOrbisStyle> style;
        OleCheck(db->GetStyle(TBStr(id).Get(), style.Out()));
        TBStr name;
        if (style)
            OleCheck(style->get_Name(name.Out()));
        // The match is an exact comparison of UTF-8 bytes. A style the database does not return is
        // skipped, and the first match in tree order wins.
        if (style && name.ToUtf8() == aText)
            return id;
    }
    throw EError(FormatMessage(ImportMessages::StyleNotFound, {aText}));
}

void TImportSession::SetLog(std::function<void(const std::string&)> aLog)
{
    FLog = std::move(aLog);
}

void TImportSession::Log(const std::string& aText) const
{
    if (FLog)
        FLog(aText);
}

void TImportSession::Run(const std::string& aStyleID, const TCoordSpace& aSpace,
                         const std::function<void()>& aOnRecord)
{
    TShapeFile& shapeFile = ShapeFile();
    // Clears any stop request left over from an earlier Run, so it cannot carry into this one.
    shapeFile.SetEscape(false);
    // The database is required before the first record is touched, so a closed database raises
    // before any import work starts.
    shapeFile.Init(RequireDb());
    shapeFile.Import(
        [&](void*)
        {
            if (aOnRecord)
                aOnRecord();
        },
        aStyleID, aSpace);
    Log("");
    // Escape is read after Import returns, so a RequestStop made from aOnRecord shows here as a
    // stopped import.
    Log(shapeFile.Escape() ? ImportMessages::ImportStopped : ImportMessages::ImportFinished);
    Log("");
    Log(FormatMessage(ImportMessages::ProcessedCount, {std::to_string(shapeFile.ProcessedCount())}));
    Log(FormatMessage(ImportMessages::ImportedCount, {std::to_string(shapeFile.ImportedCount())}));
}

void TImportSession::RequestStop()
{
    // With nothing open there is nothing to stop, and the call does nothing.
    if (FShapeFile)
        FShapeFile->SetEscape(true);
}

bool TImportSession::Stopped() const
{
    return FShapeFile && FShapeFile->Escape();
}

std::int32_t TImportSession::FeatureCount() const
{
    // Unlike Summary, the counters give 0 instead of raising when no file is open.
    return FShapeFile ? FShapeFile->FeatureCount() : 0;
}

std::int32_t TImportSession::ProcessedCount() const
{
    return FShapeFile ? FShapeFile->ProcessedCount() : 0;
}

std::int32_t TImportSession::ImportedCount() const
{
    return FShapeFile ? FShapeFile->ImportedCount() : 0;
}

} // namespace orbis
