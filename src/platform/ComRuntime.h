#pragma once

#include "platform/Com.h"

// The system's COM runtime for programs that host modules on Windows: the apartment of the
// calling thread and object creation through the registry.

namespace orbis
{

/// Enters a single-threaded apartment for the lifetime of the object.
class TComApartment
{
public:
    TComApartment();
    ~TComApartment();
    TComApartment(const TComApartment&) = delete;
    TComApartment& operator=(const TComApartment&) = delete;
    HRESULT Result() const { return FResult; }

private:
    HRESULT FResult;
};

/// CoCreateInstance of an in-process server: the class's module is found through
/// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32.
HRESULT CreateInProcInstance(REFCLSID aClassID, REFIID anIid, void** anObject);

} // namespace orbis
