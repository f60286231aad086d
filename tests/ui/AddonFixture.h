#pragma once

#include "FakeHost.h"

#include "addon/ComServer.h"
#include "addon/Z7CustomAddon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace orbis::test
{

inline constexpr GUID TestAddonClsID{0x1A2B3C4D, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

/// An add-on connected to a fake host, as the wizard and the picker find it at run time.
struct TConnectedAddon
{
    TComServer Server;
    TComPtr<TFakeHost> Host{new TFakeHost};
    TZ7CustomAddon Addon{TestAddonClsID, "Test", "Test", 0};

    TConnectedAddon() { Addon.Initialize(static_cast<IZ7AddOnManager*>(Host.Get())); }
    ~TConnectedAddon() { Addon.Uninitialize(); }
};

/// Runs aAction on the next modal dialog that opens (a message box, a picker, a file dialog),
/// polling the event loop; the action closes it. Several can be queued: each waits for a modal
/// widget other than the one it was queued over.
inline void WhenModal(std::function<void(QWidget*)> anAction)
{
    QWidget* before = QApplication::activeModalWidget();
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout,
                     [poll, before, anAction]
                     {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (!modal || modal == before)
                             return;
                         poll->stop();
                         poll->deleteLater();
                         anAction(modal);
                     });
    poll->start();
}

/// Clicks the button with the given role in the next message box and records its text.
inline void AnswerMessageBox(QMessageBox::StandardButton aButton, QString* aText = nullptr,
                             QString* aTitle = nullptr)
{
    WhenModal(
        [aButton, aText, aTitle](QWidget* aModal)
        {
            auto* box = qobject_cast<QMessageBox*>(aModal);
            if (!box)
                return;
            if (aText)
                *aText = box->text();
            if (aTitle)
                *aTitle = box->windowTitle();
            box->button(aButton)->click();
        });
}

} // namespace orbis::test
