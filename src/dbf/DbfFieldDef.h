#pragma once

#include "dbf/FieldType.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbis
{

/// One field descriptor of a table as the file states it, after the reader's size rules. Built by
/// TDbfFile while it reads the descriptors; a descriptor that gives no field is refused there.
class TDbfFieldDef
{
public:
    /// The name's bytes (ANSI code page) with a to z turned to upper case.
    const std::string& FieldName() const { return FFieldName; }
    /// The type letter, a to z taken as upper case ('C', 'N', ... or the byte 0x91).
    std::uint8_t NativeFieldType() const { return FNativeFieldType; }
    TFieldType FieldType() const { return FFieldType; }
    int Size() const { return FSize; }
    int Precision() const { return FPrecision; }
    /// Position of the field in the record; the deletion flag is byte 0.
    int Offset() const { return FOffset; }
    /// Bytes the field takes in the record (its stored length; FoxPro long character fields
    /// include the high byte). May differ from Size, which the reader's limits shape.
    int DataLength() const { return FDataLength; }
    /// Bit of this field in the FoxPro null-flag field; -1 when it has none.
    int NullPosition() const { return FNullPosition; }
    /// The FoxPro field flags byte (descriptor offset 18).
    std::uint8_t Flags() const { return FFlags; }
    /// The FoxPro null-flag field (_NULLFLAGS, type 0).
    bool IsNullFlags() const { return FNativeFieldType == '0'; }
    /// The FoxPro lock field _DBASELOCK, hidden from the published definitions.
    bool IsLockField() const { return FFieldName == "_DBASELOCK"; }

    void SetFieldName(std::string aName) { FFieldName = std::move(aName); }
    void SetNativeFieldType(std::uint8_t aType) { FNativeFieldType = aType; }
    void SetFieldType(TFieldType aType) { FFieldType = aType; }
    void SetSize(int aSize) { FSize = aSize; }
    void SetPrecision(int aPrecision) { FPrecision = aPrecision; }
    void SetOffset(int anOffset) { FOffset = anOffset; }
    void SetDataLength(int aLength) { FDataLength = aLength; }
    void SetNullPosition(int aPosition) { FNullPosition = aPosition; }
    void SetFlags(std::uint8_t aFlags) { FFlags = aFlags; }

private:
    std::string FFieldName;
    std::uint8_t FNativeFieldType = 0;
    TFieldType FFieldType = TFieldType::ftUnknown;
    int FSize = 0;
    int FPrecision = 0;
    int FOffset = 0;
    int FDataLength = 0;
    int FNullPosition = -1;
    std::uint8_t FFlags = 0;
};

/// The descriptors of one table in file order.
using TDbfFieldDefs = std::vector<TDbfFieldDef>;

} // namespace orbis
