/*
 * File-system helpers over the wide system API that take and return UTF-8 paths. They cover
 * existence and size queries, checks for regular files and writable places, moves, syncing, folder
 * listing and process liveness. Failures the caller must see are thrown as EError with the
 * system's error text, while queries answer false, -1 or empty instead.
 */
#include "platform/FileSystem.h"

#include "platform/SystemErrorText.h"
#include "platform/win32/Utf16Path.h"

#include <windows.h>

#include <sys/stat.h>

namespace orbis
{

namespace
{

[[noreturn]] void RaiseSystemError(const std::string& aWhat, DWORD anError)
{
    throw EError(aWhat + ": " + SystemErrorText(static_cast<int>(anError)));
}

bool StatOf(const std::string& aPath, struct _stati64& anInfo)
{
    return ::_wstati64(WidePath(aPath).c_str(), &anInfo) == 0;
}

} // namespace

bool PathExists(const std::string& aPath)
{
    return ::GetFileAttributesW(WidePath(aPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::int64_t RegularFileSize(const std::string& aPath)
{
    struct _stati64 info;
    // Gives -1 for a missing path or for anything other than a regular file.
    if (!StatOf(aPath, info) || !(info.st_mode & _S_IFREG))
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

std::string NotRegularFileText(const std::string& aPath, unsigned aMode)
{
    // A directory is recognized first, then a pipe, then a device.
    const char* what = (aMode & _S_IFDIR)   ? "папка"
                       : (aMode & _S_IFIFO) ? "именованный канал"
                       : (aMode & _S_IFCHR) ? "устройство"
                                            : "не файл";
    return "\"" + aPath + "\" не является обычным файлом (" + what + ")";
}

void RequireRegularFileIfPresent(const std::string& aPath)
{
    struct _stati64 info;
    // A missing path passes; only an existing path that is not a regular file throws.
    if (StatOf(aPath, info) && !(info.st_mode & _S_IFREG))
        throw EFileOpenError(NotRegularFileText(aPath, info.st_mode));
}

std::string FolderOfFile(const std::string& aFileName)
{
    const std::size_t slash = aFileName.find_last_of("/\\");
    if (slash == std::string::npos)
        return ".";
    // A separator at the root is kept: /x gives /, and C:\x gives C:\. By contrast a\b gives a,
    // and a bare name gives the current folder.
    if (slash == 0 || (slash == 2 && aFileName[1] == ':'))
        return aFileName.substr(0, slash + 1);
    return aFileName.substr(0, slash);
}

bool CanWriteFolder(const std::string& aFolder)
{
    const DWORD attributes = ::GetFileAttributesW(WidePath(aFolder).c_str());
    // Judged by attributes only; access rights are not consulted.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_READONLY);
}

bool CanWriteFile(const std::string& aFileName)
{
    const DWORD attributes = ::GetFileAttributesW(WidePath(aFileName).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

bool MoveFileIfAbsent(const std::string& aSource, const std::string& aTarget)
{
    // Without MOVEFILE_REPLACE_EXISTING the system refuses an existing target in the same step.
    if (::MoveFileExW(WidePath(aSource).c_str(), WidePath(aTarget).c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = ::GetLastError();
    // An existing target is the only failure reported as false; any other error throws.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return false;
    RaiseSystemError("\"" + aSource + "\" -> \"" + aTarget + "\"", error);
}

void MoveFileReplacing(const std::string& aSource, const std::string& aTarget)
{
    if (!::MoveFileExW(WidePath(aSource).c_str(), WidePath(aTarget).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        RaiseSystemError("\"" + aSource + "\" -> \"" + aTarget + "\"", ::GetLastError());
}

void RemoveFileQuietly(const std::string& aFileName) noexcept
{
    // WidePath may throw and DeleteFileW may fail; both are ignored so that the function stays
    // noexcept.
    try
    {
        ::DeleteFileW(WidePath(aFileName).c_str());
    }
    catch (...)
    {
    }
}

void SyncFile(const std::string& aFileName)
{
    // Opened for writing because FlushFileBuffers needs a handle with write access. The sharing
    // flags let handles others hold on the file stay usable.
    HANDLE file = ::CreateFileW(WidePath(aFileName).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        RaiseSystemError("\"" + aFileName + "\"", ::GetLastError());
    const BOOL flushed = ::FlushFileBuffers(file);
    // The error is read before CloseHandle can overwrite it.
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (!flushed)
        RaiseSystemError("\"" + aFileName + "\"", error);
}

std::vector<std::string> FolderEntries(const std::string& aFolder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    // A folder that cannot be searched yields an empty list; names come in the system's order.
    HANDLE search = ::FindFirstFileW(WidePath(aFolder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        const std::string name = NarrowText(entry.cFileName);
        if (name != "." && name != "..")
            names.push_back(name);
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return names;
}

int CurrentProcessId()
{
    return static_cast<int>(::GetCurrentProcessId());
}

bool ProcessExists(int aProcessId)
{
    // Ids of 0 and below never name a process.
    if (aProcessId <= 0)
        return false;
    HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                   static_cast<DWORD>(aProcessId));
    // A process that exists but may not be opened is reported as existing.
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    // The handle is signaled once the process has ended, so a timeout on a zero wait means it is
    // still running.
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

} // namespace orbis
