// The host service wrappers, the error-text protocol and the macro list object.

#include "FakeHost.h"

#include "addon/HResultError.h"
#include "addon/Messages.h"
#include "addon/Z7ErrorService.h"
#include "addon/Z7MacroAttrsListImp.h"
#include "addon/Z7Registration.h"
#include "addon/Z7Wrappers.h"
#include "platform/CodePages.h"

#include <gtest/gtest.h>

using namespace orbis;

namespace
{

// Source texts are UTF-8, while the host side uses code page 1251. Expected host strings are
// therefore converted here.
std::string Cp1251(std::string_view aUtf8)
{
    return Utf8ToCodePage(aUtf8, 1251);
}

/// Connects the fake host's error service for one test.
class Z7ServicesTest : public ::testing::Test
{
protected:
    // Wrappers ask this global error service for the text of a failure. TearDown clears it, so
    // later tests start without one.
    void SetUp() override { SetHostErrorService(TComPtr<IZ7ErrorInfo>(&FHost)); }
    void TearDown() override { SetHostErrorService({}); }

    fake::TManager FHost;
};

TZ7MacroAttrs Macro(std::int32_t aCommand, const char* aName)
{
    // Only Command and Name are set. Value-initialisation zeroes every other field.
    TZ7MacroAttrs macro{};
    macro.Command = aCommand;
    macro.Name.Assign(aName);
    return macro;
}

} // namespace

TEST_F(Z7ServicesTest, SuccessCodesPassThroughAndIdentifiersAreCutTo15Characters)
{
    TZ7GISDatabase database{TComPtr<IZ7GISDatabase>(&FHost)};
    TZ7MapInfo info{};
    FHost.NextResult = S_FALSE;
    // Non-failing results such as S_FALSE and 2 come back unchanged rather than raised. The
    // 20-character id reaches the host cut to its first 15 characters.
    EXPECT_EQ(database.GetMapInfo("ABCDEFGHIJKLMNOPQRST", info), S_FALSE);
    EXPECT_EQ(FHost.LastId, "ABCDEFGHIJKLMNO");
    FHost.NextResult = 2;
    TZ7LayerInfo layerInfo{};
    EXPECT_EQ(database.GetLayerInfo("L1", layerInfo), 2);
    EXPECT_EQ(layerInfo.Name.Bytes(), "Layer L1");

    FHost.NextResult = S_OK;
    TZ7IDsList layers;
    database.GetMapLayers("MAP", layers);
    ASSERT_EQ(layers.GetCount(), 2);
    TZ7ID id;
    layers.GetItem(1, id);
    EXPECT_EQ(id.Bytes(), "LAYER0000002");
    // Asking again replaces the list; the old reference is released.
    database.GetMapLayers("MAP", layers);
    EXPECT_EQ(FHost.Layers.RefCount, 1);
    layers.Clear();
    EXPECT_EQ(FHost.Layers.RefCount, 0);

    TZ7AddOnManager manager{TComPtr<IZ7AddOnManager>(&FHost)};
    EXPECT_EQ(manager.GetMainWindow(), FHost.MainWindow);
    EXPECT_EQ(manager.GetApplicationWindow(), FHost.ApplicationWindow);
    TZ7MapProject project{TComPtr<IZ7MapProject>(&FHost)};
    TZ7ProjectInfo projectInfo{};
    project.GetProjectInfo(projectInfo);
    EXPECT_EQ(projectInfo.AreaID.Bytes(), "AREA00000001");
}

TEST_F(Z7ServicesTest, FailingHostCallRaisesWithTheHostsErrorText)
{
    FHost.ErrorSource = Cp1251("Карта");
    FHost.ErrorMessage = Cp1251("Слой не найден");
    // A failing HRESULT makes the wrapper ask the error service for its text. The exception reads
    // "message. [source]" in UTF-8 and keeps the HRESULT as ErrorCode.
    FHost.NextResult = E_INVALIDARG;
    TZ7GISDatabase database{TComPtr<IZ7GISDatabase>(&FHost)};
    TZ7IDsList styles;
    try
    {
        database.GetLayerStyles("LAYER", styles);
        FAIL() << "no error";
    }
    catch (const EHResultError& e)
    {
        EXPECT_STREQ(e.what(), "Слой не найден. [Карта]");
        EXPECT_EQ(e.ErrorCode(), E_INVALIDARG);
    }
    // On failure the out list stays unassigned, and the list the host returned is released.
    EXPECT_FALSE(styles.Assigned());
    EXPECT_EQ(FHost.Styles.RefCount, 0) << "the list of a failed call is released";

    // When GetError itself fails, or no service is connected, the text is empty.
    FHost.GetErrorResult = E_FAIL;
    TZ7AreaInfo areaInfo{};
    try
    {
        database.GetAreaInfo("AREA", areaInfo);
        FAIL() << "no error";
    }
    catch (const EHResultError& e)
    {
        EXPECT_STREQ(e.what(), "");
    }
    SetHostErrorService({});
    EXPECT_THROW(
        {
            try
            {
                database.GetAreaInfo("AREA", areaInfo);
            }
            catch (const EHResultError& e)
            {
                EXPECT_STREQ(e.what(), "");
                throw;
            }
        },
        EHResultError);
}

