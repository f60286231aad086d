#pragma once

#include "addon/AddonForm.h"
#include "platform/Com.h"

#include <QDialog>

class QWidget;

namespace orbis
{

/// The host window behind a window handle the host handed out (the QWidget's winId); null for 0
/// or for a handle that is not a window of this process's UI (a foreign host window).
QWidget* WidgetOfWindowHandle(HWND aWindow);

/// Base of the module's dialogs: owned by the host main window (the owner-window handle taken by
/// Initialize), so they stay above it and are centred on it. Without a connected host, or when the
/// handle is not a window of this process, the dialog has no owner and is centred on the screen.
class TDllForm : public QDialog, public TAddonForm
{
    Q_OBJECT

public:
    TDllForm();
    ~TDllForm() override;

protected:
    /// Runs an event handler; an error it raises is shown in the standard error box and the
    /// dialog stays where it was.
    template <class TBody> void Guarded(TBody&& aBody)
    {
        try
        {
            aBody();
        }
        catch (const std::exception& e)
        {
            ShowError(e.what());
        }
    }
    void ShowError(const char* aMessage);
};

/// The module's application title: the host application window's caption (see Initialize),
/// else the application's display name.
QString ApplicationCaption();

/// The standard error box of the module's dialogs: the application title as caption, a stop icon
/// and an OK button.
void ShowErrorBox(QWidget* aParent, const QString& aMessage);

} // namespace orbis
