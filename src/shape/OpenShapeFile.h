#pragma once

#include "shape/Encoding.h"

#include <memory>
#include <string>

namespace orbis
{

class TShapeFile;

/// Opens a shapefile for a command line: as TShapeFile's constructor does, but a refusal always
/// names the file at fault and what is wrong with it, since the readers' own texts (the wizard's
/// "Invalid DBF file.", "Stream read error", "Неизвестный код файла", or the table reader's silent
/// abort) say neither. Raises EError.
std::unique_ptr<TShapeFile> OpenShapeFileNamingFaults(const std::string& aShpFileName, TEncoding anEncoding);

} // namespace orbis
