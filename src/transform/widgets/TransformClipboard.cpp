/*
 * Frames a chain's stream form for the clipboard behind a 4-byte length prefix, and reads such a
 * block back, refusing any block whose prefix cannot fit it.
 */
#include "transform/widgets/TransformClipboard.h"

#include <cstdint>

namespace orbis
{

const char* const TransformDataClipboardFormatName =
    "VELTRAN_TRANSFORM_DATA_{6F1D2C84-3B5A-4E21-9C7D-0A8E5F3B2D19}";

QString TransformDataClipboardFormat()
{
    // The MIME form names the private format inside its value parameter.
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"")
        .arg(QString::fromLatin1(TransformDataClipboardFormatName));
}

namespace
{

constexpr qsizetype LengthPrefixSize = 4;

} // namespace

QByteArray MakeTransformClipboardBlock(const std::string& aStreamForm)
{
    const auto length = static_cast<std::uint32_t>(aStreamForm.size());
    QByteArray block;
    block.reserve(LengthPrefixSize + static_cast<qsizetype>(aStreamForm.size()));
    for (int i = 0; i < LengthPrefixSize; ++i)
        block.append(static_cast<char>((length >> (8 * i)) & 0xFFu));
    block.append(aStreamForm.data(), static_cast<qsizetype>(aStreamForm.size()));
    return block;
}

std::optional<std::string> ReadTransformClipboardBlock(const QByteArray& aBlock)
{
    if (aBlock.size() < LengthPrefixSize)
        return std::nullopt;
    std::uint32_t raw = 0;
    for (int i = 0; i < LengthPrefixSize; ++i)
        raw |= std::uint32_t{static_cast<std::uint8_t>(aBlock.at(i))} << (8 * i);
    // A raw value above 2147483647 becomes negative here and is refused below.
    const auto length = static_cast<std::int32_t>(raw);
    // Another program's block is outside input: a length that does not fit is not our format.
    if (length < 0 || length > aBlock.size() - LengthPrefixSize)
        return std::nullopt;
    // Bytes beyond the stated length are ignored.
    return std::string(aBlock.constData() + LengthPrefixSize, static_cast<std::size_t>(length));
}

} // namespace orbis
