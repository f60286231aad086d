// The module as a Windows host meets it: created with CoCreateInstance through the registry
// entries regsvr32 wrote, asked for its attributes and macros, and told errors through the
// system's automation error object.

#include "host/TestManager.h"
#include "support/WinProcess.h"

#include "hostapi/Z7Records.h"
#include "hostapi/Z7Services.h"
#include "platform/CodePages.h"
#include "platform/ComRuntime.h"
#include "platform/ErrorInfo.h"
#include "platform/WideString.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orbis;

namespace
{

// The class identifier that the module's registration writes. It is looked up through the registry
// in every test.
constexpr GUID ZuzivErozaClsID{0x3F6B2A10, 0x8C4D, 0x4E21, {0x9B, 0x7A, 0x5D, 0x0E, 0x1C, 0x2F, 0x3A, 0x41}};
// The HRESULT that creation returns once regsvr32 /u has removed the class entries.
constexpr HRESULT ClassNotRegistered = static_cast<HRESULT>(0x80040154u);

std::string Cp1251(std::string_view aUtf8)
{
    // The module's strings are Windows-1251 bytes, so UTF-8 literals are converted before they are
    // compared.
    return Utf8ToCodePage(aUtf8, 1251);
}

int RegSvr32(const std::string& anOptions)
{
    // The DLL path is quoted in case the program folder has spaces. The return value is regsvr32's
    // exit code, and 0 means success.
    return wintest::RunProgram("regsvr32.exe " + anOptions + " \"" + wintest::ProgramFolder() +
                               "\\ZuzivEroza.dll\"");
}

class ComHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The COM apartment must be up before registration and creation are attempted.
        ASSERT_TRUE(SUCCEEDED(FApartment.Result()));
        ASSERT_EQ(RegSvr32("/s"), 0);
        // Creation goes through the registry entries just written, so a failed registration
        // already stops the test here.
        ASSERT_EQ(CreateInProcInstance(ZuzivErozaClsID, IZ7AddOn::Iid, FAddon.OutVoid()), S_OK);
        ASSERT_TRUE(FAddon);
    }
    void TearDown() override
    {
        // Uninitialize is called only on an add-on that was created, before the last reference is
        // dropped.
        if (FAddon)
            FAddon->Uninitialize();
        FAddon.Clear();
        // The module is unregistered even when a test already did so itself, and the result is
        // ignored.
        RegSvr32("/u /s");
    }

    // Declared first, so it is destroyed after every interface pointer below has been released.
    TComApartment FApartment;
    // Outlives the add-on's references: TearDown disconnects the add-on first.
    wintest::TTestManager FManager;
    TComPtr<IZ7AddOn> FAddon;
};

} // namespace

TEST_F(ComHostTest, CreationFollowsTheRegistration)
{
    struct TStep
    {
        const char* Options;
        HRESULT Created;
    };
    // Unregistering first shows that creation depends on the registry. Registering last leaves the
    // class in place for TearDown.
    const TStep steps[] = {{"/u /s", ClassNotRegistered}, {"/s", S_OK}};
    for (const TStep& step : steps)
    {
        SCOPED_TRACE(step.Options);
        ASSERT_EQ(RegSvr32(step.Options), 0);
        TComPtr<IZ7AddOn> addon;
        EXPECT_EQ(CreateInProcInstance(ZuzivErozaClsID, IZ7AddOn::Iid, addon.OutVoid()), step.Created);
        EXPECT_EQ(static_cast<bool>(addon), SUCCEEDED(step.Created));
    }
    // FAddon was created in SetUp, before the unregister step above, and still answers a query for
    // the extended interface.
    TComPtr<IZ7AddOnEx> extended = FAddon.Query<IZ7AddOnEx>();
    EXPECT_TRUE(extended) << "the proxy offers the extended interface too";
}

