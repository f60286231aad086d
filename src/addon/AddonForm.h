#pragma once

namespace orbis
{

/// A window the add-on may own (TZ7CustomAddon::AddForm); the UI's add-on form class derives from
/// it so the shell can destroy registered forms without knowing the UI framework.
class TAddonForm
{
public:
    virtual ~TAddonForm() = default;
};

} // namespace orbis
