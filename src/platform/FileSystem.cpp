/*
 * POSIX implementations of the path and file helpers: stat-based checks on what a path holds,
 * access-based permission checks, moving a finished file into place by hard link or rename, and
 * fsync of a file by name. Failures that must surface are raised as EError carrying the system's
 * text for errno, while the cleanup and listing helpers stay silent. Process liveness is probed
 * with signal 0.
 */
#include "platform/FileSystem.h"

#include "platform/SystemErrorText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbis
{

namespace
{

[[noreturn]] void RaiseSystemError(const std::string& aWhat, int anError)
{
    // The message reads as the subject, a colon, then the system's text, e.g. "\"a\" -> \"b\": "
    // followed by the errno text.
    throw EError(aWhat + ": " + SystemErrorText(anError));
}

} // namespace

bool PathExists(const std::string& aPath)
{
    struct stat info;
    return ::stat(aPath.c_str(), &info) == 0;
}

std::int64_t RegularFileSize(const std::string& aPath)
{
    struct stat info;
    // A folder, pipe or device counts as absent here, just like a missing path.
    if (::stat(aPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

std::string NotRegularFileText(const std::string& aPath, unsigned aMode)
{
    const auto mode = static_cast<mode_t>(aMode);
    // The tests run in this order; a mode matching none of them gets the last, generic text.
    const char* what = S_ISDIR(mode)                     ? "папка"
                       : S_ISFIFO(mode)                  ? "именованный канал"
                       : S_ISCHR(mode) || S_ISBLK(mode)  ? "устройство"
                       : S_ISSOCK(mode)                  ? "сокет"
                                                         : "не файл";
    return "\"" + aPath + "\" не является обычным файлом (" + what + ")";
}

void RequireRegularFileIfPresent(const std::string& aPath)
{
    struct stat info;
    // Only an existing non-regular entry is refused; a stat failure, such as a missing path,
    // passes silently.
    if (::stat(aPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw EFileOpenError(NotRegularFileText(aPath, info.st_mode));
}

std::string FolderOfFile(const std::string& aFileName)
{
    // "a/b/c" gives "a/b", "/c" gives "/", "c" gives ".".
    const std::size_t slash = aFileName.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : aFileName.substr(0, slash);
}

bool CanWriteFolder(const std::string& aFolder)
{
    // Creating or removing entries needs both write and search permission on the folder.
    return ::access(aFolder.c_str(), W_OK | X_OK) == 0;
}

bool CanWriteFile(const std::string& aFileName)
{
    return ::access(aFileName.c_str(), W_OK) == 0;
}

bool MoveFileIfAbsent(const std::string& aSource, const std::string& aTarget)
{
    // A hard link fails when the target exists, so two processes creating the same file at once
    // never replace each other's; where links are not supported the target is checked first.
    if (::link(aSource.c_str(), aTarget.c_str()) == 0)
    {
        ::unlink(aSource.c_str());
        return true;
    }
    // errno still comes from the failed link here; PathExists has not run yet.
    if (errno == EEXIST)
        return false;
    if (PathExists(aTarget))
        return false;
    MoveFileReplacing(aSource, aTarget);
    return true;
}

void MoveFileReplacing(const std::string& aSource, const std::string& aTarget)
{
    if (::rename(aSource.c_str(), aTarget.c_str()) != 0)
        RaiseSystemError("\"" + aSource + "\" -> \"" + aTarget + "\"", errno);
}

void RemoveFileQuietly(const std::string& aFileName) noexcept
{
    ::unlink(aFileName.c_str());
}

void SyncFile(const std::string& aFileName)
{
    // O_NONBLOCK keeps the open from waiting when the name is a named pipe.
    const int handle = ::open(aFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        RaiseSystemError("\"" + aFileName + "\"", errno);
    const int result = ::fsync(handle);
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    ::close(handle);
    if (result != 0)
        RaiseSystemError("\"" + aFileName + "\"", error);
}

std::vector<std::string> FolderEntries(const std::string& aFolder)
{
    std::vector<std::string> names;
    DIR* folder = ::opendir(aFolder.c_str());
    if (!folder)
        return names;
    while (const dirent* entry = ::readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(folder);
    return names;
}

int CurrentProcessId()
{
    return static_cast<int>(::getpid());
}

bool ProcessExists(int aProcessId)
{
    // kill with signal 0 only checks delivery; EPERM means the process exists but belongs to
    // someone else, and identifiers of zero or below are rejected before kill could address a
    // process group.
    return aProcessId > 0 && (::kill(static_cast<pid_t>(aProcessId), 0) == 0 || errno == EPERM);
}

} // namespace orbis
