/*
 * Holds the code-page settings shared by tables and answers how a working code page is converted.
 * The constructor derives the default language driver and code page from the ANSI code page and
 * probes a fixed candidate list once; IsCodePageInstalled probes any other code page once under
 * the mutex and caches the answer; TranslationModeFor ranks ANSI, OEM, then installed; DecoderFor
 * builds one decoder per working code page and keeps it.
 */
#include "dbf/DbfGlobals.h"

#include "dbf/LangId.h"
#include "platform/CodePages.h"

namespace orbis
{

TDbfGlobals& TDbfGlobals::Instance()
{
    static TDbfGlobals globals(GetAnsiCodePage(), GetOemCodePage());
    return globals;
}

TDbfGlobals::TDbfGlobals(std::uint32_t anAnsiCodePage, std::uint32_t anOemCodePage)
    : FAnsiCodePage(anAnsiCodePage), FOemCodePage(anOemCodePage), FDefaultOpenCodePage(anAnsiCodePage),
      FDefaultCreateLangId(LangIdForCodePage(anAnsiCodePage))
{
    const std::uint32_t codePage = LangIdToCodePage(FDefaultCreateLangId);
    // When the default language driver has no code page (0), the ANSI code page stands in.
    FDefaultCodePage = codePage != 0 ? codePage : anAnsiCodePage;
    // The list is taken once, as the platform's enumeration of installed code pages would be: the
    // code pages of the language drivers and the usual Windows ones, where iconv knows them.
    std::set<std::uint32_t> candidates = {anAnsiCodePage, anOemCodePage, CpUtf8, 874,   1250,  1251, 1252,
                                          1253,           1254,          1255,   1256,  1257,  1258, 20866,
                                          21866,          28591,         28592,  28595, 10000, 10007};
    // Adds the code page of every language driver ID from 1 to 255 that has one; the set drops
    // duplicates.
    for (int langId = 1; langId < 256; ++langId)
        if (const std::uint32_t langCodePage = LangIdToCodePage(static_cast<std::uint8_t>(langId)))
            candidates.insert(langCodePage);
    for (const std::uint32_t candidate : candidates)
        if (IsCodePageAvailable(candidate))
            FInstalledCodePages.insert(candidate);
}

bool TDbfGlobals::IsCodePageInstalled(std::uint32_t aCodePage) const
{
    if (FInstalledCodePages.count(aCodePage))
        return true;
    // A code page outside the list (set by a client) is probed once.
    std::lock_guard lock(FMutex);
    auto found = FProbed.find(aCodePage);
    if (found == FProbed.end())
        found = FProbed.emplace(aCodePage, aCodePage != 0 && IsCodePageAvailable(aCodePage)).first;
    return found->second;
}

TTranslationMode TDbfGlobals::TranslationModeFor(std::uint32_t aUseCodePage) const
{
    if (aUseCodePage == FAnsiCodePage)
        return TTranslationMode::tmNoneNeeded;
    if (aUseCodePage == FOemCodePage)
        return TTranslationMode::tmSimple;
    if (IsCodePageInstalled(aUseCodePage))
        return TTranslationMode::tmAdvanced;
    return TTranslationMode::tmNoneAvailable;
}

const TDbfTextDecoder& TDbfGlobals::DecoderFor(std::uint32_t aUseCodePage) const
{
    // The mode is taken before locking, because IsCodePageInstalled may lock the same
    // non-recursive mutex.
    const TTranslationMode mode = TranslationModeFor(aUseCodePage);
    std::lock_guard lock(FMutex);
    auto& slot = FDecoders[aUseCodePage];
    if (!slot)
        slot = std::make_unique<TDbfTextDecoder>(aUseCodePage, mode, FAnsiCodePage);
    return *slot;
}

} // namespace orbis
