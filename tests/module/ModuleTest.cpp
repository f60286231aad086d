// The built module, loaded and driven the way the host does: through its exports, its class
// factory and the add-on interfaces, with a small in-test host.

#include "../addon/FakeHost.h"

#include "hostapi/ModuleExports.h"
#include "platform/CodePages.h"
#include "platform/DynamicLibrary.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace orbis;

namespace
{

// The class id the module's factory serves and the attributes begin with. ClsIDText must spell the
// same id in braced form, because every expected key path below is built from it.
constexpr GUID ZuzivErozaClsID{0x3F6B2A10, 0x8C4D, 0x4E21, {0x9B, 0x7A, 0x5D, 0x0E, 0x1C, 0x2F, 0x3A, 0x41}};
const std::string ClsIDText = "{3F6B2A10-8C4D-4E21-9B7A-5D0E1C2F3A41}";

// Expected texts are written here in UTF-8 and converted, because the add-on's hint, macro texts
// and error source are compared as code page 1251 bytes.
std::string Cp1251(std::string_view aUtf8)
{
    return Utf8ToCodePage(aUtf8, 1251);
}

/// The module's exports, loaded once per test process.
struct TModule
{
    // Loads the module named by ZUZIVEROZA_MODULE and looks up its five exports. Library is
    // declared first, so it is built before the lookups in this initializer list use it.
    TModule()
        : Library(ZUZIVEROZA_MODULE),
          RegisterAddOn(Library.Function<TZ7DllRegisterAddOnProc>("Z7DllRegisterAddOn")),
          GetClassObject(Library.Function<TDllGetClassObjectProc>("DllGetClassObject")),
          CanUnloadNow(Library.Function<TDllCanUnloadNowProc>("DllCanUnloadNow")),
          RegisterServer(Library.Function<TDllRegisterServerProc>("DllRegisterServer")),
          UnregisterServer(Library.Function<TDllUnregisterServerProc>("DllUnregisterServer"))
    {
    }
    TDynamicLibrary Library;
    TZ7DllRegisterAddOnProc RegisterAddOn;
    TDllGetClassObjectProc GetClassObject;
    TDllCanUnloadNowProc CanUnloadNow;
    TDllRegisterServerProc RegisterServer;
    TDllUnregisterServerProc UnregisterServer;
};

// A function-local static, so the module is loaded on first use and stays loaded for the whole
// process. State the add-on keeps therefore carries from one test to the next, which is why
// TearDown disconnects it.
TModule& Module()
{
    static TModule module;
    return module;
}

/// A registry in a temporary file and a proxy made through the module's class factory.
class ModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place and creates the folder, so each test gets its own
        // registry file under it through ORBIS_REGISTRY.
        std::string pattern = (std::filesystem::temp_directory_path() / "orbis-module-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
        ::setenv("ORBIS_REGISTRY", (FFolder / "registry.reg").c_str(), 1);
        // The factory lives only in this local and is released when SetUp returns, so after that
        // the proxy in FAddon is the one live object.
        TComPtr<IClassFactory> factory;
        ASSERT_EQ(Module().GetClassObject(ZuzivErozaClsID, IClassFactory::Iid, factory.OutVoid()), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IZ7AddOn::Iid, FAddon.OutVoid()), S_OK);
        // Both pointers refer to the same proxy; a proxy without the extended interface stops the
        // test here.
        FAddonEx = FAddon.Query<IZ7AddOnEx>();
        ASSERT_TRUE(FAddonEx);
    }
    void TearDown() override
    {
        // The add-on lives as long as the module: leave it disconnected for the next test.
        if (FAddon)
            FAddon->Uninitialize();
        // Dropping both references ends the proxy, so the next test starts with no live object
        // from this one.
        FAddonEx.Clear();
        FAddon.Clear();
        ::unsetenv("ORBIS_REGISTRY");
        std::filesystem::remove_all(FFolder);
    }

    std::filesystem::path FFolder;
    TComPtr<IZ7AddOn> FAddon;
    TComPtr<IZ7AddOnEx> FAddonEx;
    // The in-test host manager, which counts the service references it hands out and the errors
    // reported to it.
    fake::TManager FHost;
};

} // namespace

