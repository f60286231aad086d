/*
 * Formats this module's version through a pattern and shows it in a label and, when asked, in the
 * caption of the top-level widget that owns the component. The constructor remembers the owner's
 * caption without the version. SetShowInFormCaption and Update write the caption with the version
 * appended, and FShownCaption lets Update tell its own caption from one set on the window since.
 */
#include "ui/FileVersion.h"

#include "ui/Messages.h"

#include <QLabel>
#include <QWidget>

namespace orbis
{

namespace
{

QString CaptionWithVersion(const QString& aCaption, const QString& aVersion)
{
    return QStringLiteral("%1 (%2)").arg(aCaption, aVersion);
}

} // namespace

TFileVersion::TFileVersion(QObject* anOwner) : TFileVersion(anOwner, TFileVersionInfo::TryCreate()) {}

TFileVersion::TFileVersion(QObject* anOwner, std::unique_ptr<TFileVersionInfo> aVersion)
    : QObject(anOwner), FVersion(std::move(aVersion)), FVersionPattern(QString::fromUtf8(VersionPlaceholder))
{
    // Only a top-level widget gets its caption changed; any other owner, or none, leaves
    // FOwnerForm null and the caption features do nothing.
    auto* form = qobject_cast<QWidget*>(anOwner);
    if (form && form->isWindow())
    {
        FOwnerForm = form;
        FOwnerFormCaption = form->windowTitle();
    }
}

TFileVersion::~TFileVersion() = default;

QString TFileVersion::Version() const
{
    const QString version = FVersion ? FVersion->ToString() : QString::fromUtf8(MsgNoVersion);
    QString result = FVersionPattern;
    return result.replace(QString::fromUtf8(VersionPlaceholder), version, Qt::CaseInsensitive);
}

void TFileVersion::SetVersionPattern(const QString& aValue)
{
    if (aValue == FVersionPattern)
        return;
    // Storing the placeholder for an empty value keeps Version from returning an empty text.
    FVersionPattern = aValue.isEmpty() ? QString::fromUtf8(VersionPlaceholder) : aValue;
    Update();
}

void TFileVersion::SetVersionLabel(QLabel* aLabel)
{
    FLabel = aLabel;
    if (FLabel)
        FLabel->setText(Version());
}

void TFileVersion::SetShowInFormCaption(bool aValue)
{
    if (aValue == FShowInFormCaption)
        return;
    FShowInFormCaption = aValue;
    // The flag is stored first, so ShowInFormCaption reports it even when there is no owner or
    // block to act on.
    if (!FOwnerForm || !FVersion)
        return;
    // Turning it off puts back the caption remembered without the version.
    FShownCaption = FShowInFormCaption ? CaptionWithVersion(FOwnerFormCaption, Version()) : FOwnerFormCaption;
    FOwnerForm->setWindowTitle(FShownCaption);
}

void TFileVersion::Update()
{
    if (!FOwnerForm || !FVersion || !FShowInFormCaption)
        return;
    // The caption shown now may already carry the version; appending another would repeat it.
    if (FOwnerForm->windowTitle() != FShownCaption)
        FOwnerFormCaption = FOwnerForm->windowTitle();
    FShownCaption = CaptionWithVersion(FOwnerFormCaption, Version());
    FOwnerForm->setWindowTitle(FShownCaption);
}

QString TFileVersion::GetVersionInfo()
{
    // A temporary instance with no owner touches no caption or label; it only formats the module's
    // block with the default pattern.
    return TFileVersion(nullptr).Version();
}

} // namespace orbis
