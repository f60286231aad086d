#pragma once

namespace orbis
{

class TZuzivEroza;

/// Creates the import wizard without an owner component, shows it modally and destroys it when
/// its modal loop ends, also when it raised (the error then propagates). The modal result is
/// ignored. The wizard reaches the host through the add-on's services and GetOrbis.
void RunImportWizard(TZuzivEroza& anAddon);

} // namespace orbis
