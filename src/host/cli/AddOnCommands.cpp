/*
 * Prints every registered add-on of every application key, loading each one without a manager so
 * that it only reports its attributes and macros. An add-on that fails to load is reported both in
 * the listing and on stderr, and the listing goes on with the next one.
 */
#include "host/cli/AddOnCommands.h"

#include "host/addons/AddonLoader.h"
#include "platform/CodePages.h"
#include "platform/Registry.h"

#include <iostream>

namespace orbis
{

namespace
{

/// Prints what a loaded add-on says of itself.
void DescribeAddOn(std::ostream& anOutput, const THostAddon& anAddon)
{
    const TZ7AddOnAttrs& attrs = anAddon.Attrs();
    // The add-on's own texts are ANSI bytes and are converted to UTF-8 for output; the registry
    // fields printed by ListAddOns go out as they are.
    anOutput << "  Имя: " << AnsiToUtf8(attrs.Name.Bytes()) << "\n";
    anOutput << "  Описание: " << AnsiToUtf8(attrs.Hint.Bytes()) << "\n";
    anOutput << "  Версия интерфейса: " << attrs.SDKVersion << "\n";
    for (const TZ7MacroAttrs& macro : anAddon.Macros())
    {
        anOutput << "  Макрос " << macro.Command << ": " << AnsiToUtf8(macro.Name.Bytes()) << "\n";
        anOutput << "    Подсказка: " << AnsiToUtf8(macro.Hint.Bytes()) << "\n";
        anOutput << "    Меню: " << AnsiToUtf8(macro.MenuPath.Bytes()) << "\n";
    }
}

} // namespace

bool ListAddOns(std::ostream& anOutput)
{
    bool allUsable = true;
    for (const TAddonRegistration& registration : RegisteredAddons({.AppKey = {}, .EveryApplication = true}))
    {
        anOutput << registration.ClsId << " " << registration.Title << "\n";
        anOutput << "  Ключ: " << RegistryRootName(TRegistryRoot::rrLocalMachine) << registration.Key << "\n";
        anOutput << "  Активно: " << registration.ActiveText << "\n";
        anOutput << "  Модуль: " << (registration.Module.empty() ? "не зарегистрирован" : registration.Module)
                 << "\n";
        try
        {
            // The add-on is released at the end of this block, before the next registration is
            // loaded.
            const THostAddon addon(registration, nullptr);
            DescribeAddOn(anOutput, addon);
        }
        catch (const std::exception& e)
        {
            // A failure only clears the result; the loop still visits every registration.
            allUsable = false;
            anOutput << "  Ошибка: " << e.what() << "\n";
            std::cerr << registration.ClsId << ": " << e.what() << "\n";
        }
    }
    return allUsable;
}

} // namespace orbis
