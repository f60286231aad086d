/*
 * Builds the import flow's windows from plain Win32 controls, without dialog templates.
 * CreateFlowWindow keeps the address of a TWindowState in each window's user data. WindowProc
 * writes clicks and close requests into that state, and RunModal or PumpMessages dispatch messages
 * until it says the window is closed. The file dialog and the question box are the system's own.
 * TProgressWindow keeps its state on the heap so the stored pointer stays valid while the caller's
 * import runs between Step calls.
 */
#include "NativeDialogs.h"

#include "platform/win32/Utf16Path.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

namespace orbis::winflow
{

namespace
{

constexpr wchar_t WindowClassName[] = L"OrbisZuzivErozaWindow";

/// Text for an edit control: its lines end with CR LF.
std::wstring EditText(const std::string& aText)
{
    std::wstring result;
    // Each LF gets a CR before it, so "a\nb" becomes "a\r\nb", which a multi-line edit shows as
    // two lines.
    for (const wchar_t c : WidePath(aText))
    {
        if (c == L'\n')
            result += L'\r';
        result += c;
    }
    return result;
}

HWND OwnerWindow(std::uintptr_t anOwner)
{
    HWND owner = reinterpret_cast<HWND>(anOwner);
    // A zero handle, or one that is no longer a window, gives no owner instead of a dangling one.
    return owner && ::IsWindow(owner) ? owner : nullptr;
}

HINSTANCE ModuleInstance()
{
    // Asks for the module that contains this function, so the class and the controls belong to
    // this module even when it is loaded into another program; the unchanged reference count
    // leaves nothing to free.
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
    return module;
}

/// What a window of the flow reports to its modal loop.
struct TWindowState
{
    bool Closed = false;
    // Stays IDCANCEL unless OK or Cancel is clicked, so any other way of closing counts as a
    // cancel.
    int Result = IDCANCEL;
    // Set by the stop button or the close box while the run goes on; TProgressWindow::Step reports
    // it.
    bool StopRequested = false;
    bool Finished = false;
    bool IsProgress = false;
};

LRESULT CALLBACK WindowProc(HWND aWindow, UINT aMessage, WPARAM aWParam, LPARAM aLParam)
{
    // The state pointer is stored only after CreateWindowExW returns, so messages sent during
    // creation find none and get the default handling.
    auto* state = reinterpret_cast<TWindowState*>(::GetWindowLongPtrW(aWindow, GWLP_USERDATA));
    switch (aMessage)
    {
    case WM_COMMAND:
        if (!state || HIWORD(aWParam) != BN_CLICKED)
            break;
        switch (LOWORD(aWParam))
        {
        case IDOK:
        case IDCANCEL:
            state->Result = LOWORD(aWParam);
            state->Closed = true;
            // Only flags the state; the window lives on until the code that ran the loop destroys
            // it, so control values can still be read.
            return 0;
        case StopButtonId:
            if (state->Finished)
                state->Closed = true;
            else
                state->StopRequested = true;
            return 0;
        default:
            break;
        }
        break;
    case WM_CLOSE:
        if (state)
        {
            // Closing the running import's window asks it to stop, as the stop button does.
            if (state->IsProgress && !state->Finished)
                state->StopRequested = true;
            else
            {
                state->Result = IDCANCEL;
                state->Closed = true;
            }
        }
        // Returning 0 keeps DefWindowProcW from destroying the window; closing is left to the
        // modal loop and its caller.
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(aWindow, aMessage, aWParam, aLParam);
}

void RegisterWindowClass()
{
    // The static's initializer runs once per process, so the common controls are initialized and
    // the class is registered for the first window only; a failed registration is not retried.
    static const bool registered = []
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&controls);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = ModuleInstance();
        windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = WindowClassName;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

HWND CreateFlowWindow(HWND anOwner, const char* aCaption, int aWidth, int aHeight, TWindowState& aState)
{
    RegisterWindowClass();
    HWND window = ::CreateWindowExW(WS_EX_DLGMODALFRAME, WindowClassName, WidePath(aCaption).c_str(),
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT, aWidth, aHeight,
                                    anOwner, nullptr, ModuleInstance(), nullptr);
    if (!window)
        return nullptr;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&aState));
    return window;
}

HWND AddControl(HWND aParent, const wchar_t* aClass, const std::wstring& aText, DWORD aStyle, int anId, int x, int y,
                int aWidth, int aHeight, DWORD anExStyle = 0)
{
    // The identifier travels in the menu parameter, which child windows use as their control id;
    // labels pass -1 because they are never looked up.
    HWND control = ::CreateWindowExW(anExStyle, aClass, aText.c_str(), WS_CHILD | WS_VISIBLE | aStyle, x, y, aWidth,
                                     aHeight, aParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(anId)),
                                     ModuleInstance(), nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return control;
}

/// Lets the windows of this thread answer; false when the application is quitting.
bool PumpMessages(HWND aWindow)
{
    MSG message;
    // Drains what is queued without waiting, so a long run can call it between its steps.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        // WM_QUIT is posted again so the host's own loop still sees it and ends the application.
        if (message.message == WM_QUIT)
        {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        if (!::IsDialogMessageW(aWindow, &message))
        {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return true;
}

/// Runs the window modally: its owner is disabled until it closes.
void RunModal(HWND aWindow, HWND anOwner, TWindowState& aState)
{
    // While disabled, the owner ignores input until this window closes.
    if (anOwner)
        ::EnableWindow(anOwner, FALSE);
    ::ShowWindow(aWindow, SW_SHOW);
    ::UpdateWindow(aWindow);
    MSG message;
    while (!aState.Closed)
    {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        // 0 means WM_QUIT, which is reposted for the host's loop, and -1 is an error; either ends
        // the loop even if Closed is still false.
        if (got <= 0)
        {
            if (got == 0)
                ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (!::IsDialogMessageW(aWindow, &message))
        {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    // The owner is enabled before SetActiveWindow, as a disabled window cannot be activated.
    if (anOwner)
    {
        ::EnableWindow(anOwner, TRUE);
        ::SetActiveWindow(anOwner);
    }
}

} // namespace

std::optional<std::string> AskShapeFileName(std::uintptr_t anOwner)
{
    // 32768 wide characters hold the longest extended-length path; the empty start leaves the name
    // box blank.
    wchar_t fileName[32768] = L"";
    // Pairs of caption and pattern, each ending in a null; the literal's own terminator supplies
    // the final second null.
    static const wchar_t filter[] = L"Shape-файлы (*.shp)\0*.shp\0Все файлы (*.*)\0*.*\0";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = OwnerWindow(anOwner);
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = fileName;
    dialog.nMaxFile = static_cast<DWORD>(std::size(fileName));
    dialog.lpstrTitle = L"Открыть Shape-файл";
    dialog.lpstrDefExt = L"shp";
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!::GetOpenFileNameW(&dialog))
        return std::nullopt;
    return NarrowText(fileName);
}

std::optional<TImportChoice> AskImportChoice(std::uintptr_t anOwner, const std::string& aSummary,
                                             const std::vector<std::string>& aCodePages, std::size_t aCodePageIndex,
                                             const std::vector<std::string>& aStyles, std::size_t aStyleIndex)
{
    TWindowState state;
    HWND owner = OwnerWindow(anOwner);
    HWND window = CreateFlowWindow(owner, SummaryCaption, 560, 500, state);
    if (!window)
        return std::nullopt;
    AddControl(window, L"EDIT", EditText(aSummary), WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, SummaryTextId,
               10, 10, 530, 200);
    AddControl(window, L"STATIC", L"Кодировка:", 0, -1, 10, 222, 120, 20);
    HWND codePages = AddControl(window, L"COMBOBOX", L"", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, CodePageBoxId,
                                140, 218, 400, 300);
    for (const std::string& caption : aCodePages)
        ::SendMessageW(codePages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WidePath(caption).c_str()));
    ::SendMessageW(codePages, CB_SETCURSEL, aCodePageIndex, 0);
    AddControl(window, L"STATIC", L"Стиль:", 0, -1, 10, 252, 120, 20);
    HWND styles = AddControl(window, L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, StyleListId,
                             10, 272, 530, 150);
    for (const std::string& name : aStyles)
        ::SendMessageW(styles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WidePath(name).c_str()));
    ::SendMessageW(styles, LB_SETCURSEL, aStyleIndex, 0);
    AddControl(window, L"BUTTON", L"Импорт", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 330, 430, 100, 28);
    AddControl(window, L"BUTTON", L"Отмена", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 440, 430, 100, 28);
    RunModal(window, owner, state);
    // Both selections are read before DestroyWindow, which destroys the child controls along with
    // the window.
    const LRESULT codePage = ::SendMessageW(codePages, CB_GETCURSEL, 0, 0);
    const LRESULT style = ::SendMessageW(styles, LB_GETCURSEL, 0, 0);
    ::DestroyWindow(window);
    // Cancel, the close box and a box or list without a selection all yield nothing.
    if (state.Result != IDOK || codePage < 0 || style < 0)
        return std::nullopt;
    return TImportChoice{static_cast<std::size_t>(codePage), static_cast<std::size_t>(style)};
}

bool AskYesNo(std::uintptr_t anOwner, const std::string& aText)
{
    return ::MessageBoxW(OwnerWindow(anOwner), WidePath(aText).c_str(), WidePath(QuestionCaption).c_str(),
                         MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Everything the progress window needs, on the heap behind FState so that the Window member keeps
// one address for WindowProc.
struct TProgressWindow::TState
{
    TWindowState Window;
    HWND Owner = nullptr;
    HWND Handle = nullptr;
    HWND Bar = nullptr;
    HWND LogEdit = nullptr;
    HWND StopButton = nullptr;
    std::int32_t Total = 0;
};

TProgressWindow::TProgressWindow(std::uintptr_t anOwner, std::int32_t aTotal) : FState(new TState)
{
    FState->Owner = OwnerWindow(anOwner);
    FState->Total = aTotal;
    FState->Window.IsProgress = true;
    // If the window cannot be created, every handle stays null; Log and WaitForClose then do
    // nothing, and Step only reports the stop flag.
    FState->Handle = CreateFlowWindow(FState->Owner, ProgressCaption, 560, 420, FState->Window);
    if (!FState->Handle)
        return;
    FState->Bar = AddControl(FState->Handle, PROGRESS_CLASSW, L"", 0, ProgressBarId, 10, 10, 530, 20);
    ::SendMessageW(FState->Bar, PBM_SETRANGE32, 0, aTotal > 0 ? aTotal : 1);
    FState->LogEdit = AddControl(FState->Handle, L"EDIT", L"",
                                 WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, LogEditId, 10,
                                 40, 530, 300);
    FState->StopButton =
        AddControl(FState->Handle, L"BUTTON", L"Прервать", WS_TABSTOP | BS_PUSHBUTTON, StopButtonId, 440, 350, 100, 28);
    // The owner stays disabled for the whole run, not only inside a modal loop, because the import
    // works on this thread between Step calls; the destructor enables it again.
    if (FState->Owner)
        ::EnableWindow(FState->Owner, FALSE);
    ::ShowWindow(FState->Handle, SW_SHOW);
    ::UpdateWindow(FState->Handle);
    PumpMessages(FState->Handle);
}

TProgressWindow::~TProgressWindow()
{
    // The owner is enabled before the window is destroyed so that activation can return to it.
    if (FState->Owner)
        ::EnableWindow(FState->Owner, TRUE);
    if (FState->Handle)
        ::DestroyWindow(FState->Handle);
    delete FState;
}

bool TProgressWindow::Step(std::int32_t aProcessed)
{
    if (FState->Bar)
        ::SendMessageW(FState->Bar, PBM_SETPOS, static_cast<WPARAM>(aProcessed), 0);
    if (FState->Handle && !PumpMessages(FState->Handle))
        FState->Window.StopRequested = true;
    // The flag is never cleared, so once it is set every later call returns true.
    return FState->Window.StopRequested;
}

void TProgressWindow::Log(const std::string& aLine)
{
    if (!FState->LogEdit)
        return;
    const std::wstring line = EditText(aLine + "\n");
    // An empty selection at the end of the text, then a replace, appends the line without
    // resetting what is already shown.
    const LRESULT length = ::SendMessageW(FState->LogEdit, WM_GETTEXTLENGTH, 0, 0);
    ::SendMessageW(FState->LogEdit, EM_SETSEL, static_cast<WPARAM>(length), length);
    ::SendMessageW(FState->LogEdit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
}

void TProgressWindow::WaitForClose()
{
    if (!FState->Handle)
        return;
    // From here on, the stop button and the close box close the window.
    FState->Window.Finished = true;
    ::SetWindowTextW(FState->StopButton, L"Закрыть");
    // No owner is passed: the constructor already disabled it, and the destructor enables it.
    RunModal(FState->Handle, nullptr, FState->Window);
}

} // namespace orbis::winflow
