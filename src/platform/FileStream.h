#pragma once

#include "base/Error.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <string>

namespace orbis
{

/// How a file is opened and what other openers may still do (share modes are advisory here;
/// the Win32 implementation passes them to the system).
enum class TFileAccess
{
    faRead,      ///< read only, other writers denied
    faReadWrite, ///< read and write, shared with other readers and writers
    faCreate,    ///< create or truncate, read and write
};

/// A file as a seekable byte stream. Opening failures raise EFileOpenError naming the file and
/// the system's reason; anything but a regular file at the path (a folder, a named pipe, a
/// device) is refused without waiting on it. ReadBuffer past the end raises EReadError.
class TFileStream
{
public:
    TFileStream(const std::string& aFileName, TFileAccess anAccess);
    ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    /// Reads up to aCount bytes; returns how many were read (0 at the end).
    std::size_t Read(void* aBuffer, std::size_t aCount);
    /// Reads exactly aCount bytes or raises EReadError ("Stream read error").
    void ReadBuffer(void* aBuffer, std::size_t aCount);
    void WriteBuffer(const void* aBuffer, std::size_t aCount);
    std::int64_t Seek(std::int64_t anOffset);
    std::int64_t Position() const { return FPosition; }
    std::int64_t Size() const;
    void Flush();
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
    int FHandle = -1;
    std::int64_t FPosition = 0;
};

/// Whether a regular file exists at the path.
bool FileExists(const std::string& aFileName);

} // namespace orbis
