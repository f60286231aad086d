#include "platform/ModulePath.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace orbis
{

std::string ModuleFileNameOf(const void* anAddress)
{
    Dl_info info{};
    if (!anAddress || ::dladdr(anAddress, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return {};
    // dladdr reports the name the module was loaded by, which may be relative; the registry
    // needs a path that still works from another folder.
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved))
        return resolved;
    return info.dli_fname;
}

} // namespace orbis
