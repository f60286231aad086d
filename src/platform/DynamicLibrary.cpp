#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace orbis
{

TDynamicLibrary::TDynamicLibrary(const std::string& aFileName) : FFileName(aFileName)
{
    // RTLD_LOCAL: a module's own copies of shared code must not be bound to the host's.
    FHandle = ::dlopen(aFileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle)
    {
        const char* reason = ::dlerror();
        throw EFileOpenError("Не удается загрузить модуль \"" + aFileName + "\". " + (reason ? reason : ""));
    }
}

TDynamicLibrary::~TDynamicLibrary()
{
    if (FHandle)
        ::dlclose(FHandle);
}

void* TDynamicLibrary::Symbol(const char* aName) const
{
    return ::dlsym(FHandle, aName);
}

} // namespace orbis
