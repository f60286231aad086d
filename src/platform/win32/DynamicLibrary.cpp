/*
 * Loads a library by its UTF-8 name through the wide API and throws EFileOpenError with the
 * system's error text when loading fails. The library is freed on destruction, and Symbol looks up
 * its exports by name.
 */
#include "platform/DynamicLibrary.h"

#include "platform/FileSystem.h"
#include "platform/SystemErrorText.h"
#include "platform/win32/Utf16Path.h"

#include <windows.h>

namespace orbis
{

TDynamicLibrary::TDynamicLibrary(const std::string& aFileName) : FFileName(aFileName)
{
    // Only a name with a path part is checked; a bare name is left to the system's search.
    if (aFileName.find_first_of("/\\") != std::string::npos)
        RequireRegularFileIfPresent(aFileName);
    // No message box for a missing dependency: the caller reports the failure.
    const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = ::LoadLibraryW(WidePath(aFileName).c_str());
    // The error is read before SetErrorMode runs again, so restoring the mode cannot replace it.
    const DWORD error = ::GetLastError();
    ::SetErrorMode(oldMode);
    if (!module)
        throw EFileOpenError("Не удается загрузить модуль \"" + aFileName + "\". " +
                             SystemErrorText(static_cast<int>(error)));
    FHandle = reinterpret_cast<void*>(module);
}

TDynamicLibrary::~TDynamicLibrary()
{
    if (FHandle)
        ::FreeLibrary(static_cast<HMODULE>(FHandle));
}

void* TDynamicLibrary::Symbol(const char* aName) const
{
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(FHandle), aName));
}

} // namespace orbis
