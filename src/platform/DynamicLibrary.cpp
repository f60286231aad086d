#include "platform/DynamicLibrary.h"

#include "platform/FileSystem.h"

#include <dlfcn.h>

namespace orbis
{

TDynamicLibrary::TDynamicLibrary(const std::string& aFileName) : FFileName(aFileName)
{
    // A path (not a bare name the loader searches for) that holds a pipe would keep the loader
    // reading forever.
    if (aFileName.find('/') != std::string::npos)
        RequireRegularFileIfPresent(aFileName);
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
