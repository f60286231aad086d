#pragma once

#include "base/Error.h"

#include <cstdint>
#include <string>
#include <vector>

// Questions about paths and whole-file moves, for the callers that must decide before they open:
// whether a name holds something other than a regular file, whether its folder may be written,
// and moving a finished file into place so that it appears there only complete.

namespace orbis
{

/// Whether anything (a file, a folder, a pipe...) exists at the path.
bool PathExists(const std::string& aPath);
/// The size of the regular file at the path; -1 when there is none.
std::int64_t RegularFileSize(const std::string& aPath);

/// "\"name\" не является обычным файлом (папка)" for what the system mode aMode says is there.
std::string NotRegularFileText(const std::string& aPath, unsigned aMode);
/// Raises EFileOpenError naming the path and what is there when it holds something other than a
/// regular file (a folder, a named pipe, a device); a missing path passes.
void RequireRegularFileIfPresent(const std::string& aPath);

/// The folder a file name lies in ("." for a bare name).
std::string FolderOfFile(const std::string& aFileName);
/// Whether this process may create and remove files in the folder.
bool CanWriteFolder(const std::string& aFolder);
/// Whether this process may write the existing file.
bool CanWriteFile(const std::string& aFileName);

/// Moves a finished file to aTarget unless something already exists there: true when moved,
/// false when aTarget exists (the file stays where it was). Other failures raise EError.
bool MoveFileIfAbsent(const std::string& aSource, const std::string& aTarget);
/// Moves a finished file over aTarget in one step; failures raise EError.
void MoveFileReplacing(const std::string& aSource, const std::string& aTarget);
/// Removes the file when it is there; never raises (used to clean up after failures).
void RemoveFileQuietly(const std::string& aFileName) noexcept;
/// Writes the file's data to the disk; failures raise EError.
void SyncFile(const std::string& aFileName);
/// Names (without the folder) of the entries of a folder; empty when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& aFolder);

/// This process's identifier.
int CurrentProcessId();
/// Whether a process of that identifier is running.
bool ProcessExists(int aProcessId);

} // namespace orbis
