/*
 * Shared helpers for the host tests. TTempDir is a unique scratch folder that is removed when the
 * test ends. FailureText turns an HRESULT into the exception text that OleCheck gives. B builds a
 * BSTR wrapper. TChildProcess forks and execs a program with its stdout and stderr sent to files;
 * Wait or Running reaps it and keeps its status, and Out and Err read those files back. RunProgram
 * combines these for one run, and CopyCorpusSet copies the files of one corpus entry.
 */
#pragma once

#include "host/objects/HostApplication.h"
#include "platform/ComPtr.h"
#include "platform/OleCheck.h"
#include "platform/WideString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace orbis::test
{

/// A temporary folder removed with its content when the test ends.
class TTempDir
{
public:
    TTempDir()
    {
        // mkdtemp replaces the trailing XXXXXX in place, which is why it needs a writable buffer.
        // It also creates the folder under that unique name.
        std::string pattern = (std::filesystem::temp_directory_path() / "orbis-host-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        FPath = pattern;
    }
    ~TTempDir()
    {
        std::error_code error;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(FPath, error);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    // Only builds a path inside the folder. No file is created.
    std::string File(const std::string& aName) const { return (FPath / aName).string(); }
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

/// The failure text a host call left, or "" when it succeeded.
inline std::string FailureText(HRESULT aResult)
{
    try
    {
        // OleCheck throws EOleException for a failure result. Its what() becomes the returned
        // text, and success gives "".
        OleCheck(aResult);
        return "";
    }
    catch (const EOleException& e)
    {
        return e.what();
    }
}

inline TBStr B(const std::string& aText)
{
    return TBStr(aText);
}

} // namespace orbis::test

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace orbis::test
{

inline std::string ReadFile(const std::string& aFileName)
{
    // Reads the whole file as bytes. A file that cannot be opened gives an empty string.
    std::ifstream file(aFileName, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// A child process with its stdout and stderr going to files.
class TChildProcess
{
public:
    /// Starts aProgram with anArgs in aDirectory; anEnv entries are set on top of ours.
    TChildProcess(const std::string& aProgram, const std::vector<std::string>& anArgs,
                  const std::string& aDirectory, const std::string& anOutputPrefix,
                  const std::map<std::string, std::string>& anEnv = {})
        : FOut(anOutputPrefix + ".out"), FErr(anOutputPrefix + ".err")
    {
        // The parent keeps the child's pid and returns at once. If fork fails, FPid stays negative
        // and the destructor does nothing.
        FPid = fork();
        if (FPid == 0)
        {
            // The output files are opened in the child and truncated on each run. The parent reads
            // them through Out and Err once the child has ended.
            const int out = open(FOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(FErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            // Exit code 126 marks a failed chdir and 127 a failed exec, so Wait can tell these
            // apart from the program's own statuses.
            if (chdir(aDirectory.c_str()) != 0)
                _exit(126);
            for (const auto& [name, value] : anEnv)
                setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(aProgram.c_str()));
            for (const std::string& arg : anArgs)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            // execv does not search PATH, so aProgram must be a path to the program itself.
            execv(aProgram.c_str(), argv.data());
            // _exit is used rather than exit so the child does not run the parent's atexit
            // handlers or flush its copied stdio buffers.
            _exit(127);
        }
    }
    ~TChildProcess()
    {
        // A child that was never reaped is killed and then waited for, so no zombie is left
        // behind.
        if (FPid > 0 && !FDone)
        {
            kill(FPid, SIGKILL);
            Wait();
        }
    }
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    pid_t Pid() const { return FPid; }
    void Signal(int aSignal) { kill(FPid, aSignal); }
    /// Waits for the end; the exit status, or 128 + the signal that ended it.
    int Wait()
    {
        if (!FDone)
        {
            int status = 0;
            waitpid(FPid, &status, 0);
            // A normal exit gives its code. A signal gives 128 plus its number: SIGKILL (9) gives
            // 137.
            FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            FDone = true;
        }
        return FStatus;
    }
    // Polls without blocking. Once it has reaped the child, a later Wait returns the stored status
    // without calling waitpid again.
    bool Running()
    {
        if (FDone)
            return false;
        int status = 0;
        if (waitpid(FPid, &status, WNOHANG) == FPid)
        {
            FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            FDone = true;
        }
        return !FDone;
    }
    std::string Out() const { return ReadFile(FOut); }
    std::string Err() const { return ReadFile(FErr); }

private:
    std::string FOut, FErr;
    pid_t FPid = -1;
    bool FDone = false;
    int FStatus = -1;
};

struct TRunResult
{
    int Status;
    std::string Out;
    std::string Err;
};

/// Runs a program to its end.
inline TRunResult RunProgram(const std::string& aProgram, const std::vector<std::string>& anArgs,
                             const std::string& aDirectory,
                             const std::map<std::string, std::string>& anEnv = {})
{
    static int counter = 0;
    // The counter gives each call in this process its own output files: run1, run2, and so on.
    const std::string prefix = aDirectory + "/run" + std::to_string(++counter);
    TChildProcess child(aProgram, anArgs, aDirectory, prefix, anEnv);
    const int status = child.Wait();
    return {status, child.Out(), child.Err()};
}

/// Copies a corpus set (every file of that name in its folder, such as "shp/sf/nc") into
/// aFolder; false when the corpus is not there.
inline bool CopyCorpusSet(const std::filesystem::path& aCorpus, const std::string& aSet,
                          const std::filesystem::path& aFolder)
{
    // The last part of aSet is a stem. Every file in its folder with that stem is copied, such as
    // nc.shp, nc.shx and nc.dbf, and existing copies are overwritten.
    const std::filesystem::path set = aCorpus / aSet;
    if (!std::filesystem::exists(set.parent_path()))
        return false;
    for (const auto& entry : std::filesystem::directory_iterator(set.parent_path()))
        if (entry.path().stem() == set.filename())
            std::filesystem::copy_file(entry.path(), aFolder / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    return true;
}

} // namespace orbis::test