TEST_F(ModuleTest, RegisterAddOnWritesTheHostsAddonKey)
{
    struct TCase
    {
        const char* AppKey;
        std::int32_t Active;
        std::string Key;
        const char* ActiveText;
    };
    // Null and empty application keys both register under AddOns. A named key goes under
    // AppliedAddOns with its surrounding backslashes dropped, and an Active of 5 is stored as the
    // text 1.
    const TCase cases[] = {
        {nullptr, 1, "\\Software\\Norda\\GIS\\AddOns\\" + ClsIDText, "1"},
        {"", 1, "\\Software\\Norda\\GIS\\AddOns\\" + ClsIDText, "1"},
        {"Desk", 0, "\\Software\\Norda\\GIS\\AppliedAddOns\\Desk\\" + ClsIDText, "0"},
        {"\\Desk\\", 0, "\\Software\\Norda\\GIS\\AppliedAddOns\\Desk\\" + ClsIDText, "0"},
        {"Desk", 5, "\\Software\\Norda\\GIS\\AppliedAddOns\\Desk\\" + ClsIDText, "1"},
    };
    // The three Desk cases write the same key in turn, each overwriting Active, so every check
    // reads back right after its own call.
    for (const TCase& c : cases)
    {
        ASSERT_EQ(Module().RegisterAddOn(c.AppKey, c.Active), S_OK) << (c.AppKey ? c.AppKey : "null");
        TRegistry registry(TRegistryRoot::rrLocalMachine);
        ASSERT_TRUE(registry.OpenKey(c.Key, false)) << c.Key;
        EXPECT_EQ(registry.ReadString(""), "Импорт Shape-файлов");
        EXPECT_EQ(registry.ReadString("Active"), c.ActiveText) << c.Key;
    }
    // No doubled separator reached the file.
    TRegistry registry(TRegistryRoot::rrLocalMachine);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Norda\\GIS\\AppliedAddOns", false));
    EXPECT_EQ(registry.GetKeyNames(), std::vector<std::string>{"Desk"});
    // Registration of the add-on key leaves the COM class entries alone.
    EXPECT_FALSE(TRegistry(TRegistryRoot::rrClassesRoot).KeyExists("\\CLSID\\" + ClsIDText));
}

TEST_F(ModuleTest, RegisterAddOnAnswersEFailWhenTheRegistryCannotBeWritten)
{
    // The registry's folder would have to be a regular file.
    const std::filesystem::path blocker = FFolder / "file";
    std::ofstream(blocker) << "x";
    ::setenv("ORBIS_REGISTRY", (blocker / "registry.reg").c_str(), 1);
    // Both the add-on key and the COM class registration answer E_FAIL for the unwritable file.
    EXPECT_EQ(Module().RegisterAddOn(nullptr, 1), E_FAIL);
    EXPECT_EQ(Module().RegisterServer(), E_FAIL);
}

