#pragma once

#include "platform/WideString.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sanitizer/allocator_interface.h>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>

// Helpers shared by the fuzz targets: a scratch folder per process for the readers that take
// file names, and a cursor that cuts the fuzz input into the pieces a target needs.
namespace orbis::fuzz
{

/// A scratch folder made once per process and removed at exit: under ORBIS_FUZZ_TMPDIR when set,
/// else in /dev/shm when there is one (files on disk make the file-based targets ten times
/// slower), else under TMPDIR or /tmp. Each run overwrites the same few files, so the folder never
/// grows.
inline const std::filesystem::path& ScratchDir()
{
    static const std::filesystem::path dir = []
    {
        std::filesystem::path base = "/tmp";
        std::error_code error;
        if (const char* chosen = std::getenv("ORBIS_FUZZ_TMPDIR"); chosen && *chosen)
            base = chosen;
        else if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0)
            base = "/dev/shm";
        else if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp)
            base = tmp;
        std::filesystem::path path = base / ("orbis-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit(
            []
            {
                std::error_code ignored;
                std::filesystem::remove_all(ScratchDir(), ignored);
            });
        return path;
    }();
    return dir;
}

/// Writes aBytes as the whole content of aPath; aborts when the scratch folder is unusable, since a
/// run that cannot write its input would test nothing.
inline void WriteScratchFile(const std::filesystem::path& aPath, std::span<const std::uint8_t> aBytes)
{
    std::FILE* file = std::fopen(aPath.c_str(), "wb");
    if (!file || (!aBytes.empty() && std::fwrite(aBytes.data(), 1, aBytes.size(), file) != aBytes.size()))
        std::abort();
    std::fclose(file);
}

/// While one exists, any single allocation larger than aLimit bytes aborts the run (and libFuzzer
/// saves the input): a reader may size nothing by a count that the file itself cannot back. Only
/// allocations made while the target runs are checked, not libFuzzer's own.
class TAllocationLimit
{
public:
    explicit TAllocationLimit(std::size_t aLimit)
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        (void)installed;
        Limit() = aLimit;
    }
    ~TAllocationLimit() { Limit() = 0; }
    TAllocationLimit(const TAllocationLimit&) = delete;
    TAllocationLimit& operator=(const TAllocationLimit&) = delete;

private:
    static std::size_t& Limit()
    {
        static thread_local std::size_t limit = 0;
        return limit;
    }
    static void OnMalloc(const volatile void*, std::size_t aSize)
    {
        if (Limit() != 0 && aSize > Limit())
        {
            Limit() = 0; // reporting must not trip the check again
            static const char message[] = "fuzz: an allocation exceeds what the input can back\n";
            (void)!::write(2, message, sizeof message - 1);
            std::abort();
        }
    }
    static void OnFree(const volatile void*) {}
};

/// Takes pieces off the front of the fuzz input; a piece asked for beyond the end is short or empty.
class TInputCursor
{
public:
    TInputCursor(const std::uint8_t* aData, std::size_t aSize) : FData(aData, aSize) {}

    std::uint8_t Byte()
    {
        if (FPos >= FData.size())
            return 0;
        return FData[FPos++];
    }
    std::uint32_t UInt32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t{Byte()} << (8 * i);
        return value;
    }
    /// The next aCount bytes, or as many as remain.
    std::span<const std::uint8_t> Bytes(std::size_t aCount)
    {
        const std::size_t count = std::min(aCount, FData.size() - FPos);
        std::span<const std::uint8_t> piece = FData.subspan(FPos, count);
        FPos += count;
        return piece;
    }
    std::span<const std::uint8_t> Rest() { return Bytes(FData.size() - FPos); }

private:
    std::span<const std::uint8_t> FData;
    std::size_t FPos = 0;
};

using orbis::IsValidUtf8;

inline std::string_view AsText(std::span<const std::uint8_t> aBytes)
{
    return {reinterpret_cast<const char*>(aBytes.data()), aBytes.size()};
}

} // namespace orbis::fuzz
