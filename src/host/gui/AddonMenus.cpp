/*
 * Maps a macro's menu path and shortcut onto Qt. Backslash paths are split into trimmed captions.
 * A shortcut code's low byte and modifier bits become a QKeySequence. An action is placed in the
 * menu bar, reusing menus whose title matches a caption exactly and creating the rest.
 */
#include "host/gui/AddonMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace orbis
{

QStringList SplitMenuPath(const QString& aMenuPath)
{
    QStringList parts = aMenuPath.split('\\', Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = part.trimmed();
    parts.removeAll(QString());
    return parts;
}

QKeySequence ShortCutToKeySequence(std::int32_t aShortCut)
{
    // Qt's key codes for digits and capital letters equal their ASCII values, which the virtual
    // keys share, so those pass through. 0x4000|'S' gives Ctrl+S, and 0x71 gives F2.
    const int virtualKey = aShortCut & 0xFF;
    int key = 0;
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        key = virtualKey;
    else if (virtualKey >= 0x70 && virtualKey <= 0x87) // F1 .. F24
        key = Qt::Key_F1 + (virtualKey - 0x70);
    else if (virtualKey == 0x2D)
        key = Qt::Key_Insert;
    else if (virtualKey == 0x2E)
        key = Qt::Key_Delete;
    if (key == 0)
        return {};
    int modifiers = 0;
    if (aShortCut & 0x2000)
        modifiers |= Qt::SHIFT;
    if (aShortCut & 0x4000)
        modifiers |= Qt::CTRL;
    if (aShortCut & 0x8000)
        modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers);
}

namespace
{

QMenu* FindMenu(const QList<QAction*>& anActions, const QString& aTitle)
{
    for (QAction* action : anActions)
        if (QMenu* menu = action->menu(); menu && menu->title() == aTitle)
            return menu;
    return nullptr;
}

} // namespace

QAction* AddMenuAction(QMenuBar& aMenuBar, const QStringList& aPath)
{
    if (aPath.isEmpty())
        return nullptr;
    // A single caption becomes an action directly on the menu bar.
    if (aPath.size() == 1)
        return aMenuBar.addAction(aPath.first());
    QMenu* menu = FindMenu(aMenuBar.actions(), aPath.first());
    if (!menu)
        menu = aMenuBar.addMenu(aPath.first());
    // Every caption between the first and the last names a submenu, found by exact title or
    // created.
    for (qsizetype i = 1; i + 1 < aPath.size(); ++i)
    {
        QMenu* sub = FindMenu(menu->actions(), aPath[i]);
        menu = sub ? sub : menu->addMenu(aPath[i]);
    }
    return menu->addAction(aPath.last());
}

} // namespace orbis
