/*
 * Finds the file of the module that contains a given address, growing the name buffer until the
 * whole path fits. The result is empty when the address is null or belongs to no module.
 */
#include "platform/ModulePath.h"

#include "platform/win32/Utf16Path.h"

#include <windows.h>

namespace orbis
{

std::string ModuleFileNameOf(const void* anAddress)
{
    HMODULE module = nullptr;
    if (!anAddress ||
        !::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(anAddress), &module))
        return {};
    std::wstring name(MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD length = ::GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return {};
        // A result equal to the buffer size means the name was cut, so 260 characters grow to 520
        // and the call repeats.
        if (length < name.size())
        {
            name.resize(length);
            return NarrowText(name);
        }
        name.resize(name.size() * 2);
    }
}

} // namespace orbis
