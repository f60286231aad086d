#pragma once

#include "base/Error.h"

#include <string>

namespace orbis
{

/// A shared library loaded at run time (the platform's LoadLibrary/GetProcAddress/FreeLibrary).
/// A library that cannot be loaded raises EFileOpenError naming the file and the loader's reason.
class TDynamicLibrary
{
public:
    explicit TDynamicLibrary(const std::string& aFileName);
    ~TDynamicLibrary();
    TDynamicLibrary(const TDynamicLibrary&) = delete;
    TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

    /// The address of an exported symbol, or null when the library does not export it.
    void* Symbol(const char* aName) const;
    /// The exported function aName as type TFunction, or null.
    template <class TFunction> TFunction Function(const char* aName) const
    {
        return reinterpret_cast<TFunction>(Symbol(aName));
    }
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
    void* FHandle = nullptr;
};

} // namespace orbis
