#pragma once

#include "platform/Com.h"

namespace orbis
{

/// Base of the module's COM objects: counts itself as a live object of the server and keeps its
/// own reference count; the object destroys itself at the last Release. A derived class forwards
/// its interfaces' QueryInterface/AddRef/Release to ObjQueryInterface/ObjAddRef/ObjRelease and
/// names its interfaces in GetInterface.
class TComObject
{
public:
    TComObject();
    virtual ~TComObject();
    TComObject(const TComObject&) = delete;
    TComObject& operator=(const TComObject&) = delete;

    HRESULT ObjQueryInterface(REFIID aIid, void** anObject);
    ULONG ObjAddRef();
    ULONG ObjRelease();
    /// ISupportErrorInfo: S_OK for the object's own interfaces, S_FALSE for others.
    HRESULT ObjInterfaceSupportsErrorInfo(REFIID aIid);

protected:
    /// Puts interface aIid into anObject without a reference; false when not implemented.
    virtual bool GetInterface(REFIID aIid, void** anObject) = 0;

private:
    ULONG FRefCount = 0;
};

} // namespace orbis
