/*
 * Guesses a code page for raw text bytes with uchardet, then maps the detector's charset name to a
 * code page number through CodePageOfName.
 */
#include "shape/EncodingAdvisor.h"

#include "shape/CodePageNames.h"

#include <uchardet/uchardet.h>

#include <memory>

// The character statistics of the encoding advisor: uchardet.

namespace orbis
{

namespace
{

bool HasNonAscii(std::string_view aBytes)
{
    for (const char c : aBytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

std::optional<std::uint32_t> CodePageOfDetectorName(std::string_view aName)
{
    // The detector's names that the list knows under another spelling.
    if (aName == "GB18030")
        return 936;
    // These two names give no code page rather than being looked up.
    if (aName == "EUC-JP" || aName == "ISO-2022-JP")
        return std::nullopt;
    return CodePageOfName(aName);
}

} // namespace

std::optional<std::uint32_t> DetectTextCodePage(std::string_view aBytes)
{
    // Pure ASCII reads alike in any ASCII-based code page, so the detector is not run.
    if (!HasNonAscii(aBytes))
        return std::nullopt;
    const std::unique_ptr<uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), aBytes.data(), aBytes.size()) != 0)
        return std::nullopt;
    // The guess is final only after data_end, so the charset is read after it.
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    if (!name || !*name)
        return std::nullopt;
    return CodePageOfDetectorName(name);
}

} // namespace orbis
