// The macro "ImportShape" of the Windows module, driven the way a user drives it: a second
// thread waits for each window and answers it with window messages (the file in the system's
// file-open dialog, the code page and style, the stop button, the close button).

#include "host/TestManager.h"
#include "support/WinProcess.h"
#include "support/WindowDriver.h"

#include "hostapi/Z7Services.h"
#include "platform/CodePages.h"
#include "platform/ComRuntime.h"
#include "shape/ShapefileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace orbis;

namespace
{

// The same class identifier as in the COM host tests, created through the registry.
constexpr GUID ZuzivErozaClsID{0x3F6B2A10, 0x8C4D, 0x4E21, {0x9B, 0x7A, 0x5D, 0x0E, 0x1C, 0x2F, 0x3A, 0x41}};
// Each wait for a window gives up after 20 seconds, so a missing window fails the test instead of
// hanging it.
constexpr int WaitMs = 20000;
// The flow's captions and control identifiers.
constexpr const char* OpenDialogCaption = "Открыть Shape-файл";
constexpr const char* SummaryCaption = "Импорт Shape-файла";
constexpr const char* ProgressCaption = "Импорт Shape-файла: выполнение";
constexpr const char* QuestionCaption = "Внимание";
// The standard message-box button identifiers for Yes and No.
constexpr int YesButtonId = 6;
constexpr int NoButtonId = 7;
constexpr int SummaryTextId = 101;
constexpr int CodePageBoxId = 102;
constexpr int StyleListId = 103;
constexpr int LogEditId = 202;
constexpr int StopButtonId = 203;
// The standard OK button identifier, used on the summary dialog.
constexpr int OkButtonId = 1;

/// Points with a Cyrillic name each, in Windows-1251 with a .cpg saying so.
std::string WritePoints(const std::string& aFolder, const char* aName, int aCount, double aX)
{
    const std::string file = aFolder + "\\" + aName + ".shp";
    // Shape type 1 is a point file, with one character field of width 20 for the name.
    TShapefileWriter writer(file, 1, {{"NAME", 'C', 20, 0}});
    for (int i = 0; i < aCount; ++i)
    {
        // The points step 0.001 in X from aX, so each file's extent lies where aX puts it.
        writer.AddPoint(aX + i * 0.001, 60.0);
        // Names are converted to Windows-1251 bytes to match the .cpg written below.
        writer.AddRow({Utf8ToCodePage("Пункт " + std::to_string(i + 1), 1251)});
    }
    writer.Close();
    WriteCodePageFile(file, "1251");
    return file;
}

class NativeFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a display the test is skipped, unless the environment variable demands a run, in
        // which case it fails.
        if (!wintest::CanCreateWindows())
        {
            // scripts/test-windows.sh gives Wine a display and asks for the run.
            if (std::getenv("ORBIS_WINDOWS_TESTS_MUST_RUN"))
                FAIL() << "no window system, but these tests must run";
            GTEST_SKIP() << "no window system here: the native flow cannot be shown";
        }
        ASSERT_TRUE(SUCCEEDED(FApartment.Result()));
        ASSERT_EQ(wintest::RunProgram("regsvr32.exe /s \"" + wintest::ProgramFolder() + "\\ZuzivEroza.dll\""), 0);
        ASSERT_EQ(CreateInProcInstance(ZuzivErozaClsID, IZ7AddOn::Iid, FAddon.OutVoid()), S_OK);
        // Unlike the COM host tests, the add-on is initialized here with the fixture's manager
        // before any test runs.
        ASSERT_EQ(FAddon->Initialize(&FManager), S_OK);
        FFolder = wintest::NewTempFolder();
        ASSERT_FALSE(FFolder.empty());
    }
    void TearDown() override
    {
        if (FAddon)
            FAddon->Uninitialize();
        FAddon.Clear();
        wintest::RunProgram("regsvr32.exe /u /s \"" + wintest::ProgramFolder() + "\\ZuzivEroza.dll\"");
    }

    TComApartment FApartment;
    wintest::TTestManager FManager;
    TComPtr<IZ7AddOn> FAddon;
    std::string FFolder;
};

} // namespace

