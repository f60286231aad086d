#pragma once

#include <QKeySequence>
#include <QStringList>

#include <cstdint>

class QAction;
class QMenuBar;

namespace orbis
{

/// The menu captions of a macro's menu path: backslash-separated, each with its "&" accelerator
/// kept (Qt reads it the same way); empty parts are dropped. "&Сервис\&Импорт\Shape..." gives
/// "&Сервис", "&Импорт", "Shape...".
QStringList SplitMenuPath(const QString& aMenuPath);

/// The key sequence of a macro's shortcut in the platform's shortcut encoding: the virtual key in
/// the low byte, Shift 0x2000, Ctrl 0x4000, Alt 0x8000. 0 and keys without a Qt counterpart give
/// an empty sequence.
QKeySequence ShortCutToKeySequence(std::int32_t aShortCut);

/// Adds an action at aPath to the menu bar: menus are found by caption (as written, accelerator
/// included) or created, the last caption names the action. Returns the new action, or null for
/// an empty path.
QAction* AddMenuAction(QMenuBar& aMenuBar, const QStringList& aPath);

} // namespace orbis
