/*
 * Wraps the Win32 calls the tests need to start programs, locate the program folder, compare
 * paths, read arguments and write files. Each function takes and returns UTF-8 strings and calls
 * the system's wide-character functions, converting at the boundary.
 */
#include "WinProcess.h"

#include "platform/win32/Utf16Path.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>

namespace orbis::wintest
{

namespace
{

std::wstring FullPath(const std::string& aPath)
{
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = ::GetFullPathNameW(WidePath(aPath).c_str(), MAX_PATH * 4, buffer, nullptr);
    // When the system cannot resolve the path, the path is compared as given.
    return length == 0 ? WidePath(aPath) : std::wstring(buffer, length);
}

} // namespace

int RunProgram(const std::string& aCommandLine)
{
    // CreateProcessW may write into its command line, so a modifiable copy is passed.
    std::wstring commandLine = WidePath(aCommandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return -1;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // The exit code is returned as an int; -1 is kept for a process that could not start.
    return static_cast<int>(exitCode);
}

std::string ProgramFolder()
{
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    std::wstring path(buffer, length);
    const std::size_t slash = path.find_last_of(L"\\/");
    // A module path with no separator gives ".".
    return NarrowText(slash == std::wstring::npos ? L"." : path.substr(0, slash));
}

bool SameFile(const std::string& a, const std::string& b)
{
    return ::CompareStringOrdinal(FullPath(a).c_str(), -1, FullPath(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::vector<std::string> CommandLineArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    // The list includes the program's own name first, so real arguments start at index 1.
    LPWSTR* list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!list)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(NarrowText(list[i]));
    ::LocalFree(list);
    return arguments;
}

bool WriteWholeFile(const std::string& aFileName, const std::string& aBytes)
{
    FILE* file = ::_wfopen(WidePath(aFileName).c_str(), L"wb");
    if (!file)
        return false;
    const bool written = std::fwrite(aBytes.data(), 1, aBytes.size(), file) == aBytes.size();
    // Closing can fail to flush buffered bytes, so both the write and the close must succeed.
    return std::fclose(file) == 0 && written;
}

} // namespace orbis::wintest
