// The add-on base class, its factory and proxy, driven as the host drives them.

#include "FakeHost.h"

#include "addon/AddonWindows.h"
#include "addon/ComServer.h"
#include "addon/Z7AddonFactory.h"
#include "addon/Z7AddonProxy.h"
#include "addon/Z7CustomAddon.h"
#include "addon/Z7ErrorService.h"
#include "platform/CodePages.h"
#include "platform/IntfCast.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orbis;

namespace
{

// Both ids differ only in their last byte. The server answers for TestClsID, and OtherClsID gives
// a second add-on a distinct id.
constexpr GUID TestClsID{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr GUID OtherClsID{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x56}};

/// An add-on whose operations can be told to raise or to answer true.
class TTestAddon : public TZ7CustomAddon
{
public:
    // The description is converted to code page 1251 before it reaches the base class. The 7 is
    // the Options value GetAttrs reports later. When aDestroyed is given, the destructor sets it,
    // so tests can see when a factory deletes the add-on.
    explicit TTestAddon(const GUID& aClsID = TestClsID, bool* aDestroyed = nullptr)
        : TZ7CustomAddon(aClsID, "Test", Utf8ToCodePage("Тестовое расширение", 1251), 7),
          FDestroyed(aDestroyed)
    {
    }
    ~TTestAddon() override
    {
        if (FDestroyed)
            *FDestroyed = true;
    }

    // With Raise set, these overrides throw EError so that the proxy's failure path can be
    // watched. Otherwise they defer to the base class or record the command.
    TComPtr<IZ7MacroAttrsList> GetMacroList() override
    {
        if (Raise)
            throw EError("Список не построен");
        return TZ7CustomAddon::GetMacroList();
    }
    void ExecuteMacro(std::int32_t aCommand, const TZ7String&) override
    {
        if (Raise)
            throw EError("Команда " + std::to_string(aCommand) + " не выполнена");
        LastCommand = aCommand;
    }
    bool GetBitmap(IStream*, std::int32_t) override { return Answer; }
    // With Answer set, ModuleObject is handed out as IUnknown and true is returned. Otherwise the
    // base class answers, which the proxy turns into E_NOINTERFACE.
    bool GetModuleInterface(REFIID aIid, TComPtr<IUnknown>& aModuleInterface) override
    {
        if (!Answer)
            return TZ7CustomAddon::GetModuleInterface(aIid, aModuleInterface);
        aModuleInterface = TComPtr<IUnknown>(static_cast<IUnknown*>(static_cast<IZ7IDsList*>(&ModuleObject)));
        return true;
    }

    bool Raise = false;
    bool Answer = false;
    std::int32_t LastCommand = 0;
    // A fake ID list used as the handed-out module interface and, in the server test, as an outer
    // object offered for aggregation.
    fake::TIDsList ModuleObject;

private:
    bool* FDestroyed;
};

class TTestForm : public TAddonForm
{
public:
    // The log is shared by reference, and each destroyed form appends its id, so the tests can
    // check destruction order.
    TTestForm(std::vector<int>& aLog, int anId) : FLog(aLog), FId(anId) {}
    ~TTestForm() override { FLog.push_back(FId); }

private:
    std::vector<int>& FLog;
    int FId;
};

/// A COM server and one add-on, as a loaded module has them.
class Z7CustomAddonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server is created before the add-on because an add-on cannot be constructed without
        // one.
        FServer = std::make_unique<TComServer>();
        FAddon = new TTestAddon();
    }
    void TearDown() override
    {
        // The add-on is deleted before the server. When a test has set FAddon to nullptr, the
        // delete does nothing and the server's factories own the add-ons. The global error service
        // is cleared because Initialize fills it.
        delete FAddon;
        FServer.reset();
        SetHostErrorService({});
    }

    /// A proxy as the host gets it through the factory.
    TComPtr<IZ7AddOn> CreateProxy()
    {
        TComPtr<IClassFactory> factory;
        // This follows the host's path through the class object for TestClsID. Each call yields a
        // new proxy bound to FAddon.
        EXPECT_EQ(FServer->GetClassObject(TestClsID, IClassFactory::Iid, factory.OutVoid()), S_OK);
        TComPtr<IZ7AddOn> addon;
        EXPECT_EQ(factory->CreateInstance(nullptr, IZ7AddOn::Iid, addon.OutVoid()), S_OK);
        return addon;
    }

    std::unique_ptr<TComServer> FServer;
    TTestAddon* FAddon = nullptr;
    fake::TManager FHost;
};

} // namespace

