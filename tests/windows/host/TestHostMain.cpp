// The Windows test host: a console program that stands in for the desktop GIS where the import
// engine and the module run under Wine. Its host interfaces live in memory.
//
//   orbis_wintest_host import SHP STYLE LOG_FILE JSON_FILE
//       the import `orbis import SHP --style NAME` makes, where STYLE is 1, 2 or 3 for "Точки",
//       "Линии", "Полигоны" (Wine passes only the Unix locale's characters in arguments): the log
//       into LOG_FILE, the objects and attribute tables as JSON into JSON_FILE
//   orbis_wintest_host dbf CODEPAGE OUT_FOLDER DBF...
//       `orbis dbf DBF [--codepage CODEPAGE]` (0: the table's own code page) for each table, into
//       OUT_FOLDER\<table file name>.json; a table that cannot be read gives "error: <message>"

#include "TestServices.h"
#include "support/WinProcess.h"

#include "dbf/DbfReport.h"
#include "import/ImportSession.h"
#include "transform/CoordSpace.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace orbis;

namespace
{

int Import(const std::string& aFile, const std::string& aStyle, const std::string& aLogFile,
           const std::string& aJsonFile)
{
    wintest::TTestScene scene;
    TImportHost host;
    host.Orbis = scene.Host.Application();
    host.MapProject.Assign(TComPtr<IZ7MapProject>(static_cast<IZ7MapProject*>(scene.Services.get())));
    host.GISDatabase.Assign(TComPtr<IZ7GISDatabase>(static_cast<IZ7GISDatabase*>(scene.Services.get())));

    std::string log;
    {
        TImportSession session(host);
        session.Open(aFile, TEncoding::enWindows1251, TOpenFaults::ofNamingFile);
        session.SetCodePage(session.Advice().CodePage);
        session.SetLog([&](const std::string& aText) { log += aText + "\n"; });
        const char* const names[] = {"Точки", "Линии", "Полигоны"};
        const unsigned long index = std::stoul(aStyle);
        if (index < 1 || index > 3)
            throw std::out_of_range("style " + aStyle);
        const std::string style = session.ResolveStyle(names[index - 1]);
        session.GrowTerritory();
        TCoordSpace space;
        InitCoordSpace(space);
        session.Run(style, space);
    }
    if (!wintest::WriteWholeFile(aLogFile, log) || !wintest::WriteWholeFile(aJsonFile, wintest::ObjectsJson(scene)))
    {
        std::fputs("cannot write the output\n", stderr);
        return 1;
    }
    return 0;
}

int Dbf(const std::string& aCodePage, const std::string& anOutFolder, const std::vector<std::string>& aFiles)
{
    const unsigned long codePage = std::stoul(aCodePage);
    const std::optional<std::uint32_t> chosen =
        codePage == 0 ? std::nullopt : std::optional<std::uint32_t>(static_cast<std::uint32_t>(codePage));
    int status = 0;
    for (const std::string& file : aFiles)
    {
        std::string report;
        try
        {
            report = DbfToJson(file, chosen) + "\n";
        }
        catch (const std::exception& e)
        {
            report = std::string("error: ") + e.what() + "\n";
        }
        const std::string name = file.substr(file.find_last_of("\\/") + 1);
        if (!wintest::WriteWholeFile(anOutFolder + "\\" + name + ".json", report))
            status = 1;
    }
    return status;
}

} // namespace

int main()
{
    const std::vector<std::string> args = wintest::CommandLineArguments();
    try
    {
        if (args.size() == 6 && args[1] == "import")
            return Import(args[2], args[3], args[4], args[5]);
        if (args.size() >= 4 && args[1] == "dbf")
            return Dbf(args[2], args[3], {args.begin() + 4, args.end()});
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fputs("usage: orbis_wintest_host import SHP STYLE LOG JSON | dbf CODEPAGE OUT_FOLDER DBF...\n", stderr);
    return 2;
}