TEST_F(ModuleTest, SelfRegistrationWritesAndRemovesTheComClass)
{
    // The add-on key is written first so the check after unregistration can show it is left in
    // place.
    ASSERT_EQ(Module().RegisterAddOn("Desk", 1), S_OK);
    ASSERT_EQ(Module().RegisterServer(), S_OK);
    TRegistry classes(TRegistryRoot::rrClassesRoot);
    ASSERT_TRUE(classes.OpenKey("\\CLSID\\" + ClsIDText, false));
    EXPECT_EQ(classes.ReadString(""), "Импорт Shape-файлов");
    EXPECT_EQ(classes.GetKeyNames(), std::vector<std::string>{"InprocServer32"})
        << "no programmatic identifier";
    ASSERT_TRUE(classes.OpenKey("InprocServer32", false));
    const std::string server = classes.ReadString("");
    // Compared as files, not as text, because the stored path may be spelled differently from
    // ZUZIVEROZA_MODULE while naming the same module.
    EXPECT_TRUE(std::filesystem::equivalent(server, ZUZIVEROZA_MODULE)) << server;
    EXPECT_TRUE(std::filesystem::path(server).is_absolute());
    EXPECT_EQ(classes.GetValueNames(), std::vector<std::string>{""}) << "no threading-model value";

    ASSERT_EQ(Module().UnregisterServer(), S_OK);
    EXPECT_FALSE(classes.KeyExists("\\CLSID\\" + ClsIDText));
    EXPECT_TRUE(TRegistry(TRegistryRoot::rrLocalMachine)
                    .KeyExists("\\Software\\Norda\\GIS\\AppliedAddOns\\Desk\\" + ClsIDText))
        << "the add-on key stays";
    EXPECT_EQ(Module().UnregisterServer(), S_OK) << "nothing left to remove";
}

TEST_F(ModuleTest, ClassObjectAndUnloadTestFollowTheLiveObjects)
{
    // Preset to a non-null value so the check below proves the failing call clears the out
    // pointer.
    void* object = reinterpret_cast<void*>(1);
    // An interface id passed as the class id is not a class the module serves.
    EXPECT_EQ(Module().GetClassObject(IZ7AddOn::Iid, IClassFactory::Iid, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Module().CanUnloadNow(), S_FALSE) << "the fixture's proxy is alive";
    FAddonEx.Clear();
    FAddon.Clear();
    // With the fixture's two references released, nothing is live and the module may unload.
    EXPECT_EQ(Module().CanUnloadNow(), S_OK);

    TComPtr<IClassFactory> factory;
    ASSERT_EQ(Module().GetClassObject(ZuzivErozaClsID, IClassFactory::Iid, factory.OutVoid()), S_OK);
    // A class factory that is still held counts as a live object.
    EXPECT_EQ(Module().CanUnloadNow(), S_FALSE);
    // The lock keeps the module loaded even after the factory reference is dropped on the next
    // line.
    factory->LockServer(1);
    factory.Clear();
    EXPECT_EQ(Module().CanUnloadNow(), S_FALSE);
    // Asked for as IUnknown this time. The same object then releases the lock, leaving this
    // reference as the only thing keeping the module busy.
    ASSERT_EQ(Module().GetClassObject(ZuzivErozaClsID, IUnknown::Iid, factory.OutVoid()), S_OK);
    factory->LockServer(0);
    TComPtr<IUnknown> unknown;
    // A non-null outer object asks for aggregation, which the factory refuses.
    EXPECT_EQ(
        factory->CreateInstance(static_cast<IZ7AddOnManager*>(&FHost), IUnknown::Iid, unknown.OutVoid()),
        CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(nullptr, IUnknown::Iid, unknown.OutVoid()), S_OK);
    TComPtr<IZ7AddOn> first = unknown.Query<IZ7AddOn>();
    TComPtr<IZ7AddOn> second;
    ASSERT_EQ(factory->CreateInstance(nullptr, IZ7AddOn::Iid, second.OutVoid()), S_OK);
    // Each CreateInstance makes a separate proxy, yet both report byte-identical attributes.
    EXPECT_NE(first.Get(), second.Get());
    TZ7AddOnAttrs a{}, b{};
    first->GetAttrs(&a);
    second->GetAttrs(&b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "every proxy forwards to the one add-on";
    factory.Clear();
    unknown.Clear();
    first.Clear();
    second.Clear();
    // Once the factory, the lock and all four references are gone, the module reports it can
    // unload again.
    EXPECT_EQ(Module().CanUnloadNow(), S_OK);
}

TEST_F(ModuleTest, AttributesAreTheFull120BytesBeforeInitialize)
{
    // Filled with 0xCC so any byte GetAttrs left unwritten would fail a comparison.
    std::uint8_t buffer[120];
    std::memset(buffer, 0xCC, sizeof buffer);
    ASSERT_EQ(FAddon->GetAttrs(reinterpret_cast<TZ7AddOnAttrs*>(buffer)), S_OK);
    EXPECT_EQ(std::memcmp(buffer, &ZuzivErozaClsID, 16), 0);
    // A length byte at offset 16, then the name from offset 17; the next length-prefixed text
    // starts at offset 48.
    EXPECT_EQ(buffer[16], 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer + 17), 10), "ZuzivEroza");
    const std::string hint = Cp1251("Импорт Shape-файлов");
    // Nineteen characters in a single-byte code page make 19 bytes, the value expected in the
    // length byte.
    ASSERT_EQ(hint.size(), 19u);
    EXPECT_EQ(buffer[48], 19);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer + 49), 19), hint);
    // The last eight bytes, from offset 112 to the end of the buffer, must match this fixed tail.
    const std::uint8_t tail[8] = {0, 0, 0, 0, 0x04, 0x01, 0, 0};
    EXPECT_EQ(std::memcmp(buffer + 112, tail, 8), 0);
}

