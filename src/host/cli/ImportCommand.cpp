#include "host/cli/ImportCommand.h"

#include "base/MessageFormat.h"
#include "addon/Z7ErrorService.h"
#include "host/cli/Cli.h"
#include "host/objects/HostApplication.h"
#include "host/cli/ProgressBar.h"
#include "import/ImportMessages.h"
#include "import/ImportSession.h"
#include "shape/CodePageNames.h"
#include "shape/Messages.h"
#include "transform/CoordSpace.h"
#include "transform/TransformData.h"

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

/// The import session's view of this host: the automation root and the add-on services, all on
/// the one application object; failing service calls leave their text in its error service.
TImportHost ImportHostOf(THostApplication& anApp)
{
    SetHostErrorService(TComPtr<IZ7ErrorInfo>(static_cast<IZ7ErrorInfo*>(&anApp)));
    TImportHost host;
    host.Orbis = TComPtr<IOrbisApplication>(static_cast<IOrbisApplication*>(&anApp));
    host.MapProject.Assign(TComPtr<IZ7MapProject>(static_cast<IZ7MapProject*>(&anApp)));
    host.GISDatabase.Assign(TComPtr<IZ7GISDatabase>(static_cast<IZ7GISDatabase*>(&anApp)));
    return host;
}

void WriteLine(const TImportOptions& anOptions, const std::string& aText)
{
    if (!anOptions.ErrorLog)
        return;
    std::fwrite(aText.data(), 1, aText.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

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

int RunImport(const TImportOptions& anOptions)
{
    // Checked before any work, like every option.
    const std::optional<std::uint32_t> forcedCodePage =
        anOptions.Encoding ? ParseEncodingOption(*anOptions.Encoding) : std::nullopt;
    TCoordSpace space;
    InitCoordSpace(space);
    if (!anOptions.Transform.empty())
    {
        TTransformData chain;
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
    TImportSession session(ImportHostOf(*app.Get()));
    struct TErrorServiceReset
    {
        ~TErrorServiceReset() { SetHostErrorService({}); }
    } errorServiceReset;

    session.Open(anOptions.ShapeFile, TEncoding::enWindows1251, TOpenFaults::ofNamingFile);
    // A code page given on the command line is taken as it is; otherwise the advisor chooses (a
    // .cpg first, in any spelling) and says what it chose and why.
    if (forcedCodePage)
        session.SetCodePage(*forcedCodePage);
    else
    {
        const TEncodingAdvice advice = session.Advice();
        session.SetCodePage(advice.CodePage);
        std::cerr << FormatMessage(SAdviceChosen, {CodePageCaption(advice.CodePage), advice.Reason}) << "\n";
    }
    session.SetImportZM(anOptions.WithZM);
    for (const std::string& note : session.Notes())
        std::cerr << note << "\n";
    session.SetLog([&](const std::string& aText) { WriteLine(anOptions, aText); });

    if (anOptions.GrowTerritory)
        session.GrowTerritory();
    else if (!session.FitsTerritory())
        std::cerr << ImportMessages::TerritoryTooSmall << "\n";

    const std::string style = session.ResolveStyle(anOptions.Style);

    TProgressBar progress(stderr, session.FeatureCount(), isatty(STDERR_FILENO) == 1);
    {
        TInterruptGuard interrupts;
        session.Run(style, space,
                    [&]
                    {
                        if (gStopRequested)
                            session.RequestStop();
                        progress.Update(session.ProcessedCount());
                    });
    }
    progress.Finish();
    std::fflush(stdout);
    return 0;
}

} // namespace orbis
