/*
 * Wraps a C runtime file descriptor as a stream that keeps its own position. Each Read and
 * WriteBuffer first seeks the descriptor to FPosition, so Seek only stores a number. Transfers are
 * split into chunks that the runtime's int-sized calls accept.
 */
#include "platform/FileStream.h"

#include "platform/FileSystem.h"
#include "platform/SystemErrorText.h"
#include "platform/win32/Utf16Path.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

// A file through the C runtime's descriptors, opened with the system's share modes: a table
// being read may be read by others but not written meanwhile.

namespace orbis
{

TFileStream::TFileStream(const std::string& aFileName, TFileAccess anAccess) : FFileName(aFileName)
{
    int flags = _O_BINARY | _O_NOINHERIT;
    int share = _SH_DENYNO;
    switch (anAccess)
    {
    case TFileAccess::faRead:
        flags |= _O_RDONLY;
        // Only reading shuts out other writers; read-write and create let others write.
        share = _SH_DENYWR;
        break;
    case TFileAccess::faReadWrite:
        flags |= _O_RDWR;
        break;
    case TFileAccess::faCreate:
        flags |= _O_RDWR | _O_CREAT | _O_TRUNC;
        break;
    }
    RequireRegularFileIfPresent(aFileName);
    ::SetLastError(0);
    // The thread's last error is cleared just before this, so a failed open that sets none reports
    // code 0 rather than an older code.
    FHandle = ::_wsopen(WidePath(aFileName).c_str(), flags, share, _S_IREAD | _S_IWRITE);
    if (FHandle < 0)
        throw EFileOpenError("Не удается открыть файл \"" + aFileName + "\". " +
                             SystemErrorText(static_cast<int>(::GetLastError())));
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::_close(FHandle);
}

std::size_t TFileStream::Read(void* aBuffer, std::size_t aCount)
{
    std::size_t total = 0;
    auto* target = static_cast<char*>(aBuffer);
    if (::_lseeki64(FHandle, FPosition, SEEK_SET) < 0)
        return 0;
    while (total < aCount)
    {
        // The runtime calls take an unsigned count and return an int, so at most 1 GiB moves per
        // call; a 3 GiB request takes three calls.
        const std::size_t chunk = std::min<std::size_t>(aCount - total, 1u << 30);
        const int count = ::_read(FHandle, target + total, static_cast<unsigned>(chunk));
        // End of file or an error stops the loop, and the short total is returned; ReadBuffer
        // turns that into EReadError.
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
    if (::_lseeki64(FHandle, FPosition, SEEK_SET) < 0)
        throw EError("Stream write error");
    while (total < aCount)
    {
        const std::size_t chunk = std::min<std::size_t>(aCount - total, 1u << 30);
        const int count = ::_write(FHandle, source + total, static_cast<unsigned>(chunk));
        if (count <= 0)
            throw EError("Stream write error");
        total += static_cast<std::size_t>(count);
        FPosition += count;
    }
}

std::int64_t TFileStream::Seek(std::int64_t anOffset)
{
    // Negative offsets become 0. Offsets past the end are kept, and a read there returns 0.
    FPosition = anOffset < 0 ? 0 : anOffset;
    return FPosition;
}

std::int64_t TFileStream::Size() const
{
    struct _stati64 info;
    // A failed query reports size 0.
    if (::_fstati64(FHandle, &info) != 0)
        return 0;
    return static_cast<std::int64_t>(info.st_size);
}

void TFileStream::Flush()
{
    ::_commit(FHandle);
}

bool FileExists(const std::string& aFileName)
{
    const DWORD attributes = ::GetFileAttributesW(WidePath(aFileName).c_str());
    // A directory does not count as a file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace orbis
