/*
 * Starts the Qt desktop window over one database and registers the `gui` command that launches it,
 * together with the render command. RunGui checks for a display, builds a QApplication from a
 * fixed one-entry argument list, and installs Qt's Russian translations when they can be found. It
 * then creates the main window, which opens the database, loads the add-ons into its menus, and
 * runs the event loop until the window closes.
 */
#include "host/gui/GuiCommand.h"

#include "host/gui/HostMainWindow.h"
#include "host/gui/RenderCommand.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orbis
{

int RunGui(const std::string& aDbFile)
{
    // Checked before QApplication exists, so a missing display surfaces as an EError the command
    // layer can report, instead of Qt failing to find a platform plugin.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        throw EError("Нет графической среды: задайте DISPLAY или QT_QPA_PLATFORM");
    // QApplication keeps references to argc and argv, so both must outlive it; the local array is
    // writable and ends in nullptr as Qt expects.
    int argc = 1;
    char name[] = "orbis";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8("Орбис"));
    // Standard dialogs in Russian when Qt's translations are installed; English otherwise.
    QTranslator translator;
    if (translator.load(QLocale(QLocale::Russian), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);
    // The window opens the database in its constructor; add-ons load only after that, so their
    // macros have a host with an open database.
    THostMainWindow window(aDbFile);
    window.LoadAddons();
    window.show();
    return QApplication::exec();
}

void RegisterGuiCommand(TCommandTable& aTable)
{
    aTable.Add({"gui", "gui [--db ФАЙЛ]",
                [](const std::vector<std::string>& anArgs)
                {
                    const TCliArgs args(anArgs, {{"--db", 1}});
                    args.AtMost(0);
                    // With no --db given the file orbis.sqlite in the current folder is used; the
                    // window creates it when missing.
                    return RunGui(args.Value("--db", "orbis.sqlite"));
                },
                "открывает окно карты; меню — из макросов зарегистрированных расширений",
                "Параметры:\n"
                "  --db ФАЙЛ   база данных: файл (по умолчанию orbis.sqlite) или адрес postgresql://\n"
                "Пример:\n"
                "  orbis gui --db проект.sqlite\n"
                "  orbis gui --db postgresql:///orbis?host=/run/postgresql\n"});
    RegisterRenderCommand(aTable);
}

} // namespace orbis
