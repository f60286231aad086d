#pragma once

#include "ui/FileVersionInfo.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace orbis
{

/// Shows this module's version in the caption of the window that owns it ("%s (%s)") and/or in
/// a label. Without a version block the caption is left alone and Version reads "-.-.-.-".
class TFileVersion : public QObject
{
    Q_OBJECT

public:
    explicit TFileVersion(QObject* anOwner = nullptr);
    /// With a given version block instead of the module's own (null for none).
    TFileVersion(QObject* anOwner, std::unique_ptr<TFileVersionInfo> aVersion);
    ~TFileVersion() override;

    /// VersionPattern with every "{version}" (any case) replaced by the version text.
    QString Version() const;
    const QString& VersionPattern() const { return FVersionPattern; }
    /// An empty pattern stands for "{version}".
    void SetVersionPattern(const QString& aValue);
    QLabel* VersionLabel() const { return FLabel; }
    void SetVersionLabel(QLabel* aLabel);
    bool ShowInFormCaption() const { return FShowInFormCaption; }
    void SetShowInFormCaption(bool aValue);
    /// Shows the version (again) in the owner window's caption; a caption set on the window since
    /// the version was last shown becomes the caption without the version.
    void Update();

    /// The version text of this module.
    static QString GetVersionInfo();

private:
    std::unique_ptr<TFileVersionInfo> FVersion;
    QPointer<QLabel> FLabel;
    bool FShowInFormCaption = false;
    QPointer<QWidget> FOwnerForm;
    QString FOwnerFormCaption;
    /// The caption this component last gave the owner window, to tell it from a caption set since.
    QString FShownCaption;
    QString FVersionPattern;
};

} // namespace orbis