TEST_F(Z7CustomAddonTest, InitializeTakesTheServicesAndUninitializeReleasesThem)
{
    // GetOrbis answers empty before Initialize rather than raising.
    EXPECT_FALSE(FAddon->GetOrbis()) << "no host before Initialize";
    FAddon->Initialize(&FHost);
    EXPECT_TRUE(FAddon->Connected());
    EXPECT_EQ(FAddon->AddonManager().Intf(), static_cast<IZ7AddOnManager*>(&FHost));
    EXPECT_EQ(FAddon->ServerModule().Intf(), static_cast<IZ7ServerModule*>(&FHost));
    EXPECT_EQ(FAddon->GISDatabase().Intf(), static_cast<IZ7GISDatabase*>(&FHost));
    EXPECT_EQ(FAddon->Preferences().Intf(), static_cast<IZ7Preferences*>(&FHost));
    // Initialize also fills process-wide state: the host error service and the two window handles.
    // Uninitialize resets these to empty and 0.
    EXPECT_EQ(HostErrorService().Get(), static_cast<IZ7ErrorInfo*>(&FHost));
    EXPECT_EQ(DllFormOwnerWindow(), FHost.MainWindow);
    EXPECT_EQ(ApplicationWindow(), FHost.ApplicationWindow);
    EXPECT_EQ(FAddon->GetOrbis().Get(), static_cast<IOrbisApplication*>(&FHost));
    EXPECT_EQ(FHost.RefCount, 9); // error service, manager, server module, six services

    std::vector<int> destroyed;
    // Uninitialize destroys registered forms, releases every host reference and clears the global
    // state, leaving FHost at RefCount 0.
    FAddon->AddForm(new TTestForm(destroyed, 1));
    FAddon->Uninitialize();
    EXPECT_FALSE(FAddon->Connected());
    EXPECT_EQ(FAddon->FormCount(), 0);
    EXPECT_EQ(destroyed, std::vector<int>{1});
    EXPECT_EQ(FHost.RefCount, 0);
    EXPECT_FALSE(HostErrorService());
    EXPECT_EQ(DllFormOwnerWindow(), 0u);
    EXPECT_EQ(ApplicationWindow(), 0u);
    EXPECT_FALSE(FAddon->GISDatabase().Assigned());

    // Connecting again takes the services afresh, here from another host object.
    fake::TManager secondHost;
    // Reconnecting to another host takes no reference on the first one.
    FAddon->Initialize(&secondHost);
    EXPECT_TRUE(FAddon->Connected());
    EXPECT_EQ(FAddon->MapProject().Intf(), static_cast<IZ7MapProject*>(&secondHost));
    EXPECT_EQ(FHost.RefCount, 0);
    FAddon->Uninitialize();
    EXPECT_EQ(secondHost.RefCount, 0);
}

