#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The native import flow's windows, made of the system's own controls. Texts are UTF-8; the
// owner is the host's window handle (0 or a handle that is no window: no owner). This header
// stays free of the system's headers, which cannot meet the module's COM declarations.

namespace orbis::winflow
{

/// Captions and control identifiers, for the user and for tests that drive the windows.
inline constexpr const char* SummaryCaption = "Импорт Shape-файла";
inline constexpr const char* ProgressCaption = "Импорт Shape-файла: выполнение";
inline constexpr const char* QuestionCaption = "Внимание";
inline constexpr int SummaryTextId = 101;
inline constexpr int CodePageBoxId = 102;
inline constexpr int StyleListId = 103;
inline constexpr int ProgressBarId = 201;
inline constexpr int LogEditId = 202;
inline constexpr int StopButtonId = 203;

/// The system's file-open dialog for a .shp file; nothing when the user cancels.
std::optional<std::string> AskShapeFileName(std::uintptr_t anOwner);

struct TImportChoice
{
    std::size_t CodePageIndex = 0;
    std::size_t StyleIndex = 0;
};

/// The one dialog of the file's summary, the code page box and the project's styles; nothing
/// when the user cancels.
std::optional<TImportChoice> AskImportChoice(std::uintptr_t anOwner, const std::string& aSummary,
                                             const std::vector<std::string>& aCodePages, std::size_t aCodePageIndex,
                                             const std::vector<std::string>& aStyles, std::size_t aStyleIndex);

/// The system's question box with Yes and No; true for Yes.
bool AskYesNo(std::uintptr_t anOwner, const std::string& aText);

/// The progress window: a bar, the log in a read-only edit and a stop button that becomes the
/// close button when the run has ended.
class TProgressWindow
{
public:
    TProgressWindow(std::uintptr_t anOwner, std::int32_t aTotal);
    ~TProgressWindow();
    TProgressWindow(const TProgressWindow&) = delete;
    TProgressWindow& operator=(const TProgressWindow&) = delete;

    /// Shows the count and lets the window answer the user; true once the user asked to stop.
    bool Step(std::int32_t aProcessed);
    void Log(const std::string& aLine);
    /// The run has ended: the stop button closes the window; returns when the user closed it.
    void WaitForClose();

private:
    struct TState;
    TState* FState;
};

} // namespace orbis::winflow