TEST_F(ModuleTest, EveryMacroListIsNewAndHoldsTheImportMacro)
{
    // Two separate calls, each of which must hand back a list of its own.
    IZ7MacroAttrsList* lists[2] = {};
    ASSERT_EQ(FAddon->GetMacroList(&lists[0]), S_OK);
    ASSERT_EQ(FAddon->GetMacroList(&lists[1]), S_OK);
    ASSERT_NE(lists[0], lists[1]);
    for (IZ7MacroAttrsList* list : lists)
    {
        std::int32_t count = 0;
        ASSERT_EQ(list->GetCount(&count), S_OK);
        ASSERT_EQ(count, 1);
        TZ7MacroAttrs macro{};
        ASSERT_EQ(list->GetItem(0, &macro), S_OK);
        // The one entry is the import macro, command 1, with no shortcut, toolbar or bitmap.
        EXPECT_EQ(macro.Command, 1);
        EXPECT_EQ(macro.Name.Bytes(), "ImportShape");
        EXPECT_EQ(macro.Hint.Bytes(), Cp1251("Импорт Shape-файла"));
        EXPECT_EQ(macro.MenuPath.Bytes(), Cp1251("&Сервис\\&Импорт\\Shape..."));
        EXPECT_EQ(macro.MenuShortCut, 0);
        EXPECT_EQ(macro.ToolbarName.Length, 0);
        EXPECT_EQ(macro.ToolbarGroup.Length, 0);
        EXPECT_EQ(macro.Bitmap, 0);
    }
    // Changing one list leaves the other alone; the host's Release is the last one.
    lists[0]->Clear();
    std::int32_t count = 0;
    lists[1]->GetCount(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(lists[0]->Release(), 0u);
    EXPECT_EQ(lists[1]->Release(), 0u);
    // A null out pointer is answered with E_POINTER instead of being written through.
    EXPECT_EQ(FAddon->GetMacroList(nullptr), E_POINTER);
}

TEST_F(ModuleTest, OtherMethodsAnswerAsTheContractSays)
{
    const TZ7String params("any");
    // Commands other than 1 are accepted and report nothing; command 1 is the import, which
    // answers E_FAIL in the later tests.
    EXPECT_EQ(FAddon->ExecuteMacro(0, &params), S_OK);
    EXPECT_EQ(FAddon->ExecuteMacro(2, &params), S_OK);
    EXPECT_EQ(FAddon->Notify(0, nullptr), S_OK);
    EXPECT_EQ(FAddon->Notify(77, nullptr), S_OK);
    EXPECT_EQ(FAddon->GetBitmap(nullptr, 0), S_FALSE);
    // Through the extended interface, command 1 and a negative command with a text both answer
    // S_OK.
    EXPECT_EQ(FAddonEx->ExecuteCommand(1, nullptr, nullptr, nullptr), S_OK);
    TBStr text("параметры");
    EXPECT_EQ(FAddonEx->ExecuteCommand(-3, text.Get(), nullptr, nullptr), S_OK);
    // Preset so the check below proves the refusal clears it.
    IUnknown* moduleInterface = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(FAddonEx->GetModuleInterface(IZ7AddOn::Iid, &moduleInterface), E_NOINTERFACE);
    EXPECT_EQ(moduleInterface, nullptr);
    EXPECT_EQ(FHost.SetErrorCalls, 0);
}

TEST_F(ModuleTest, InitializeUninitializeInitializeTakesFreshServices)
{
    ASSERT_EQ(FAddon->Initialize(&FHost), S_OK);
    // The number of service references a full connection takes, at least 8; the second host is
    // compared against it.
    const int connectedReferences = FHost.RefCount;
    EXPECT_GE(connectedReferences, 8);
    ASSERT_EQ(FAddon->Uninitialize(), S_OK);
    EXPECT_EQ(FHost.RefCount, 0) << "every service reference released";

    fake::TManager secondHost;
    secondHost.Refused = {IZ7ServerModule::Iid}; // optional
    ASSERT_EQ(FAddon->Initialize(&secondHost), S_OK);
    EXPECT_EQ(FHost.RefCount, 0);
    // One reference fewer than the first host, because the refused optional service is not held.
    EXPECT_EQ(secondHost.RefCount, connectedReferences - 1);
    // The connected add-on reports to the new host's error service.
    EXPECT_EQ(FAddon->ExecuteMacro(1, nullptr), E_FAIL);
    EXPECT_EQ(secondHost.SetErrorCalls, 1);
    EXPECT_EQ(FHost.SetErrorCalls, 0);
    ASSERT_EQ(FAddon->Uninitialize(), S_OK);
    EXPECT_EQ(secondHost.RefCount, 0);
}

TEST_F(ModuleTest, ManagerLackingAMandatoryServiceFailsInitialize)
{
    // Refusing a mandatory service makes Initialize fail and report it, with the add-on's hint as
    // the source.
    FHost.Refused = {IZ7GeometryLib::Iid};
    EXPECT_EQ(FAddon->Initialize(&FHost), E_FAIL);
    EXPECT_EQ(FHost.ErrorSource, Cp1251("Импорт Shape-файлов"));
    EXPECT_EQ(FHost.ErrorMessage, "Interface not supported");

    fake::TManager noErrorService;
    // Without an error service the failure cannot be reported but still answers E_FAIL; a null
    // manager fails the same way.
    noErrorService.Refused = {IZ7ErrorInfo::Iid};
    EXPECT_EQ(FAddon->Initialize(&noErrorService), E_FAIL);
    EXPECT_EQ(noErrorService.SetErrorCalls, 0) << "no error service: no report";
    EXPECT_EQ(FAddon->Initialize(nullptr), E_FAIL);
}

TEST_F(ModuleTest, ImportCommandReportsTheWizardsErrorAndAnswersEFail)
{
    // Before Initialize there is no error service to report to.
    EXPECT_EQ(FAddon->ExecuteMacro(1, nullptr), E_FAIL);
    EXPECT_EQ(FHost.SetErrorCalls, 0);

    // Once connected, the same command reports exactly once, with the hint as the source and a
    // non-empty message whose wording is not checked.
    ASSERT_EQ(FAddon->Initialize(&FHost), S_OK);
    const TZ7String params;
    EXPECT_EQ(FAddon->ExecuteMacro(1, &params), E_FAIL);
    EXPECT_EQ(FHost.SetErrorCalls, 1);
    EXPECT_EQ(FHost.ErrorSource, Cp1251("Импорт Shape-файлов"));
    EXPECT_FALSE(FHost.ErrorMessage.empty());
}
