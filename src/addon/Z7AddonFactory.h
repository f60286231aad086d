#pragma once

#include "addon/ComObjectFactory.h"

namespace orbis
{

class TZ7CustomAddon;

/// The class factory of one add-on: every instance it creates is a new TZ7AddonProxy forwarding
/// to that add-on. Registered with the COM server, which destroys it when the module unloads.
/// Whichever of add-on and factory goes first cuts the link; a factory destroyed while still
/// linked destroys its add-on. With the add-on gone, CreateInstance answers
/// CLASS_E_CLASSNOTAVAILABLE.
class TZ7AddonFactory final : public TComObjectFactory
{
public:
    TZ7AddonFactory(TComServer& aServer, TZ7CustomAddon& anAddon);
    ~TZ7AddonFactory() override;

    TZ7CustomAddon* Addon() const { return FAddon; }

protected:
    TComObject* CreateComObject() override;
    IUnknown* ObjectUnknown(TComObject* anObject) override;

private:
    friend class TZ7CustomAddon;
    TZ7CustomAddon* FAddon;
};

} // namespace orbis
