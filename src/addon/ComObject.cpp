/*
 * Ties each object's life to the server: construction and destruction raise and lower the server's
 * live-object count, but only when a server instance exists. The object deletes itself when
 * ObjRelease brings its count back to 0.
 */
#include "addon/ComObject.h"

#include "addon/ComServer.h"

namespace orbis
{

TComObject::TComObject()
{
    if (TComServer* server = TComServer::Instance())
        server->CountObject(true);
}

TComObject::~TComObject()
{
    if (TComServer* server = TComServer::Instance())
        server->CountObject(false);
}

HRESULT TComObject::ObjQueryInterface(REFIID aIid, void** anObject)
{
    if (!anObject)
        return E_POINTER;
    if (GetInterface(aIid, anObject))
    {
        ObjAddRef();
        return S_OK;
    }
    *anObject = nullptr;
    return E_NOINTERFACE;
}

ULONG TComObject::ObjAddRef()
{
    return ++FRefCount;
}

ULONG TComObject::ObjRelease()
{
    const ULONG count = --FRefCount;
    if (count == 0)
        delete this;
    return count;
}

HRESULT TComObject::ObjInterfaceSupportsErrorInfo(REFIID aIid)
{
    // GetInterface is asked only whether the interface is known. The pointer it fills is dropped,
    // and no reference is taken.
    void* unused = nullptr;
    return GetInterface(aIid, &unused) ? S_OK : S_FALSE;
}

} // namespace orbis
