#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace orbis::test
{

/// Runs anAction on the next modal dialog or popup menu of type TWidget once it is shown (it
/// blocks the test in its own event loop). Gives up after about two seconds, or when aScope dies,
/// so that an unanswered driver never answers a later test's dialog.
template <class TWidget> void WhenModal(QObject* aScope, std::function<void(TWidget&)> anAction)
{
    auto* timer = new QTimer(aScope);
    timer->setInterval(10);
    auto tries = std::make_shared<int>(200);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, tries, anAction]
                     {
                         QWidget* active = QApplication::activePopupWidget();
                         if (!active)
                             active = QApplication::activeModalWidget();
                         auto* widget = qobject_cast<TWidget*>(active);
                         if (!widget && --*tries > 0)
                             return;
                         timer->stop();
                         timer->deleteLater();
                         if (widget)
                             anAction(*widget);
                     });
    timer->start();
}

} // namespace orbis::test
