/*
 * Tests of the host's add-on menus and main window. SplitMenuPath turns a backslash path into menu
 * captions, ShortCutToKeySequence maps a platform shortcut number onto a Qt key sequence, and
 * AddMenuAction builds nested menus from those parts, reusing menus that already exist. The
 * fixture gives each test its own temporary folder and points ORBIS_REGISTRY at a file inside it,
 * and the window tests register add-ons and open their map file there.
 */
#include "host/gui/AddonMenus.h"
#include "host/gui/HostMainWindow.h"
#include "host/gui/MapView.h"

#include "host/addons/AddonLoader.h"
#include "platform/Registry.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace orbis
{
namespace
{

TEST(AddonMenusTest, MenuPathSplitsOnBackslashesKeepingAccelerators)
{
    struct TCase
    {
        const char* Path;
        QStringList Parts;
    };
    // Leading, trailing and doubled backslashes yield no empty parts, ampersands stay in the
    // captions, and an empty path gives an empty list.
    const TCase cases[] = {
        {"&Сервис\\&Импорт\\Shape...", {"&Сервис", "&Импорт", "Shape..."}},
        {"\\&Файл\\\\Выход\\", {"&Файл", "Выход"}},
        {"Один", {"Один"}},
        {"", {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SplitMenuPath(QString::fromUtf8(c.Path)), c.Parts) << c.Path;
}

TEST(AddonMenusTest, ShortCutsOfThePlatformEncoding)
{
    // According to the expected values, 0x4000 adds Ctrl, 0x2000 Shift and 0x8000 Alt, and the
    // rest is the key code, with 0x71 giving F2. Zero, and a code with no Qt key, give an empty
    // sequence.
    EXPECT_EQ(ShortCutToKeySequence(0), QKeySequence());
    EXPECT_EQ(ShortCutToKeySequence(0x4000 | 'I'), QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_EQ(ShortCutToKeySequence(0x2000 | 0x8000 | 0x71), QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_F2));
    EXPECT_EQ(ShortCutToKeySequence(0x20), QKeySequence()) << "no counterpart";
}

TEST(AddonMenusTest, MacrosShareTheMenusOfTheirPaths)
{
    QMenuBar bar;
    QAction* shape = AddMenuAction(bar, SplitMenuPath(QString::fromUtf8("&Сервис\\&Импорт\\Shape...")));
    QAction* dbf = AddMenuAction(bar, SplitMenuPath(QString::fromUtf8("&Сервис\\&Импорт\\DBF...")));
    QAction* other = AddMenuAction(bar, SplitMenuPath(QString::fromUtf8("&Сервис\\Другое")));
    // An empty part list adds nothing and returns null.
    EXPECT_EQ(AddMenuAction(bar, {}), nullptr);
    ASSERT_EQ(bar.actions().size(), 1);
    // The two Import actions share one submenu under a single Service menu, which holds that
    // submenu and then the Other action, in the order they were added.
    QMenu* service = bar.actions().first()->menu();
    ASSERT_EQ(service->actions().size(), 2);
    QMenu* import = service->actions().first()->menu();
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->actions(), QList<QAction*>({shape, dbf}));
    EXPECT_EQ(service->actions().last(), other);
}

class HostWindowTest : public ::testing::Test
{
protected:
    HostWindowTest()
    {
        std::random_device random;
        // create_directory returns false when the folder already exists, so new random names are
        // drawn until one is free.
        do
            Folder = std::filesystem::temp_directory_path() / ("orbis-gui-" + std::to_string(random()));
        while (!std::filesystem::create_directory(Folder));
        setenv("ORBIS_REGISTRY", (Folder / "registry.reg").c_str(), 1);
    }
    ~HostWindowTest() override
    {
        unsetenv("ORBIS_REGISTRY");
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(Folder, error);
    }
    std::string File(const char* aName) const { return (Folder / aName).string(); }

    std::filesystem::path Folder;
};

TEST_F(HostWindowTest, InactiveAddOnsStayUnloadedAndBrokenOnesAreReported)
{
    // The test module is registered inactive, and a second key under AddOns names a broken add-on
    // that is marked active but holds only a name and an Active value.
    RegisterAddOnModule(MODULE_FILE, "", false);
    TRegistry registry(TRegistryRoot::rrLocalMachine);
    ASSERT_TRUE(
        registry.OpenKey("\\Software\\Norda\\GIS\\AddOns\\{11111111-2222-3333-4444-555555555555}", true));
    registry.WriteString("", "Сломанное");
    registry.WriteString("Active", "1");

    THostMainWindow window(File("map.sqlite"));
    window.LoadAddons();
    EXPECT_TRUE(window.Addons().empty());
    EXPECT_EQ(window.MacroAction("ImportShape"), nullptr);
    // The inactive module stays unloaded and adds no macro, while the broken entry is reported
    // exactly once, prefixed with its name and a colon.
    ASSERT_EQ(window.AddonErrors().size(), 1);
    EXPECT_TRUE(window.AddonErrors().first().startsWith(QString::fromUtf8("Сломанное: ")))
        << window.AddonErrors().first().toStdString();
}

TEST_F(HostWindowTest, ActiveAddOnGetsItsMenuAndTheWindowHandles)
{
    RegisterAddOnModule(MODULE_FILE, "", true);
    THostMainWindow window(File("map.sqlite"));
    window.LoadAddons();
    ASSERT_EQ(window.Addons().size(), 1);
    QAction* action = window.MacroAction("ImportShape");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->statusTip(), QString::fromUtf8("Импорт Shape-файла"));
    // The host service hands out the main window's native handle.
    HWND mainWindow = 0;
    window.Host().GetMainWindow(&mainWindow);
    EXPECT_EQ(mainWindow, static_cast<HWND>(window.winId()));
}

TEST_F(HostWindowTest, InvalidateRedrawsTheMap)
{
    THostMainWindow window(File("map.sqlite"));
    const int before = window.MapView()->ReloadCount();
    // InvalidateMap reloads the map view exactly once, and the project tree holds one top-level
    // node.
    window.Host().InvalidateMap();
    EXPECT_EQ(window.MapView()->ReloadCount(), before + 1);
    EXPECT_EQ(window.ProjectTree()->topLevelItemCount(), 1);
}

} // namespace
} // namespace orbis