TEST_F(Z7CustomAddonTest, MissingMandatoryServiceLeavesTheAddonDisconnected)
{
    const GUID mandatory[] = {IZ7ErrorInfo::Iid,   IZ7AddOnManager::Iid, IZ7GISDatabase::Iid,
                              IZ7MapProject::Iid,  IZ7MapObjects::Iid,   IZ7MapView::Iid,
                              IZ7GeometryLib::Iid, IZ7Preferences::Iid};
    // Refusing any one of these eight interfaces makes Initialize throw EIntfCastError and leaves
    // the add-on disconnected. Calling Uninitialize afterwards is still allowed.
    for (const GUID& missing : mandatory)
    {
        fake::TManager host;
        host.Refused = {missing};
        EXPECT_THROW(FAddon->Initialize(&host), EIntfCastError) << GuidToString(missing);
        EXPECT_FALSE(FAddon->Connected()) << GuidToString(missing);
        FAddon->Uninitialize();
    }
    // A null host fails the same way.
    EXPECT_THROW(FAddon->Initialize(nullptr), EIntfCastError);
    EXPECT_FALSE(FAddon->Connected());

    // The server-module service is optional.
    FHost.Refused = {IZ7ServerModule::Iid};
    FAddon->Initialize(&FHost);
    EXPECT_TRUE(FAddon->Connected());
    EXPECT_FALSE(FAddon->ServerModule().Assigned());
    // Without the automation root the host cannot be reached.
    FHost.Refused = {IOrbisApplication::Iid};
    // The automation root is queried when GetOrbis is called, not at Initialize, so refusing it
    // after connecting still raises.
    EXPECT_THROW(FAddon->GetOrbis(), EIntfCastError);
    FAddon->Uninitialize();
}

TEST_F(Z7CustomAddonTest, ProxyAnswersEFailAndReportsWhatTheAddonRaised)
{
    TComPtr<IZ7AddOn> proxy = CreateProxy();
    // The proxy reports failures under the add-on's description, in code page 1251, as the error
    // source.
    const std::string hint = Utf8ToCodePage("Тестовое расширение", 1251);

    // Initialize fails at the first query: no error service yet, so no report.
    FHost.Refused = {IZ7ErrorInfo::Iid};
    // The error service is the first interface taken. When it is refused there is nothing to
    // report to, so SetErrorCalls stays 0.
    EXPECT_EQ(proxy->Initialize(&FHost), E_FAIL);
    EXPECT_EQ(FHost.SetErrorCalls, 0);
    // Fails at a later query: reported with the add-on's hint as source.
    FHost.Refused = {IZ7MapView::Iid};
    // A refusal after the error service is connected reaches the host with the cast error's text.
    EXPECT_EQ(proxy->Initialize(&FHost), E_FAIL);
    EXPECT_EQ(FHost.ErrorSource, hint);
    EXPECT_EQ(FHost.ErrorMessage, "Interface not supported");
    EXPECT_FALSE(FAddon->Connected());

    FHost.Refused.clear();
    // A failed Initialize does not stop a later one through the same proxy from succeeding.
    ASSERT_EQ(proxy->Initialize(&FHost), S_OK);
    FAddon->Raise = true;
    const TZ7String params("x");
    EXPECT_EQ(proxy->ExecuteMacro(5, &params), E_FAIL);
    EXPECT_EQ(FHost.ErrorSource, hint);
    EXPECT_EQ(FHost.ErrorMessage, Utf8ToCodePage("Команда 5 не выполнена", 1251));

    // The out pointer is preset to junk to show that the proxy nulls it when the add-on throws.
    IZ7MacroAttrsList* list = reinterpret_cast<IZ7MacroAttrsList*>(1);
    EXPECT_EQ(proxy->GetMacroList(&list), E_FAIL);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(FHost.ErrorMessage, Utf8ToCodePage("Список не построен", 1251));

    FAddon->Raise = false;
    // A null parameter pointer is accepted.
    EXPECT_EQ(proxy->ExecuteMacro(5, nullptr), S_OK);
    EXPECT_EQ(FAddon->LastCommand, 5);
    EXPECT_EQ(proxy->Uninitialize(), S_OK);
    EXPECT_EQ(FHost.RefCount, 0);
}