TEST_F(NativeFlowTest, ImportsTheChosenFileAndCanBeStopped)
{
    // The scene's territory starts empty and grows with each import: each file lies elsewhere, so
    // each one asks before the territory grows.
    struct TCase
    {
        const char* Name;
        int Records;
        double X;
        bool GrowTerritory;
        bool Stop;
        const char* Ending;
    };
    // The cases run in order on one host scene. Each file lies away from the territory grown so
    // far, so each one asks the territory question.
    const TCase cases[] = {
        {"points", 5, 30.0, true, false, "Импорт завершен"},
        {"declined", 5, 100.0, false, false, ""},
        {"many", 20000, -50.0, true, true, "Импорт прерван пользователем"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const std::string file = WritePoints(FFolder, c.Name, c.Records, c.X);
        // The scene keeps the objects of earlier cases, so each import is measured as a
        // difference.
        const int objectsBefore = static_cast<int>(FManager.Scene.Host.Objects().size());
        std::string summary, log, failure;
        // The user thread needs the main thread's id so it can break the modal loops that
        // ExecuteMacro is running.
        const std::uint32_t mainThread = wintest::CurrentThreadId();
        std::thread user(
            [&]
            {
                const auto fail = [&](const std::string& aWhat)
                {
                    // The failure is recorded and the main thread's loops are ended, so
                    // ExecuteMacro returns instead of waiting on a window that no one will answer.
                    failure = aWhat;
                    wintest::QuitThreadLoops(mainThread);
                };
                const std::uintptr_t open = wintest::WaitForWindow(OpenDialogCaption, WaitMs);
                if (!open)
                    return fail("no file-open dialog");
                wintest::ChooseFileInOpenDialog(open, file);
                const std::uintptr_t choice = wintest::WaitForWindow(SummaryCaption, WaitMs);
                if (!choice)
                    return fail("no summary dialog");
                summary = wintest::ControlText(choice, SummaryTextId);
                wintest::SelectComboItem(choice, CodePageBoxId, 0); // Windows 1251
                wintest::SelectListItem(choice, StyleListId, 0);    // "Точки"
                wintest::ClickButton(choice, OkButtonId);
                const std::uintptr_t question = wintest::WaitForWindow(QuestionCaption, WaitMs);
                if (!question)
                    return fail("no territory question");
                wintest::ClickButton(question, c.GrowTerritory ? YesButtonId : NoButtonId);
                // After No there is no progress window to wait for, so the thread simply ends.
                if (!c.GrowTerritory)
                    return;
                const std::uintptr_t progress = wintest::WaitForWindow(ProgressCaption, WaitMs);
                if (!progress)
                    return fail("no progress window");
                // The stop is pressed as soon as the window appears. With 20000 records the import
                // is still running at that point.
                if (c.Stop)
                    wintest::ClickButton(progress, StopButtonId);
                // The stop button's caption turning into "Закрыть" is taken as the sign that the
                // import has ended, which may take up to 120 seconds.
                if (!wintest::WaitForControlText(progress, StopButtonId, "Закрыть", 120000))
                    return fail("the import did not end");
                log = wintest::ControlText(progress, LogEditId);
                // The same button, now captioned "Закрыть", closes the progress window.
                wintest::ClickButton(progress, StopButtonId);
                if (!wintest::WaitForWindowGone(progress, WaitMs))
                    fail("the progress window stayed");
            });
        const TZ7String params;
        // The whole modal flow runs on this thread and returns once the user thread's answers have
        // closed every window.
        const HRESULT result = FAddon->ExecuteMacro(1, &params);
        // The join comes before the captured strings are read, since the user thread writes them.
        user.join();
        ASSERT_EQ(failure, "");
        EXPECT_EQ(result, S_OK) << FManager.Fake.ErrorMessage;
        // The summary is checked even for the declined case, since the summary dialog appears
        // before the question.
        EXPECT_NE(summary.find("Кодировка: Windows 1251"), std::string::npos) << summary;
        const int imported = static_cast<int>(FManager.Scene.Host.Objects().size()) - objectsBefore;
        if (!c.GrowTerritory)
        {
            EXPECT_EQ(imported, 0);
            continue;
        }
        EXPECT_NE(log.find(c.Ending), std::string::npos) << log;
        if (c.Stop)
        {
            EXPECT_GT(imported, 0);
            // A stopped import must leave some of the records imported, but not all of them.
            EXPECT_LT(imported, c.Records);
        }
        else
            EXPECT_EQ(imported, c.Records);
        // The logged count must equal the objects actually added to the scene.
        EXPECT_NE(log.find("Импортировано объектов: " + std::to_string(imported)), std::string::npos) << log;
    }
}

TEST_F(NativeFlowTest, CancelledFileDialogImportsNothing)
{
    const std::uint32_t mainThread = wintest::CurrentThreadId();
    std::string failure;
    std::thread user(
        [&]
        {
            const std::uintptr_t open = wintest::WaitForWindow(OpenDialogCaption, WaitMs);
            if (!open)
            {
                failure = "no file-open dialog";
                wintest::QuitThreadLoops(mainThread);
                return;
            }
            // 2 is the standard Cancel identifier. Cancelling ends the macro without any error.
            wintest::ClickButton(open, 2); // Cancel
        });
    EXPECT_EQ(FAddon->ExecuteMacro(1, nullptr), S_OK);
    user.join();
    EXPECT_EQ(failure, "");
    // The fixture's scene is fresh, so any object here would have come from this run.
    EXPECT_TRUE(FManager.Scene.Host.Objects().empty());
}
