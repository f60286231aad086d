#include "WinProcess.h"

#include "platform/Utf16.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>

namespace orbis::wintest
{

namespace
{

std::wstring Wide(const std::string& aText)
{
    const std::u16string text = Utf8ToUtf16(aText);
    return std::wstring(text.begin(), text.end());
}

std::string Narrow(const std::wstring& aText)
{
    return Utf16ToUtf8(std::u16string(aText.begin(), aText.end()));
}

std::wstring FullPath(const std::string& aPath)
{
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = ::GetFullPathNameW(Wide(aPath).c_str(), MAX_PATH * 4, buffer, nullptr);
    return length == 0 ? Wide(aPath) : std::wstring(buffer, length);
}

} // namespace

int RunProgram(const std::string& aCommandLine)
{
    std::wstring commandLine = Wide(aCommandLine);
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
    return static_cast<int>(exitCode);
}

std::string ProgramFolder()
{
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    std::wstring path(buffer, length);
    const std::size_t slash = path.find_last_of(L"\\/");
    return Narrow(slash == std::wstring::npos ? L"." : path.substr(0, slash));
}

bool SameFile(const std::string& a, const std::string& b)
{
    return ::CompareStringOrdinal(FullPath(a).c_str(), -1, FullPath(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::vector<std::string> CommandLineArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!list)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Narrow(list[i]));
    ::LocalFree(list);
    return arguments;
}

bool WriteWholeFile(const std::string& aFileName, const std::string& aBytes)
{
    FILE* file = ::_wfopen(Wide(aFileName).c_str(), L"wb");
    if (!file)
        return false;
    const bool written = std::fwrite(aBytes.data(), 1, aBytes.size(), file) == aBytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace orbis::wintest
