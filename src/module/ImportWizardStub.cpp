#include "module/ImportWizard.h"

#include "base/Error.h"

namespace orbis
{

// Builds without the user interface stop here; the Qt wizard replaces this file.
void RunImportWizard(TZuzivEroza&)
{
    throw EError("Мастер импорта Shape-файлов не входит в эту сборку модуля");
}

} // namespace orbis
