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

/// Runs an action on the next modal dialog that opens (a message box, a picker, a file dialog),
/// polling the event loop; the action closes it. The watch ends when the object goes away, so a
/// dialog that never came cannot trip a later test.
class [[nodiscard]] TModalWatch
{
public:
    /// aWanted (optional) picks the dialogs to act on; others are left alone.
    explicit TModalWatch(std::function<void(QWidget*)> anAction, std::function<bool(QWidget*)> aWanted = {})
        : FTimer(std::make_unique<QTimer>())
    {
        QWidget* before = QApplication::activeModalWidget();
        FTimer->setInterval(10);
        QTimer* timer = FTimer.get();
        auto fired = FFired;
        QObject::connect(timer, &QTimer::timeout,
                         [timer, before, anAction, aWanted, fired]
                         {
                             QWidget* modal = QApplication::activeModalWidget();
                             if (!modal || modal == before || (aWanted && !aWanted(modal)))
                                 return;
                             timer->stop();
                             *fired = true;
                             anAction(modal);
                         });
        FTimer->start();
    }
    TModalWatch(const TModalWatch&) = delete;
    TModalWatch& operator=(const TModalWatch&) = delete;

    bool Fired() const { return *FFired; }

private:
    std::shared_ptr<bool> FFired = std::make_shared<bool>(false);
    std::unique_ptr<QTimer> FTimer;
};

inline TModalWatch WhenModal(std::function<void(QWidget*)> anAction)
{
    return TModalWatch(std::move(anAction));
}

/// Clicks aButton in the next message box, recording its text and title.
inline TModalWatch AnswerMessageBox(QMessageBox::StandardButton aButton, QString* aText = nullptr,
                                    QString* aTitle = nullptr)
{
    return TModalWatch(
        [aButton, aText, aTitle](QWidget* aModal)
        {
            auto* box = static_cast<QMessageBox*>(aModal);
            if (aText)
                *aText = box->text();
            if (aTitle)
                *aTitle = box->windowTitle();
            box->button(aButton)->click();
        },
        [](QWidget* aModal) { return qobject_cast<QMessageBox*>(aModal) != nullptr; });
}

} // namespace orbis::test
