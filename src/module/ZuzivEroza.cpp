/*
 * Defines the add-on's one macro and its dispatch: ImportShapeMacro builds the record once with
 * Windows-1251 texts, GetMacroList appends it to the list the base class gives, and ExecuteMacro
 * sends command ImportShapeCommand to the import wizard.
 */
#include "module/ZuzivEroza.h"

#include "module/ImportWizard.h"
#include "platform/CodePages.h"

namespace orbis
{

namespace
{

// The add-on's constant texts are Windows-1251 bytes, whatever the system's code page.
constexpr std::uint32_t ConstantTextCodePage = 1251;

// Converts the UTF-8 literals below into Windows-1251, a single-byte page, so each Cyrillic letter
// becomes one byte.
std::string Cp1251(std::string_view aUtf8)
{
    return Utf8ToCodePage(aUtf8, ConstantTextCodePage);
}

} // namespace

const TZ7MacroAttrs& ImportShapeMacro()
{
    // Built on the first call only; every later call returns the same record.
    static const TZ7MacroAttrs macro = []
    {
        TZ7MacroAttrs attrs{};
        attrs.Command = ImportShapeCommand;
        attrs.Name.Assign(Cp1251("ImportShape"));
        attrs.Hint.Assign(Cp1251("Импорт Shape-файла"));
        attrs.MenuPath.Assign(Cp1251("&Сервис\\&Импорт\\Shape..."));
        attrs.MenuShortCut = 0;
        attrs.SetBitmap(0);
        return attrs;
    }();
    return macro;
}

TZuzivEroza::TZuzivEroza()
    : TZ7CustomAddon(ZuzivErozaClsID, Cp1251("ZuzivEroza"), Cp1251("Импорт Shape-файлов"), 0)
{
}

TComPtr<IZ7MacroAttrsList> TZuzivEroza::GetMacroList()
{
    TComPtr<IZ7MacroAttrsList> list = TZ7CustomAddon::GetMacroList();
    TZ7MacroAttrsList(list).Add(ImportShapeMacro());
    return list;
}

// The parameter text is unused, and any other command number returns without effect.
void TZuzivEroza::ExecuteMacro(std::int32_t aCommand, const TZ7String&)
{
    if (aCommand == ImportShapeCommand)
        ImportShapeFile();
}

void TZuzivEroza::ImportShapeFile()
{
    RunImportWizard(*this);
}

} // namespace orbis
