#include "shape/OpenShapeFile.h"

#include "base/MessageFormat.h"
#include "dbf/DbfErrors.h"
#include "shape/CompanionFiles.h"
#include "shape/Messages.h"
#include "shape/ShapeFile.h"

#include <memory>

namespace orbis
{

std::unique_ptr<TShapeFile> OpenShapeFileNamingFaults(const std::string& aShpFileName, TEncoding anEncoding)
{
    try
    {
        return std::make_unique<TShapeFile>(aShpFileName, anEncoding);
    }
    catch (const EDbfAbort&)
    {
        // The table reader gives up silently on such a table; a command line must say why.
        throw EError(FormatMessage(SEmptyTable, {FindCompanionFile(aShpFileName, ".dbf")}));
    }
    catch (const EReadError& error)
    {
        throw EError(FormatMessage(SDamagedFile, {aShpFileName, error.what()}));
    }
    catch (const EDbfError& error)
    {
        // The reader's refusal texts do not name the table, which is not the file the user gave.
        const std::string detail = error.Detail().empty() ? std::string() : " (" + error.Detail() + ")";
        throw EError(
            FormatMessage(STableRefused, {FindCompanionFile(aShpFileName, ".dbf"), error.what() + detail}));
    }
    catch (const EShapeFileError& error)
    {
        throw EError(FormatMessage(SNotAShapeFile, {aShpFileName, error.what()}));
    }
}

} // namespace orbis
