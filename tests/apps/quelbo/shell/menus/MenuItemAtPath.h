#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

// The menu bar's item at a path of titles as the user reads them
// ({"View", "Tool Windows", "Tests"}), mnemonic marks left out; none when a
// title along the way is missing.
inline QAction *menuItemAtPath(const QMenuBar *bar, const QStringList &path)
{
    QList<QAction *> level = bar->actions();
    QAction *found = nullptr;
    for (const QString &title : path) {
        found = nullptr;
        for (QAction *action : level)
            if (QString(action->text()).remove(QLatin1Char('&')) == title)
                found = action;
        if (!found)
            return nullptr;
        if (found->menu())
            level = found->menu()->actions();
    }
    return found;
}
