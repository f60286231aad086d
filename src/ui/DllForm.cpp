#include "ui/DllForm.h"

#include "addon/AddonWindows.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace orbis
{

QWidget* WidgetOfWindowHandle(HWND aWindow)
{
    if (aWindow == 0)
        return nullptr;
    return QWidget::find(static_cast<WId>(aWindow));
}

TDllForm::TDllForm() : QDialog(WidgetOfWindowHandle(DllFormOwnerWindow())) {}

TDllForm::~TDllForm() = default;

void TDllForm::ShowError(const char* aMessage)
{
    ShowErrorBox(this, QString::fromUtf8(aMessage));
}

QString ApplicationCaption()
{
    QString title = QString::fromStdString(ApplicationTitle());
    // Here window handles are plain numbers the platform cannot read captions from; the host
    // window behind the handle can tell its own.
    if (title.isEmpty())
        if (const QWidget* window = WidgetOfWindowHandle(ApplicationWindow()))
            title = window->windowTitle();
    if (title.isEmpty())
        title = QApplication::applicationDisplayName();
    return title;
}

void ShowErrorBox(QWidget* aParent, const QString& aMessage)
{
    QMessageBox box(QMessageBox::Critical, ApplicationCaption(), aMessage, QMessageBox::Ok, aParent);
    box.setObjectName("ErrorBox");
    box.exec();
}

} // namespace orbis
