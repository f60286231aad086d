#pragma once

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace orbis::test
{

/// Runs anAction; fills the server address dialog with anAddress and accepts it, then closes the
/// message box that follows. Returns the box's text, empty when none came.
inline QString OpenServerAddress(QAction& anAction, const QString& anAddress)
{
    QString message;
    bool answered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (auto* dialog = qobject_cast<QInputDialog*>(modal); dialog && !answered)
                         {
                             EXPECT_EQ(dialog->objectName(), "ServerAddressDialog");
                             dialog->setTextValue(anAddress);
                             answered = true;
                             dialog->accept();
                         }
                         else if (auto* box = qobject_cast<QMessageBox*>(modal))
                         {
                             message = box->text();
                             box->accept();
                         }
                     });
    poll.start(10);
    anAction.trigger();
    poll.stop();
    EXPECT_TRUE(answered);
    return message;
}

} // namespace orbis::test
