#pragma once

// Fixed-layout records of the add-on contract. Every size and offset is part of the binary
// contract with the host; the static_asserts below pin them.

#include "platform/Com.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orbis
{

/// A length-prefixed 8-bit string with room for Capacity bytes (text in an ANSI code page).
/// Assigning a longer text keeps its first Capacity bytes.
template <std::size_t Capacity>
struct TZ7ShortString
{
    static_assert(Capacity < 256);
    std::uint8_t Length = 0;
    char Chars[Capacity] = {};

    TZ7ShortString() = default;
    /// aBytes: 8-bit text already in the target code page.
    explicit TZ7ShortString(std::string_view aBytes) { Assign(aBytes); }

    void Assign(std::string_view aBytes)
    {
        Length = static_cast<std::uint8_t>(std::min(aBytes.size(), Capacity));
        std::memcpy(Chars, aBytes.data(), Length);
    }
    /// The bytes; a corrupt length byte is clamped to the capacity.
    std::string Bytes() const { return std::string(Chars, std::min<std::size_t>(Length, Capacity)); }
};

using TZ7ID = TZ7ShortString<15>;
using TZ7Name = TZ7ShortString<31>;
using TZ7MacroName = TZ7ShortString<31>;
using TZ7Hint = TZ7ShortString<63>;
using TZ7MenuPath = TZ7ShortString<63>;
using TZ7String = TZ7ShortString<255>;

static_assert(sizeof(TZ7ID) == 16 && sizeof(TZ7Name) == 32 && sizeof(TZ7Hint) == 64 && sizeof(TZ7String) == 256);

struct TZ7AddOnAttrs
{
    GUID ClsID;
    TZ7Name Name;
    TZ7Hint Hint;
    std::int32_t Options;
    std::int32_t SDKVersion;

    /// The registry form of ClsID ("{...}").
    std::string ClsIDToString() const { return GuidToString(ClsID); }
};
static_assert(sizeof(TZ7AddOnAttrs) == 120);
static_assert(offsetof(TZ7AddOnAttrs, Name) == 16 && offsetof(TZ7AddOnAttrs, Hint) == 48 &&
              offsetof(TZ7AddOnAttrs, Options) == 112 && offsetof(TZ7AddOnAttrs, SDKVersion) == 116);

struct TZ7MacroAttrs
{
    std::int32_t Command;
    TZ7MacroName Name;
    TZ7Hint Hint;
    TZ7MenuPath MenuPath;
    std::int32_t MenuShortCut;
    TZ7Name ToolbarName;
    TZ7Name ToolbarGroup;
    std::int32_t Bitmap;

    void SetBitmap(std::int32_t aBitmap) { Bitmap = aBitmap; }
};
static_assert(sizeof(TZ7MacroAttrs) == 236);
static_assert(offsetof(TZ7MacroAttrs, Name) == 4 && offsetof(TZ7MacroAttrs, Hint) == 36 &&
              offsetof(TZ7MacroAttrs, MenuPath) == 100 && offsetof(TZ7MacroAttrs, MenuShortCut) == 164 &&
              offsetof(TZ7MacroAttrs, ToolbarName) == 168 && offsetof(TZ7MacroAttrs, ToolbarGroup) == 200 &&
              offsetof(TZ7MacroAttrs, Bitmap) == 232);

/// Project information (IZ7MapProject.GetProjectInfo). The module reads only AreaID.
struct TZ7ProjectInfo
{
    TZ7ID ID;
    TZ7Hint Name;
    std::uint8_t Reserved1[48];
    TZ7ID AreaID; ///< the project's territory
    std::uint8_t Reserved2[112];
};
static_assert(sizeof(TZ7ProjectInfo) == 256 && offsetof(TZ7ProjectInfo, AreaID) == 128);

/// Territory information (IZ7GISDatabase.GetAreaInfo). The module reads only the bounds.
struct TZ7AreaInfo
{
    TZ7ID ID;
    TZ7Name Name;
    std::uint8_t Reserved1[16];
    double XMin, YMin, XMax, YMax;
    std::uint8_t Reserved2[32];
};
static_assert(sizeof(TZ7AreaInfo) == 128 && offsetof(TZ7AreaInfo, XMin) == 64 && offsetof(TZ7AreaInfo, YMax) == 88);

/// Map information (IZ7GISDatabase.GetMapInfo). The module reads only Name.
struct TZ7MapInfo
{
    TZ7ID ID;
    TZ7Hint Name;
    std::uint8_t Reserved[48];
};
static_assert(sizeof(TZ7MapInfo) == 128 && offsetof(TZ7MapInfo, Name) == 16);

/// Layer information (IZ7GISDatabase.GetLayerInfo). The module reads only Name.
struct TZ7LayerInfo
{
    TZ7ID ID;
    TZ7Hint Name;
    std::uint8_t Reserved[48];
};
static_assert(sizeof(TZ7LayerInfo) == 128 && offsetof(TZ7LayerInfo, Name) == 16);

} // namespace orbis
