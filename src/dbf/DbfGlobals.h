#pragma once

#include "dbf/DbfTranslation.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace orbis
{

/// Settings shared by every table of the process: the platform's ANSI and OEM code pages, the
/// code page a table without language driver is read in, and the code pages this system can
/// convert. Created on first use by Instance(); tests may build their own with other code pages.
class TDbfGlobals
{
public:
    /// The process-wide object, with the platform's code pages.
    static TDbfGlobals& Instance();

    TDbfGlobals(std::uint32_t anAnsiCodePage, std::uint32_t anOemCodePage);
    TDbfGlobals(const TDbfGlobals&) = delete;
    TDbfGlobals& operator=(const TDbfGlobals&) = delete;

    std::uint32_t AnsiCodePage() const { return FAnsiCodePage; }
    std::uint32_t OemCodePage() const { return FOemCodePage; }
    /// Working code page of a table whose language driver has no code page.
    std::uint32_t DefaultOpenCodePage() const { return FDefaultOpenCodePage; }
    /// Language driver chosen for the ANSI code page (0xC9 for 1251).
    std::uint8_t DefaultCreateLangId() const { return FDefaultCreateLangId; }
    /// Working code page of a table with language driver ID 0: that of DefaultCreateLangId, or the
    /// ANSI code page when the ANSI code page has no language driver.
    std::uint32_t DefaultCodePage() const { return FDefaultCodePage; }

    /// Whether this system can convert the code page (the platform's list of installed code pages).
    bool IsCodePageInstalled(std::uint32_t aCodePage) const;
    /// The translation mode for a working code page.
    TTranslationMode TranslationModeFor(std::uint32_t aUseCodePage) const;
    /// The decoder of character values for a working code page, built once and kept.
    const TDbfTextDecoder& DecoderFor(std::uint32_t aUseCodePage) const;

private:
    std::uint32_t FAnsiCodePage;
    std::uint32_t FOemCodePage;
    std::uint32_t FDefaultOpenCodePage;
    std::uint8_t FDefaultCreateLangId;
    std::uint32_t FDefaultCodePage;
    std::set<std::uint32_t> FInstalledCodePages;
    mutable std::mutex FMutex;
    mutable std::map<std::uint32_t, bool> FProbed;
    mutable std::map<std::uint32_t, std::unique_ptr<TDbfTextDecoder>> FDecoders;
};

} // namespace orbis