TEST_F(Z7ServicesTest, EmptyWrapperRaisesInsteadOfCrashing)
{
    // A default wrapper holds no interface. A call raises E_POINTER, naming the wrapper and the
    // method, instead of dereferencing null.
    TZ7MapProject project;
    TZ7IDsList maps;
    try
    {
        project.GetMaps(maps);
        FAIL() << "no error";
    }
    catch (const EHResultError& e)
    {
        EXPECT_STREQ(e.what(), "Внутренняя ошибка: сервис Орбис не подключен (TZ7MapProject.GetMaps)");
        EXPECT_EQ(e.ErrorCode(), E_POINTER);
    }
}

TEST_F(Z7ServicesTest, WrappersAreCountedValues)
{
    // Copying a wrapper adds a host reference, and destroying the copy removes it. Clear drops the
    // original's reference.
    TZ7MapProject project{TComPtr<IZ7MapProject>(&FHost)};
    const int before = FHost.RefCount;
    {
        TZ7MapProject copy = project;
        EXPECT_EQ(FHost.RefCount, before + 1);
    }
    EXPECT_EQ(FHost.RefCount, before);
    project.Clear();
    EXPECT_EQ(FHost.RefCount, before - 1);
}

TEST_F(Z7ServicesTest, ErrorReportIsAnsiTextCutTo255Bytes)
{
    const std::string longMessage(300, 'x');
    // Both texts are converted to 1251 and the message is cut to 255 bytes. The call answers
    // E_FAIL.
    EXPECT_EQ(ReportErrorToHost("Импорт Shape-файлов", "Ошибка: " + longMessage), E_FAIL);
    EXPECT_EQ(FHost.ErrorSource, Cp1251("Импорт Shape-файлов"));
    EXPECT_EQ(FHost.ErrorMessage.size(), 255u);
    EXPECT_EQ(FHost.ErrorMessage.substr(0, 8), Cp1251("Ошибка: "));

    SetHostErrorService({});
    // With no service connected it still answers E_FAIL, and nothing is sent, so SetErrorCalls
    // stays 1.
    EXPECT_EQ(ReportErrorToHost("a", "b"), E_FAIL);
    EXPECT_EQ(FHost.SetErrorCalls, 1);
}