TEST_F(Z7CustomAddonTest, ProxyPassesTheAddonsAnswersThrough)
{
    TComPtr<IZ7AddOn> proxy = CreateProxy();
    TComPtr<IZ7AddOnEx> proxyEx = proxy.Query<IZ7AddOnEx>();
    ASSERT_TRUE(proxyEx);
    // The add-on's false becomes S_FALSE and its true becomes S_OK.
    EXPECT_EQ(proxy->GetBitmap(nullptr, 0), S_FALSE);
    IUnknown* moduleInterface = reinterpret_cast<IUnknown*>(1);
    // A false answer gives E_NOINTERFACE and nulls the out pointer.
    EXPECT_EQ(proxyEx->GetModuleInterface(IZ7IDsList::Iid, &moduleInterface), E_NOINTERFACE);
    EXPECT_EQ(moduleInterface, nullptr);

    FAddon->Answer = true;
    EXPECT_EQ(proxy->GetBitmap(nullptr, 0), S_OK);
    ASSERT_EQ(proxyEx->GetModuleInterface(IZ7IDsList::Iid, &moduleInterface), S_OK);
    // The handed-out interface carries one reference, which the caller releases.
    EXPECT_EQ(FAddon->ModuleObject.RefCount, 1);
    moduleInterface->Release();

    TZ7AddOnAttrs attrs{};
    ASSERT_EQ(proxy->GetAttrs(&attrs), S_OK);
    // ClsID and Options come from the add-on's constructor. SDKVersion is filled in independently
    // of the test add-on.
    EXPECT_EQ(attrs.ClsID, TestClsID);
    EXPECT_EQ(attrs.Options, 7);
    EXPECT_EQ(attrs.SDKVersion, 260);
    EXPECT_EQ(proxy->GetAttrs(nullptr), E_POINTER);

    TComPtr<ISupportErrorInfo> errorInfo = proxy.Query<ISupportErrorInfo>();
    ASSERT_TRUE(errorInfo);
    // ISupportErrorInfo answers S_OK for the add-on interface and S_FALSE for others.
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IZ7AddOnEx::Iid), S_OK);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IZ7IDsList::Iid), S_FALSE);
}

TEST_F(Z7CustomAddonTest, ServerCountsObjectsFactoryReferencesAndLocks)
{
    // With no factory reference, no object and no lock, the server can unload.
    EXPECT_EQ(FServer->CanUnloadNow(), S_OK);
    void* object = reinterpret_cast<void*>(1);
    // An unregistered class id gives CLASS_E_CLASSNOTAVAILABLE and a null out pointer.
    EXPECT_EQ(FServer->GetClassObject(OtherClsID, IClassFactory::Iid, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);

    TComPtr<IClassFactory> factory;
    ASSERT_EQ(FServer->GetClassObject(TestClsID, IClassFactory::Iid, factory.OutVoid()), S_OK);
    EXPECT_EQ(FServer->CanUnloadNow(), S_FALSE) << "a factory reference is held";
    TComPtr<IUnknown> outer(static_cast<IUnknown*>(static_cast<IZ7IDsList*>(&FAddon->ModuleObject)));
    // Aggregation is refused. An unsupported interface is refused too, and the object made for it
    // is destroyed, so ObjectCount stays 0.
    EXPECT_EQ(factory->CreateInstance(outer.Get(), IUnknown::Iid, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IZ7IDsList::Iid, &object), E_NOINTERFACE);
    EXPECT_EQ(FServer->ObjectCount(), 0) << "a refused object is destroyed";

    TComPtr<IZ7AddOn> first, second;
    ASSERT_EQ(factory->CreateInstance(nullptr, IZ7AddOn::Iid, first.OutVoid()), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IZ7AddOn::Iid, second.OutVoid()), S_OK);
    // Each CreateInstance makes a distinct proxy, and each proxy is counted.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(FServer->ObjectCount(), 2);
    // The lock keeps the server loaded after every reference is gone. Unlocking through a fresh
    // factory, then releasing it, lets the server unload.
    factory->LockServer(1);
    factory.Clear();
    first.Clear();
    second.Clear();
    EXPECT_EQ(FServer->CanUnloadNow(), S_FALSE) << "locked";
    ASSERT_EQ(FServer->GetClassObject(TestClsID, IClassFactory::Iid, factory.OutVoid()), S_OK);
    factory->LockServer(0);
    factory.Clear();
    EXPECT_EQ(FServer->CanUnloadNow(), S_OK);
}

