#pragma once

#include "host/HostApplication.h"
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
        std::string pattern = (std::filesystem::temp_directory_path() / "orbis-host-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        FPath = pattern;
    }
    ~TTempDir()
    {
        std::error_code error;
        std::filesystem::remove_all(FPath, error);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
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
