#pragma once

#include <QMap>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace orbis
{

/// A module's version block: an optional fixed part with the four numbers of the file version, the
/// language and code-page pairs of its string tables, and string values keyed by their full path
/// ("\StringFileInfo\041904e3\FileVersion").
struct TVersionBlock
{
    bool HasFixedInfo = false;
    std::uint32_t FileVersionMS = 0;
    std::uint32_t FileVersionLS = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> Translations;
    QMap<QString, QString> StringValues;
};

/// The version block of a module file. The module's own block is built into it from the project
/// version. A missing string value raises EError naming the path and the file.
class TFileVersionInfo
{
public:
    TFileVersionInfo(const QString& aFileName, TVersionBlock aBlock);

    /// The version of this module (the loaded library, not the host program); null when it has none.
    static std::unique_ptr<TFileVersionInfo> TryCreate();
    /// Null when aFileName has no readable version block; only this module's file carries one here.
    static std::unique_ptr<TFileVersionInfo> TryCreate(const QString& aFileName);
    /// The path of the file this module was loaded from.
    static QString ModuleFileName();

    /// The file version: the four numbers of the fixed part, else the "FileVersion" string value.
    QString ToString() const;
    /// The string value aName of the string table chosen by LangCharset.
    QString GetString(const QString& aName) const;

    const QString& FileName() const { return FFileName; }
    /// The string table key; empty selects the key of the first translation.
    const QString& LangCharset() const { return FLangCharset; }
    void SetLangCharset(const QString& aValue) { FLangCharset = aValue; }
    QString AutoLangCharset() const;

private:
    QString FFileName;
    QString FLangCharset;
    mutable QString FAutoLangCharset;
    TVersionBlock FVerInfo;
};

} // namespace orbis
