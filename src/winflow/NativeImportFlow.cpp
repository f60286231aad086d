// The macro "ImportShape" of the Windows module: the import wizard's decisions in the system's
// own windows (the Qt wizard is not part of this build). The same import session runs it.

#include "module/ImportWizard.h"

#include "NativeDialogs.h"

#include "addon/AddonWindows.h"
#include "addon/Messages.h"
#include "base/Error.h"
#include "import/ImportMessages.h"
#include "import/ImportSession.h"
#include "import/ImportSummary.h"
#include "module/ZuzivEroza.h"
#include "platform/CodePages.h"
#include "platform/OleCheck.h"
#include "platform/WideString.h"
#include "shape/CodePageNames.h"
#include "transform/CoordSpace.h"

#include <vector>

namespace orbis
{

namespace
{

struct TStyleEntry
{
    std::string Id;
    std::string Name;
};

/// The project's styles by map, then layer, as the services list them, with their names.
std::vector<TStyleEntry> ProjectStyles(TZuzivEroza& anAddon, IOrbisDb& aDb)
{
    std::vector<TStyleEntry> styles;
    TZ7IDsList maps;
    anAddon.MapProject().GetMaps(maps);
    for (std::int32_t i = 0; i < maps.GetCount(); ++i)
    {
        TZ7ID mapId;
        maps.GetItem(i, mapId);
        TZ7IDsList layers;
        anAddon.GISDatabase().GetMapLayers(mapId.Bytes(), layers);
        for (std::int32_t j = 0; j < layers.GetCount(); ++j)
        {
            TZ7ID layerId;
            layers.GetItem(j, layerId);
            TZ7IDsList layerStyles;
            anAddon.GISDatabase().GetLayerStyles(layerId.Bytes(), layerStyles);
            for (std::int32_t k = 0; k < layerStyles.GetCount(); ++k)
            {
                TZ7ID styleId;
                layerStyles.GetItem(k, styleId);
                TStyleEntry entry{AnsiToUtf8(styleId.Bytes()), {}};
                TComPtr<IOrbisStyle> style;
                OleCheck(aDb.GetStyle(TBStr(entry.Id).Get(), style.Out()));
                TBStr name;
                if (style)
                    OleCheck(style->get_Name(name.Out()));
                entry.Name = name.Empty() ? entry.Id : name.ToUtf8();
                styles.push_back(std::move(entry));
            }
        }
    }
    return styles;
}

std::size_t CodePageIndex(std::uint32_t aCodePage)
{
    const auto& choices = CodePageChoices();
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].CodePage == aCodePage)
            return i;
    return 0;
}

} // namespace

void RunImportWizard(TZuzivEroza& anAddon)
{
    // Without the host or its open database the flow could only fail later; it does not start,
    // and the error reaches the host through the add-on's error report.
    TComPtr<IOrbisApplication> orbis = anAddon.GetOrbis();
    if (!orbis)
        throw EError(messages::ServiceNotConnected);
    TComPtr<IOrbisDb> db;
    OleCheck(orbis->get_ActiveDb(db.Out()));
    if (!db)
        throw EError(messages::DatabaseClosed);

    const std::uintptr_t owner = DllFormOwnerWindow();
    const std::optional<std::string> fileName = winflow::AskShapeFileName(owner);
    if (!fileName)
        return;

    TImportSession session(TImportHost{orbis, anAddon.MapProject(), anAddon.GISDatabase()});
    const TEncoding encoding = TImportSession::EncodingAfterCodePageFile(*fileName, TEncoding::enWindows1251);
    session.Open(*fileName, encoding);

    std::vector<std::string> codePages;
    for (const TCodePageChoice& choice : CodePageChoices())
        codePages.emplace_back(choice.Caption);
    const std::vector<TStyleEntry> styles = ProjectStyles(anAddon, *db.Get());
    if (styles.empty())
        throw EError("В проекте нет стилей");
    std::vector<std::string> styleNames;
    for (const TStyleEntry& style : styles)
        styleNames.push_back(style.Name);
    const std::optional<winflow::TImportChoice> choice = winflow::AskImportChoice(
        owner, ShapeInfoText(*fileName, encoding), codePages, CodePageIndex(CodePageOfEncoding(encoding)),
        styleNames, 0);
    if (!choice)
        return;
    session.SetCodePage(CodePageChoices()[choice->CodePageIndex].CodePage);
    // As in the wizard: a file outside the project territory asks before the territory grows.
    if (!session.FitsTerritory() &&
        !winflow::AskYesNo(owner, std::string(ImportMessages::TerritoryTooSmall) + "\n" +
                                      ImportMessages::GrowTerritoryQuestion))
        return;
    session.GrowTerritory();

    winflow::TProgressWindow progress(owner, session.FeatureCount());
    session.SetLog([&](const std::string& aLine) { progress.Log(aLine); });
    TCoordSpace space;
    InitCoordSpace(space);
    session.Run(styles[choice->StyleIndex].Id, space,
                [&]
                {
                    if (progress.Step(session.ProcessedCount()))
                        session.RequestStop();
                });
    progress.WaitForClose();
}

} // namespace orbis
