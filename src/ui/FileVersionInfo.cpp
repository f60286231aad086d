/*
 * Serves version data for this module from a block assembled in code from the ORBIS_VERSION_*
 * numbers rather than read from a file. TryCreate builds that block for the module's own file, or
 * for a named file only when it resolves to the same file. ToString prefers the four packed
 * numbers, and GetString looks values up by their full string-table path.
 */
#include "ui/FileVersionInfo.h"

#include "base/Error.h"
#include "base/MessageFormat.h"
#include "platform/ModulePath.h"
#include "ui/Messages.h"

#include <QFileInfo>

namespace orbis
{

namespace
{

constexpr std::uint16_t ModuleLanguage = 0x0419; // Russian
constexpr std::uint16_t ModuleCodePage = 1251;

TVersionBlock ModuleVersionBlock()
{
    TVersionBlock block;
    block.HasFixedInfo = true;
    // Each 32-bit word holds two numbers, high half first: major 2 and minor 5 give 0x00020005,
    // which ToString splits back with >> 16 and & 0xFFFF.
    block.FileVersionMS = (std::uint32_t{ORBIS_VERSION_MAJOR} << 16) | std::uint32_t{ORBIS_VERSION_MINOR};
    block.FileVersionLS = (std::uint32_t{ORBIS_VERSION_PATCH} << 16) | std::uint32_t{ORBIS_VERSION_TWEAK};
    block.Translations.emplace_back(ModuleLanguage, ModuleCodePage);
    const QString version = QStringLiteral("%1.%2.%3.%4")
                                .arg(ORBIS_VERSION_MAJOR)
                                .arg(ORBIS_VERSION_MINOR)
                                .arg(ORBIS_VERSION_PATCH)
                                .arg(ORBIS_VERSION_TWEAK);
    // This key is the one AutoLangCharset derives from the translation added above: Hex4(0x0419)
    // is "0419" and Hex4(1251) is "04e3".
    block.StringValues.insert(QStringLiteral("\\StringFileInfo\\041904e3\\FileVersion"), version);
    return block;
}

QString Hex4(std::uint16_t aValue)
{
    // Four lower-case hex digits, zero-padded: 1251 gives "04e3".
    return QStringLiteral("%1").arg(aValue, 4, 16, QLatin1Char('0'));
}

} // namespace

TFileVersionInfo::TFileVersionInfo(const QString& aFileName, TVersionBlock aBlock)
    : FFileName(aFileName), FVerInfo(std::move(aBlock))
{
}

QString TFileVersionInfo::ModuleFileName()
{
    // The address of an object of this module tells which file it was loaded from.
    static const char anchor = 0;
    return QString::fromStdString(ModuleFileNameOf(&anchor));
}

std::unique_ptr<TFileVersionInfo> TFileVersionInfo::TryCreate()
{
    return std::make_unique<TFileVersionInfo>(ModuleFileName(), ModuleVersionBlock());
}

std::unique_ptr<TFileVersionInfo> TFileVersionInfo::TryCreate(const QString& aFileName)
{
    const QString own = ModuleFileName();
    // Paths are compared after resolving links and relative parts; a file that does not exist has
    // an empty canonical path and so cannot match an existing own file.
    if (own.isEmpty() || QFileInfo(aFileName).canonicalFilePath() != QFileInfo(own).canonicalFilePath())
        return nullptr;
    return std::make_unique<TFileVersionInfo>(aFileName, ModuleVersionBlock());
}

QString TFileVersionInfo::AutoLangCharset() const
{
    // Computed on first use and cached in a mutable field; with no translations the built-in key
    // is used.
    if (FAutoLangCharset.isEmpty())
        FAutoLangCharset = FVerInfo.Translations.empty() ? QStringLiteral("041904e3")
                                                         : Hex4(FVerInfo.Translations.front().first) +
                                                               Hex4(FVerInfo.Translations.front().second);
    return FAutoLangCharset;
}

QString TFileVersionInfo::GetString(const QString& aName) const
{
    // A key set through SetLangCharset wins over the derived one.
    const QString key = FLangCharset.isEmpty() ? AutoLangCharset() : FLangCharset;
    const QString path = QStringLiteral("\\StringFileInfo\\") + key + QLatin1Char('\\') + aName;
    const auto found = FVerInfo.StringValues.constFind(path);
    if (found == FVerInfo.StringValues.constEnd())
        throw EError(FormatMessage(MsgVersionValueMissing, {path.toStdString(), FFileName.toStdString()}));
    return found.value();
}

QString TFileVersionInfo::ToString() const
{
    if (FVerInfo.HasFixedInfo)
        return QStringLiteral("%1.%2.%3.%4")
            .arg(FVerInfo.FileVersionMS >> 16)
            .arg(FVerInfo.FileVersionMS & 0xFFFF)
            .arg(FVerInfo.FileVersionLS >> 16)
            .arg(FVerInfo.FileVersionLS & 0xFFFF);
    // Reached only for a block without the fixed part; GetString may throw here.
    return GetString(QStringLiteral("FileVersion"));
}

} // namespace orbis
