// The wizard as the module runs it for a host that is not a Qt program: the module makes its own
// application object for the modal loop and removes it afterwards, and without a display it
// answers with an error instead of ending the host. This program has no application object of
// its own on purpose.

#include "FakeHost.h"

#include "hostapi/ModuleExports.h"
#include "platform/DynamicLibrary.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace orbis::test
{
namespace
{

constexpr GUID ModuleClsID{0x3F6B2A10, 0x8C4D, 0x4E21, {0x9B, 0x7A, 0x5D, 0x0E, 0x1C, 0x2F, 0x3A, 0x41}};

/// The host's side: the fake services, and when the wizard asks for the database, a timer that
/// closes whatever modal window is up (the wizard), as a user would.
class TClosingHost final
    : public TComObject<IOrbisApplication, IZ7AddOnManager, IZ7ErrorInfo, IZ7GISDatabase, IZ7MapProject,
                        IZ7MapObjects, IZ7MapView, IZ7GeometryLib, IZ7Preferences>
{
public:
    bool SawApplication = false;
    std::string Error;

    HRESULT ORBIS_STDCALL get_MainWindow(IOrbisMainWindow** aWindow) override
    {
        return *aWindow = nullptr, S_OK;
    }
    HRESULT ORBIS_STDCALL get_ActiveDb(IOrbisDb** aDb) override
    {
        *aDb = static_cast<IOrbisDb*>(FDb.Share());
        SawApplication = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
        QTimer::singleShot(20,
                           []
                           {
                               if (QWidget* modal = QApplication::activeModalWidget())
                                   modal->close();
                           });
        return S_OK;
    }
    HRESULT ORBIS_STDCALL get_ActiveProjectView(IOrbisProjectView** aView) override
    {
        return *aView = nullptr, S_OK;
    }
    HRESULT ORBIS_STDCALL GetMainWindow(HWND* aWindow) override { return *aWindow = 0, S_OK; }
    HRESULT ORBIS_STDCALL GetApplicationWindow(HWND* aWindow) override { return *aWindow = 0, S_OK; }
    HRESULT ORBIS_STDCALL SetError(const TZ7String*, const TZ7String* aMessage) override
    {
        Error = AnsiToUtf8(aMessage->Bytes());
        return S_OK;
    }
    HRESULT ORBIS_STDCALL GetError(TZ7String*, TZ7String*) override { return E_FAIL; }
    HRESULT ORBIS_STDCALL GetAreaInfo(const TZ7ID*, TZ7AreaInfo*) override { return E_NOTIMPL; }
    HRESULT ORBIS_STDCALL GetMapInfo(const TZ7ID*, TZ7MapInfo*) override { return E_NOTIMPL; }
    HRESULT ORBIS_STDCALL GetMapLayers(const TZ7ID*, IZ7IDsList**) override { return E_NOTIMPL; }
    HRESULT ORBIS_STDCALL GetLayerInfo(const TZ7ID*, TZ7LayerInfo*) override { return E_NOTIMPL; }
    HRESULT ORBIS_STDCALL GetLayerStyles(const TZ7ID*, IZ7IDsList**) override { return E_NOTIMPL; }
    HRESULT ORBIS_STDCALL GetProjectInfo(TZ7ProjectInfo*) override { return E_NOTIMPL; }
    HRESULT ORBIS_STDCALL GetMaps(IZ7IDsList**) override { return E_NOTIMPL; }

private:
    TComPtr<TFakeHost> FDb{new TFakeHost};
};

/// Sets or clears an environment variable for the life of the object.
class TEnvironment
{
public:
    TEnvironment(const char* aName, const char* aValue) : FName(aName)
    {
        if (const char* old = std::getenv(aName))
            FOld = old;
        if (aValue)
            setenv(aName, aValue, 1);
        else
            unsetenv(aName);
    }
    ~TEnvironment()
    {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    const char* FName;
    std::optional<std::string> FOld;
};

class ModuleWizardTest : public ::testing::Test
{
protected:
    ModuleWizardTest() : Library(MODULE_FILE)
    {
        const auto getClassObject = Library.Function<TDllGetClassObjectProc>("DllGetClassObject");
        TComPtr<IClassFactory> factory;
        EXPECT_EQ(getClassObject(ModuleClsID, IClassFactory::Iid, factory.OutVoid()), S_OK);
        EXPECT_EQ(factory->CreateInstance(nullptr, IZ7AddOn::Iid, AddOn.OutVoid()), S_OK);
        EXPECT_EQ(AddOn->Initialize(static_cast<IZ7AddOnManager*>(Host.Get())), S_OK);
    }
    ~ModuleWizardTest() override
    {
        AddOn->Uninitialize();
        AddOn.Clear();
    }

    HRESULT ImportShape()
    {
        const TZ7String params;
        return AddOn->ExecuteMacro(1, &params);
    }

    TDynamicLibrary Library;
    TComPtr<TClosingHost> Host{new TClosingHost};
    TComPtr<IZ7AddOn> AddOn;
};

TEST_F(ModuleWizardTest, WithoutAHostApplicationTheModuleMakesOneForTheWizardAndRemovesIt)
{
    TEnvironment platform("QT_QPA_PLATFORM", "offscreen");
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(ImportShape(), S_OK) << Host->Error;
    EXPECT_TRUE(Host->SawApplication);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    // And once more: a second run makes a fresh one.
    Host->SawApplication = false;
    EXPECT_EQ(ImportShape(), S_OK) << Host->Error;
    EXPECT_TRUE(Host->SawApplication);
}

TEST_F(ModuleWizardTest, WithoutADisplayTheMacroFailsWithAMessage)
{
    TEnvironment platform("QT_QPA_PLATFORM", nullptr);
    TEnvironment display("DISPLAY", nullptr);
    TEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_EQ(ImportShape(), E_FAIL);
    EXPECT_EQ(Host->Error, "Мастер импорта не может открыть окно: нет графической среды");
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST_F(ModuleWizardTest, AHostWithAnApplicationWithoutWindowsGetsAnError)
{
    int argc = 1;
    char name[] = "host";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    EXPECT_EQ(ImportShape(), E_FAIL);
    EXPECT_EQ(Host->Error, "Мастер импорта не может открыть окно: приложение Орбис работает без окон");
    EXPECT_EQ(QCoreApplication::instance(), &application);
}

} // namespace
} // namespace orbis::test
