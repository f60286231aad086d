#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orbis
{

/// The `orbis dbf` document: the table as the import reads it (dialect, level, language driver,
/// code pages, translation mode, record count, fields, and the rows First/Next visit with their
/// values), as one JSON text. aCodePage, when given, is set as the working code page after opening,
/// as the import does; with 65001 text values are decoded as UTF-8, as the import decodes them.
/// The table is opened for reading only and is never corrected. Errors raise EError with a
/// message that names the file.
std::string DbfToJson(const std::string& aFileName, std::optional<std::uint32_t> aCodePage);

} // namespace orbis