TEST_F(Z7ServicesTest, MacroListInsertsAppendsAndReportsBadIndexes)
{
    // The object starts with zero references, so it is put in a TComPtr at once to hold the first
    // one.
    TComPtr<IZ7MacroAttrsList> list(static_cast<IZ7MacroAttrsList*>(new IZ7MacroAttrsListImp));
    std::int32_t count = -1;
    EXPECT_EQ(list->Clear(), S_OK);
    const TZ7MacroAttrs a = Macro(1, "A"), b = Macro(2, "B"), c = Macro(3, "C");
    // Index -1 appends and index 0 inserts at the front, which gives the order C, A, B.
    EXPECT_EQ(list->Add(-1, &a), S_OK);
    EXPECT_EQ(list->Add(-1, &b), S_OK);
    EXPECT_EQ(list->Add(0, &c), S_OK);
    ASSERT_EQ(list->GetCount(&count), S_OK);
    ASSERT_EQ(count, 3);
    const char* expected[] = {"C", "A", "B"};
    for (std::int32_t i = 0; i < 3; ++i)
    {
        TZ7MacroAttrs item{};
        ASSERT_EQ(list->GetItem(i, &item), S_OK);
        EXPECT_EQ(item.Name.Bytes(), expected[i]);
    }

    TZ7MacroAttrs item{};
    // An out-of-range index gives E_FAIL and is reported under MacroListSource with the index in
    // the message. -1 is out of range here, though Add takes it to mean append.
    EXPECT_EQ(list->GetItem(3, &item), E_FAIL);
    EXPECT_EQ(FHost.ErrorSource, Cp1251(messages::MacroListSource));
    EXPECT_EQ(FHost.ErrorMessage, "List index out of bounds (3)");
    EXPECT_EQ(list->GetItem(-1, &item), E_FAIL);

    // Add accepts indexes from 0 to the count. Index 4 of three fails and leaves the list
    // unchanged, while index 3 appends.
    EXPECT_EQ(list->Add(4, &a), E_FAIL);
    EXPECT_EQ(FHost.ErrorMessage, "List index out of bounds (4)");
    list->GetCount(&count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(list->Add(3, &a), S_OK) << "inserting at the count appends";

    EXPECT_EQ(list->Clear(), S_OK);
    list->GetCount(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(Z7ServicesTest, MacroListCountsReferencesAndAnswersOnlyItsInterfaces)
{
    auto* list = new IZ7MacroAttrsListImp;
    // The first AddRef gives 1, and QueryInterface for IUnknown adds another reference.
    EXPECT_EQ(list->RefCount(), 0);
    IZ7MacroAttrsList* asList = list;
    EXPECT_EQ(asList->AddRef(), 1u);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(asList->QueryInterface(IUnknown::Iid, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(list->RefCount(), 2);
    EXPECT_EQ(unknown->Release(), 1u);
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(asList->QueryInterface(IZ7AddOn::Iid, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    // The object must not be used after this.
    EXPECT_EQ(asList->Release(), 0u); // destroys the list
}

TEST(AggregatedInterfaceTest, InnerObjectHandsEverythingToItsOuterObject)
{
    fake::TIDsList outer;
    // AddRef, Release and QueryInterface all go to the outer object, and the inner count stays at
    // 0.
    TAggregatedInterface aggregated(&outer);
    static_cast<IUnknown&>(aggregated).AddRef();
    EXPECT_EQ(outer.RefCount, 1);
    IZ7IDsList* list = nullptr;
    ASSERT_EQ(
        static_cast<IUnknown&>(aggregated).QueryInterface(IZ7IDsList::Iid, reinterpret_cast<void**>(&list)),
        S_OK);
    EXPECT_EQ(list, static_cast<IZ7IDsList*>(&outer));
    EXPECT_EQ(outer.RefCount, 2);
    static_cast<IUnknown&>(aggregated).Release();
    EXPECT_EQ(outer.RefCount, 1);
    EXPECT_EQ(aggregated.RefCount(), 0);
}

TEST(RegistryKeyTest, JoinsPartsWithExactlyOneSeparator)
{
    struct TCase
    {
        std::vector<std::string_view> Parts;
        const char* Joined;
    };
    // At each joint, separators are merged into one. Backslash and slash both count, so "A/" and
    // "/Desk" give "A/Desk". A leading separator on the first part and a trailing one on the last
    // part stay. Empty parts are skipped, and no parts give "".
    const TCase cases[] = {
        {{"\\Software\\A", "Desk", "{X}"}, "\\Software\\A\\Desk\\{X}"},
        {{"\\Software\\A", "\\Desk\\", "{X}"}, "\\Software\\A\\Desk\\{X}"},
        {{"\\Software\\A\\", "\\Desk"}, "\\Software\\A\\Desk"},
        {{"\\Software\\A/", "/Desk"}, "\\Software\\A/Desk"},
        {{"", "", "Desk", "", "{X}"}, "Desk\\{X}"},
        {{"\\Lead\\"}, "\\Lead\\"},
        {{}, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(JoinRegistryKey(c.Parts), c.Joined);
    // A null or empty name selects the shared add-ons key. A name selects the applied add-ons key
    // with the name appended as given.
    EXPECT_EQ(AddOnKeyBase(nullptr), "\\Software\\Norda\\GIS\\AddOns");
    EXPECT_EQ(AddOnKeyBase(""), "\\Software\\Norda\\GIS\\AddOns");
    EXPECT_EQ(AddOnKeyBase(Cp1251("Стол").c_str()), "\\Software\\Norda\\GIS\\AppliedAddOns\\Стол");
}