TEST_F(ComHostTest, AttributesAreTheFull120Bytes)
{
    std::uint8_t buffer[120];
    // Every byte starts as 0xCC, so a field that GetAttrs leaves unwritten shows up in the
    // comparisons below.
    std::memset(buffer, 0xCC, sizeof buffer);
    ASSERT_EQ(FAddon->GetAttrs(reinterpret_cast<TZ7AddOnAttrs*>(buffer)), S_OK);
    EXPECT_EQ(std::memcmp(buffer, &ZuzivErozaClsID, 16), 0);
    // The name sits at offset 17, with its byte count (10 for "ZuzivEroza") in the byte before it.
    EXPECT_EQ(buffer[16], 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer + 17), 10), "ZuzivEroza");
    const std::string hint = Cp1251("Импорт Shape-файлов");
    // The hint's byte count is taken from its Windows-1251 form, which is one byte per letter.
    EXPECT_EQ(buffer[48], hint.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer + 49), hint.size()), hint);
    const std::uint8_t tail[8] = {0, 0, 0, 0, 0x04, 0x01, 0, 0};
    EXPECT_EQ(std::memcmp(buffer + 112, tail, 8), 0);
}

TEST_F(ComHostTest, MacroListHoldsTheImportMacro)
{
    // The macro list is requested only after Initialize has given the add-on its manager.
    ASSERT_EQ(FAddon->Initialize(&FManager), S_OK);
    IZ7MacroAttrsList* list = nullptr;
    ASSERT_EQ(FAddon->GetMacroList(&list), S_OK);
    std::int32_t count = 0;
    ASSERT_EQ(list->GetCount(&count), S_OK);
    ASSERT_EQ(count, 1);
    std::uint8_t buffer[236];
    std::memset(buffer, 0xCC, sizeof buffer);
    ASSERT_EQ(list->GetItem(0, reinterpret_cast<TZ7MacroAttrs*>(buffer)), S_OK);
    TZ7MacroAttrs macro{};
    // The raw bytes are copied into a typed struct instead of being read through the cast pointer.
    std::memcpy(&macro, buffer, sizeof macro);
    EXPECT_EQ(macro.Command, 1);
    EXPECT_EQ(macro.Name.Bytes(), "ImportShape");
    EXPECT_EQ(macro.Hint.Bytes(), Cp1251("Импорт Shape-файла"));
    EXPECT_EQ(macro.MenuPath.Bytes(), Cp1251("&Сервис\\&Импорт\\Shape..."));
    EXPECT_EQ(macro.MenuShortCut, 0);
    // A count of 0 after Release shows that the test held the only reference, so the list is freed
    // here.
    EXPECT_EQ(list->Release(), 0u);
}

TEST_F(ComHostTest, TheHostsErrorTextCrossesTheBoundaryBothWays)
{
    // The host refuses through the system's error object; the module reads it there and reports
    // the same text back through the host's error service.
    struct TCase
    {
        const char* FailingCall;
        const char* Message;
    };
    const TCase cases[] = {
        {"Application.ActiveDb", "База данных заблокирована"},
        {"Application.ActiveDb", "Нет доступа к карте «Слой 1»"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Message);
        wintest::TTestManager manager;
        // The host's ActiveDb call fails with the case's message, so running the macro has to go
        // through the error path.
        manager.Scene.Host.FailOn(c.FailingCall, c.Message, 0);
        // Each case uses its own manager, so SetErrorCalls counts only this case's reports.
        ASSERT_EQ(FAddon->Initialize(&manager), S_OK);
        const TZ7String params;
        EXPECT_EQ(FAddon->ExecuteMacro(1, &params), E_FAIL);
        EXPECT_EQ(manager.Fake.SetErrorCalls, 1);
        EXPECT_EQ(manager.Fake.ErrorSource, Cp1251("Импорт Shape-файлов"));
        EXPECT_EQ(manager.Fake.ErrorMessage, Cp1251(c.Message));
        IErrorInfo* left = nullptr;
        // S_FALSE means no error object is pending on the thread, because the module consumed the
        // one the host set.
        EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE) << "the module took the error object";
        // Uninitialize runs before the local manager is destroyed at the end of the pass, and it
        // lets the next case initialize again.
        ASSERT_EQ(FAddon->Uninitialize(), S_OK);
    }
}

TEST_F(ComHostTest, AClosedDatabaseStopsTheImportBeforeAnyWindow)
{
    // With the database marked closed, the macro must fail before it shows its file dialog.
    FManager.Scene.Host.SetDbOpen(false);
    ASSERT_EQ(FAddon->Initialize(&FManager), S_OK);
    EXPECT_EQ(FAddon->ExecuteMacro(1, nullptr), E_FAIL);
    EXPECT_EQ(FManager.Fake.ErrorMessage, Cp1251("Ошибка доступа, закрыта база данных"));
}
