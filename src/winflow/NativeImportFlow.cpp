#include "module/ImportWizard.h"

#include "base/Error.h"

namespace orbis
{

void RunImportWizard(TZuzivEroza&)
{
    throw EError("Импорт пока недоступен");
}

} // namespace orbis
