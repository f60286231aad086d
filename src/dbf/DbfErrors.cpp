/*
 * Fills the SInvalidFieldCount and SFileNotFound patterns of DbfErrors.h with their values.
 */
#include "dbf/DbfErrors.h"

namespace orbis
{

std::string FormatInvalidFieldCount(int aCount)
{
    return "Invalid field count: " + std::to_string(aCount) + " (must be between 1 and 4095).";
}

std::string FormatFileNotFound(const std::string& aFileName)
{
    return "Open: file not found: \"" + aFileName + "\".";
}

} // namespace orbis
