#pragma once

// Helpers private to the table reader's folder.

#include <string>

namespace orbis::dbfdetail
{

/// The file aFileName with its extension replaced by anExtension (".dbt"), looked up without
/// regard to the case of its name, as on the platform the tables come from. Empty when there is
/// no such file.
std::string FindCompanionFile(const std::string& aFileName, const std::string& anExtension);

/// "0x07"
std::string HexByte(unsigned aByte);

} // namespace orbis::dbfdetail
