#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orbis
{

/// How character data of a table reaches the client, decided from the working code page.
enum class TTranslationMode : int
{
    tmNoneAvailable = 0, ///< the working code page is not installed: bytes pass unconverted
    tmNoneNeeded = 1,    ///< the working code page is the ANSI code page
    tmSimple = 2,        ///< the working code page is the OEM code page: OEM-to-ANSI conversion
    tmAdvanced = 3,      ///< any other installed code page: conversion through UTF-16
};

/// "tmNoneNeeded" and so on.
std::string_view TranslationModeName(TTranslationMode aMode);

/// Converts a byte string from code page aSource to code page aTarget, as the platform's
/// conversions do: OEM to ANSI and ANSI to OEM directly, any other pair through UTF-16, characters
/// the target lacks becoming '?'. Bytes stay as they are when the source cannot be decoded: a
/// UTF-8 source (refused by the single-byte decoding step), or a code page this system does not
/// know. Values of any length are converted. Never throws.
std::string TranslateString(std::string_view aBytes, std::uint32_t aSource, std::uint32_t aTarget);

/// Turns the bytes of one character value into UTF-8 text: the bytes are converted from the
/// working code page to the ANSI code page (unless the mode is tmNoneNeeded) and the result is
/// read in the ANSI code page, whose decoding is total, so UTF-8 bytes passed through unchanged
/// can be recovered by the client. Built once per code page; single-byte code pages go through a
/// 256-entry table.
class TDbfTextDecoder
{
public:
    TDbfTextDecoder(std::uint32_t aUseCodePage, TTranslationMode aMode, std::uint32_t anAnsiCodePage);

    /// Appends the text of aBytes to aResult.
    void Append(std::string& aResult, std::string_view aBytes) const;
    std::string Decode(std::string_view aBytes) const
    {
        std::string result;
        Append(result, aBytes);
        return result;
    }

private:
    struct TUtf8Char
    {
        char Bytes[4];
        std::uint8_t Length;
    };

    std::uint32_t FSource;
    std::uint32_t FAnsiCodePage;
    bool FConvert = false;
    bool FTableDriven = false;
    std::array<TUtf8Char, 256> FTable{};
};

} // namespace orbis
