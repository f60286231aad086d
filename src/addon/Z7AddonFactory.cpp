/*
 * Binds one add-on to a COM class factory that creates a forwarding proxy for each instance. The
 * add-on and the factory hold plain pointers to each other, and whichever is destroyed first
 * clears the other's pointer.
 */
#include "addon/Z7AddonFactory.h"

#include "addon/Z7AddonProxy.h"
#include "addon/Z7CustomAddon.h"
#include "platform/CodePages.h"

namespace orbis
{

// The empty class name gives the class no programmatic identifier; the add-on's hint is converted
// from the ANSI code page to become the description.
TZ7AddonFactory::TZ7AddonFactory(TComServer& aServer, TZ7CustomAddon& anAddon)
    : TComObjectFactory(aServer, anAddon.Attrs().ClsID, std::string(),
                        AnsiToUtf8(anAddon.Attrs().Hint.Bytes()), TThreadingModel::tmSingle),
      FAddon(&anAddon)
{
}

TZ7AddonFactory::~TZ7AddonFactory()
{
    // Both links are cleared before the delete, so the add-on's destructor finds FFactory null and
    // does not reach back into this factory.
    if (TZ7CustomAddon* addon = FAddon)
    {
        FAddon = nullptr;
        addon->FFactory = nullptr;
        delete addon;
    }
}

TComObject* TZ7AddonFactory::CreateComObject()
{
    return FAddon ? new TZ7AddonProxy(FAddon) : nullptr;
}

IUnknown* TZ7AddonFactory::ObjectUnknown(TComObject* anObject)
{
    // The cast goes through TZ7AddonProxy to select its IZ7AddOn base, the same pointer
    // GetInterface gives for IUnknown.
    return static_cast<IZ7AddOn*>(static_cast<TZ7AddonProxy*>(anObject));
}

} // namespace orbis
