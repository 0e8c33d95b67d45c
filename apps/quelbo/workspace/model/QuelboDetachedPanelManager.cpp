/*
 * Keeps the process-wide table of detached panels and closes a panel's window when its entry is
 * removed.
 */
#include "QuelboDetachedPanelManager.h"

#include <QMetaObject>
#include <QObject>

QuelboDetachedPanelManager &QuelboDetachedPanelManager::shared()
{
    static QuelboDetachedPanelManager manager;
    return manager;
}

bool QuelboDetachedPanelManager::removeAndClose(const Key &key)
{
    auto it = entries.find(key);
    if (it == entries.end())
        return false;
    // Copied because erase destroys the entry; it is null once the window is gone.
    const QPointer<QObject> controller = it->controller;
    entries.erase(it);
    if (controller)
        QMetaObject::invokeMethod(controller, "close");
    return true;
}
