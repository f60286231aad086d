// ZuzivEroza.dll registered the way Windows registers servers: regsvr32 calls its
// DllRegisterServer/DllUnregisterServer, and the host's installer calls Z7DllRegisterAddOn; the
// keys land in the system registry.

#include "support/WinProcess.h"

#include "hostapi/ModuleExports.h"
#include "platform/CodePages.h"
#include "platform/DynamicLibrary.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orbis;

namespace
{

const std::string ClsIDText = "{3F6B2A10-8C4D-4E21-9B7A-5D0E1C2F3A41}";
const std::string ClassKey = "\\CLSID\\" + ClsIDText;

std::string ModulePath()
{
    return wintest::ProgramFolder() + "\\ZuzivEroza.dll";
}

int RegSvr32(const std::string& aOptions, const std::string& aModule)
{
    // The module path is quoted so a folder with spaces stays one argument; the result is
    // regsvr32's exit code, or -1 when it cannot start.
    return wintest::RunProgram("regsvr32.exe " + aOptions + " \"" + aModule + "\"");
}

class RegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both keys are removed before each test, and again after it through TearDown, so each
        // test starts without registrations and leaves none in the system registry.
        TRegistry(TRegistryRoot::rrClassesRoot).DeleteKey(ClassKey);
        TRegistry(TRegistryRoot::rrLocalMachine).DeleteKey("\\Software\\Norda");
    }
    void TearDown() override { SetUp(); }
};

} // namespace

TEST_F(RegistrationTest, Regsvr32WritesAndRemovesTheComClass)
{
    struct TStep
    {
        const char* Options;
        bool ClassRegistered;
    };
    // The steps run in order, and each step checks the registry state left by the ones before it.
    const TStep steps[] = {
        {"/s", true},
        {"/s", true},     // again: the same keys, nothing doubled
        {"/u /s", false},
        {"/u /s", false}, // nothing left to remove is no failure
    };
    for (const TStep& step : steps)
    {
        SCOPED_TRACE(step.Options);
        // SCOPED_TRACE names the options of the failing step in any message.
        ASSERT_EQ(RegSvr32(step.Options, ModulePath()), 0);
        TRegistry classes(TRegistryRoot::rrClassesRoot);
        // The class key must exist exactly when the step registered and must be gone after
        // unregistering.
        ASSERT_EQ(classes.OpenKey(ClassKey, false), step.ClassRegistered);
        if (!step.ClassRegistered)
            continue;
        EXPECT_EQ(classes.ReadString(""), "Импорт Shape-файлов");
        // The class key holds only the server subkey.
        EXPECT_EQ(classes.GetKeyNames(), std::vector<std::string>{"InprocServer32"}) << "no programmatic identifier";
        ASSERT_TRUE(classes.OpenKey("InprocServer32", false));
        const std::string server = classes.ReadString("");
        // The registered path may differ in case or form from ours, so the system compares both
        // full paths.
        EXPECT_TRUE(wintest::SameFile(server, ModulePath())) << server;
        // Only the default value, the server path, is expected.
        EXPECT_EQ(classes.GetValueNames(), std::vector<std::string>{""}) << "no threading-model value";
    }
}

TEST_F(RegistrationTest, Regsvr32RefusesAModuleThatIsNotThere)
{
    // A missing module must make regsvr32 fail and leave no class key behind.
    EXPECT_NE(RegSvr32("/s", wintest::ProgramFolder() + "\\Нет такого.dll"), 0);
    EXPECT_FALSE(TRegistry(TRegistryRoot::rrClassesRoot).KeyExists(ClassKey));
}

TEST_F(RegistrationTest, RegisterAddOnWritesTheHostsAddonKey)
{
    // The last case's key bytes match the expected Cyrillic key only under code page 1251.
    ASSERT_EQ(GetAnsiCodePage(), 1251u) << "a Russian-language system is expected (scripts/test-windows.sh)";
    TDynamicLibrary module(ModulePath());
    const auto registerAddOn = module.Function<TZ7DllRegisterAddOnProc>("Z7DllRegisterAddOn");
    ASSERT_NE(registerAddOn, nullptr);
    // Besides the add-on entry point, the module must export the four COM server entry points.
    for (const char* name : {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"})
        EXPECT_NE(module.Symbol(name), nullptr) << name;

    struct TCase
    {
        const char* AppKey;
        std::int32_t Active;
        std::string Key;
        const char* ActiveText;
    };
    // A null or empty app key goes under AddOns; any other goes under AppliedAddOns, with its
    // surrounding backslashes dropped. Active is stored as "1" for any non-zero value. Later cases
    // rewrite the same keys, so Desk ends with "1".
    const TCase cases[] = {
        {nullptr, 1, "\\Software\\Norda\\GIS\\AddOns\\" + ClsIDText, "1"},
        {"", 1, "\\Software\\Norda\\GIS\\AddOns\\" + ClsIDText, "1"},
        {"Desk", 0, "\\Software\\Norda\\GIS\\AppliedAddOns\\Desk\\" + ClsIDText, "0"},
        {"\\Desk\\", 0, "\\Software\\Norda\\GIS\\AppliedAddOns\\Desk\\" + ClsIDText, "0"},
        {"Desk", 5, "\\Software\\Norda\\GIS\\AppliedAddOns\\Desk\\" + ClsIDText, "1"},
        // The key arrives in the system's ANSI code page (1251 here).
        {"\xCA\xE0\xF0\xF2\xE0", 1, "\\Software\\Norda\\GIS\\AppliedAddOns\\Карта\\" + ClsIDText, "1"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Key);
        ASSERT_EQ(registerAddOn(c.AppKey, c.Active), S_OK);
        TRegistry registry(TRegistryRoot::rrLocalMachine);
        ASSERT_TRUE(registry.OpenKey(c.Key, false));
        EXPECT_EQ(registry.ReadString(""), "Импорт Shape-файлов");
        EXPECT_EQ(registry.ReadString("Active"), c.ActiveText);
    }
    TRegistry registry(TRegistryRoot::rrLocalMachine);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Norda\\GIS\\AppliedAddOns", false));
    // Desk was written three times and "\Desk\" as well, yet only one Desk subkey exists.
    EXPECT_EQ(registry.GetKeyNames(), (std::vector<std::string>{"Desk", "Карта"}));
    // Registering the add-on must not write the COM class key.
    EXPECT_FALSE(TRegistry(TRegistryRoot::rrClassesRoot).KeyExists(ClassKey)) << "the COM class is regsvr32's";
}
