#pragma once

#include "addon/Z7CustomAddon.h"

namespace orbis
{

/// The module's add-on "ZuzivEroza" ("Импорт Shape-файлов") with its one macro, command 1
/// "ImportShape", which runs the import wizard. Other command numbers do nothing. Errors of the
/// wizard propagate to the proxy, which reports them to the host and answers E_FAIL.
class TZuzivEroza final : public TZ7CustomAddon
{
public:
    TZuzivEroza();

    TComPtr<IZ7MacroAttrsList> GetMacroList() override;
    void ExecuteMacro(std::int32_t aCommand, const TZ7String& aParams) override;
    /// Runs the wizard modally; returns when it has closed.
    void ImportShapeFile();
};

/// The add-on's COM class identifier.
inline constexpr GUID ZuzivErozaClsID{
    0x3F6B2A10, 0x8C4D, 0x4E21, {0x9B, 0x7A, 0x5D, 0x0E, 0x1C, 0x2F, 0x3A, 0x41}};
/// The command number of the macro "ImportShape".
inline constexpr std::int32_t ImportShapeCommand = 1;

/// The record of the macro "ImportShape" (texts in Windows-1251).
const TZ7MacroAttrs& ImportShapeMacro();

/// The module's single add-on; null before the module has loaded and after it has unloaded.
TZuzivEroza* TheZuzivEroza();

} // namespace orbis
