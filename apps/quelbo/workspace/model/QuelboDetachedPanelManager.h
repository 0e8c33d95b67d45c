#pragma once

#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelID.h"

#include <QHash>
#include <QPointer>
#include <QUuid>

class QObject;
class QuelboWorkspaceModel;

// The panels shown in windows of their own, one entry per (workspace, panel).
// The window code adds entries; the workspace model removes one and closes
// its window to dock the panel again. Main thread only.
class QuelboDetachedPanelManager {
public:
    struct Key {
        QUuid workspaceID;
        QuelboWorkspacePanelID panel = QuelboWorkspacePanelID::project;
        bool operator==(const Key &) const = default;
    };
    struct Entry {
        // The panel's window; closed through its "close" slot.
        QPointer<QObject> controller;
        QPointer<QuelboWorkspaceModel> model;
    };

    static QuelboDetachedPanelManager &shared();

    QHash<Key, Entry> entries;

    // Removes the entry first, so the window's own closing finds nothing to
    // stop, then closes its window. False when there was no entry.
    bool removeAndClose(const Key &key);
};

inline size_t qHash(const QuelboDetachedPanelManager::Key &key, size_t seed = 0)
{
    return qHashMulti(seed, key.workspaceID, int(key.panel));
}
