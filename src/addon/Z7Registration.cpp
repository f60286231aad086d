/*
 * Builds registry key names for the module's add-ons and writes one key per add-on.
 * JoinRegistryKey merges parts with single separators, and AddOnKeyBase picks the base key.
 * RegisterAddOns runs inside ComGuard, so any exception becomes an answer reported under the name
 * Z7DllRegisterAddOn.
 */
#include "addon/Z7Registration.h"

#include "addon/Messages.h"
#include "addon/Z7CustomAddon.h"
#include "platform/CodePages.h"
#include "platform/ComGuard.h"
#include "platform/Registry.h"

namespace orbis
{

namespace
{

bool IsSeparator(char aChar)
{
    return aChar == '\\' || aChar == '/';
}

} // namespace

std::string JoinRegistryKey(const std::vector<std::string_view>& aParts)
{
    std::string result;
    for (std::string_view part : aParts)
    {
        if (part.empty())
            continue;
        if (result.empty())
        {
            result = part;
            continue;
        }
        // Both "\Software\A\" + "\B" and "\Software\A" + "B" give "\Software\A\B". "\Software\A\"
        // + "B" is joined as it stands.
        const bool endsWithSeparator = IsSeparator(result.back());
        const bool beginsWithSeparator = IsSeparator(part.front());
        if (endsWithSeparator && beginsWithSeparator)
            result.pop_back();
        else if (!endsWithSeparator && !beginsWithSeparator)
            result += '\\';
        result += part;
    }
    return result;
}

std::string AddOnKeyBase(const char* anAppKey)
{
    // The null test comes before the dereference; both null and "" select the plain add-on key.
    if (!anAppKey || !*anAppKey)
        return AddOnsKey;
    return JoinRegistryKey({AppliedAddOnsKey, AnsiToUtf8(anAppKey)});
}

HRESULT RegisterAddOns(const char* anAppKey, std::int32_t anActive) noexcept
{
    return ComGuard(
        [&]
        {
            const std::string base = AddOnKeyBase(anAppKey);
            for (TZ7CustomAddon* addon : AddonList())
            {
                TZ7AddOnAttrs attrs{};
                addon->GetAttrs(attrs);
                // Each add-on gets a fresh registry object, closed before the next add-on is read.
                TRegistry registry(TRegistryRoot::rrLocalMachine);
                if (!registry.OpenKey(JoinRegistryKey({base, attrs.ClsIDToString()}), true))
                    throw EError(messages::AddonRegistrationFailed);
                // The hint is held in the system ANSI code page and is converted to UTF-8 for the
                // registry wrapper.
                registry.WriteString("", AnsiToUtf8(attrs.Hint.Bytes()));
                registry.WriteString("Active", anActive != 0 ? "1" : "0");
                registry.CloseKey();
            }
            return S_OK;
        },
        [](const TComFailure& aFailure) { return ReturnComFailure("Z7DllRegisterAddOn", aFailure); });
}

} // namespace orbis