TEST_F(Z7CustomAddonTest, AddonAndFactoryCutTheirLinkWhicheverGoesFirst)
{
    // Each add-on registers itself in AddonList on construction, in creation order, and gets its
    // own factory.
    EXPECT_EQ(AddonList(), std::vector<TZ7CustomAddon*>{FAddon});
    bool destroyed = false;
    auto* second = new TTestAddon(OtherClsID, &destroyed);
    EXPECT_EQ(AddonList(), (std::vector<TZ7CustomAddon*>{FAddon, second}));
    TZ7AddonFactory* secondFactory = second->Factory();
    ASSERT_NE(secondFactory, nullptr);
    EXPECT_EQ(secondFactory->Addon(), second);
    // The factory's Description is UTF-8, although the add-on was given the 1251 text.
    EXPECT_EQ(secondFactory->Description(), "Тестовое расширение");

    // The add-on goes first: its factory stays registered but makes no more objects.
    delete second;
    EXPECT_TRUE(destroyed);
    // Deleting the add-on clears its factory's pointer and removes it from AddonList.
    EXPECT_EQ(secondFactory->Addon(), nullptr);
    void* object = nullptr;
    EXPECT_EQ(secondFactory->CreateInstance(nullptr, IZ7AddOn::Iid, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(AddonList(), std::vector<TZ7CustomAddon*>{FAddon});

    // The factories go first (server destroyed): each destroys the add-on it still holds.
    destroyed = false;
    // Nulling FAddon stops TearDown from deleting an add-on the server is about to destroy. From
    // here both remaining add-ons belong to their factories.
    FAddon = nullptr;
    auto* third = new TTestAddon(OtherClsID, &destroyed);
    (void)third;
    // Resetting the server destroys the factories, and they delete the add-ons they still hold.
    FServer.reset();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(AddonList().empty());
}

TEST_F(Z7CustomAddonTest, FormsAreDestroyedFromTheLastToTheFirst)
{
    std::vector<int> destroyed;
    // This form is removed before DestroyForms, so it survives that call and the test deletes it
    // itself.
    auto* kept = new TTestForm(destroyed, 2);
    for (TAddonForm* form :
         {static_cast<TAddonForm*>(new TTestForm(destroyed, 1)), static_cast<TAddonForm*>(kept),
          static_cast<TAddonForm*>(new TTestForm(destroyed, 3))})
        FAddon->AddForm(form);
    EXPECT_EQ(FAddon->FormCount(), 3);
    // GetForm is zero-based in insertion order. Index 3 of three forms raises EListError.
    EXPECT_EQ(FAddon->GetForm(1), kept);
    EXPECT_THROW(FAddon->GetForm(3), EListError);
    FAddon->RemoveForm(kept);
    FAddon->DestroyForms();
    // DestroyForms deletes the remaining forms last-added first, so 3 goes before 1.
    EXPECT_EQ(destroyed, (std::vector<int>{3, 1}));
    EXPECT_EQ(FAddon->FormCount(), 0);
    delete kept;
}

TEST(Z7CustomAddonWithoutServerTest, RefusesToExistWithoutTheComServer)
{
    // Without a TComServer, construction throws EError and nothing is added to AddonList.
    EXPECT_THROW(TTestAddon addon, EError);
    EXPECT_TRUE(AddonList().empty());
}
