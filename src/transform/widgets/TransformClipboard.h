#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

namespace orbis
{

/// The name of the private clipboard format of transformation chains; two programs exchange
/// chains only when they use the same name.
extern const char* const TransformDataClipboardFormatName;
/// The clipboard MIME type that carries that format. On Windows this form maps to the registered
/// clipboard format of exactly that name.
QString TransformDataClipboardFormat();

/// The clipboard block of a chain: a 4-byte little-endian signed length, then the stream form.
QByteArray MakeTransformClipboardBlock(const std::string& aStreamForm);
/// The stream form held by a clipboard block; nothing when the block is shorter than 4 bytes or
/// its length prefix is negative or runs past the block's end.
std::optional<std::string> ReadTransformClipboardBlock(const QByteArray& aBlock);

} // namespace orbis
