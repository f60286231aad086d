/*
 * Wraps a POSIX descriptor as a stream over a regular file with its own position: the constructor
 * opens, checks and readies the file, Read and WriteBuffer use pread and pwrite at FPosition and
 * advance it, and Seek only moves FPosition.
 */
#include "platform/FileStream.h"

#include "platform/FileSystem.h"
#include "platform/SystemErrorText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbis
{


TFileStream::TFileStream(const std::string& aFileName, TFileAccess anAccess) : FFileName(aFileName)
{
    // O_CLOEXEC keeps the descriptor from being inherited by programs this process starts.
    int flags = O_CLOEXEC;
    switch (anAccess)
    {
    case TFileAccess::faRead:
        flags |= O_RDONLY;
        break;
    case TFileAccess::faReadWrite:
        flags |= O_RDWR;
        break;
    // faCreate makes the file when it is missing and empties it when it exists.
    case TFileAccess::faCreate:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    // Non-blocking, so that a named pipe or a device at the path cannot hold the open forever; only
    // a regular file is used, and it is switched back to blocking for the reads and writes.
    FHandle = ::open(aFileName.c_str(), flags | O_NONBLOCK, 0644);
    if (FHandle < 0)
        throw EFileOpenError("Не удается открыть файл \"" + aFileName + "\". " + SystemErrorText(errno));
    struct stat info = {};
    // A failed fstat leaves mode 0, which the check below treats as not a regular file.
    if (::fstat(FHandle, &info) != 0)
        info.st_mode = 0;
    // The descriptor is closed here because a constructor that throws runs no destructor.
    if (!S_ISREG(info.st_mode))
    {
        ::close(FHandle);
        FHandle = -1;
        throw EFileOpenError(NotRegularFileText(aFileName, info.st_mode));
    }
    ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

std::size_t TFileStream::Read(void* aBuffer, std::size_t aCount)
{
    std::size_t total = 0;
    auto* target = static_cast<char*>(aBuffer);
    while (total < aCount)
    {
        // Reads at FPosition, not at the descriptor's own offset, so Seek needs no system call.
        const ssize_t count = ::pread(FHandle, target + total, aCount - total, FPosition);
        if (count < 0 && errno == EINTR)
            continue;
        // End of file or an error ends the loop, and the caller gets what was read, e.g. 60 when
        // 100 bytes are asked for and 60 remain.
        if (count <= 0)
            break;
        total += static_cast<std::size_t>(count);
        FPosition += count;
    }
    return total;
}

void TFileStream::ReadBuffer(void* aBuffer, std::size_t aCount)
{
    if (Read(aBuffer, aCount) != aCount)
        throw EReadError("Stream read error");
}

void TFileStream::WriteBuffer(const void* aBuffer, std::size_t aCount)
{
    std::size_t total = 0;
    const auto* source = static_cast<const char*>(aBuffer);
    while (total < aCount)
    {
        const ssize_t count = ::pwrite(FHandle, source + total, aCount - total, FPosition);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            throw EError("Stream write error");
        total += static_cast<std::size_t>(count);
        FPosition += count;
    }
}

std::int64_t TFileStream::Seek(std::int64_t anOffset)
{
    // A negative offset becomes 0; an offset past the end is kept, and a later write there extends
    // the file.
    FPosition = anOffset < 0 ? 0 : anOffset;
    return FPosition;
}

std::int64_t TFileStream::Size() const
{
    struct stat info;
    if (::fstat(FHandle, &info) != 0)
        return 0;
    return static_cast<std::int64_t>(info.st_size);
}

void TFileStream::Flush()
{
    ::fsync(FHandle);
}

bool FileExists(const std::string& aFileName)
{
    struct stat info;
    // True only for an existing regular file; a directory or a missing path gives false.
    return ::stat(aFileName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace orbis
