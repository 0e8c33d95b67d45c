#pragma once

#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelID.h"

#include <QObject>
#include <QSet>

class QuelboSettingsStore;

// The panels hidden in every project window, one application-wide setting in
// the user defaults. Loading migrates the retired run/debug/console entries
// to the execution panel and never leaves the project panel hidden. Callers
// that change the set call save() right after. Main thread only.
class QuelboWorkspacePanelVisibilityStore : public QObject {
    Q_OBJECT
public:
    static QuelboWorkspacePanelVisibilityStore &shared();

    // Loads from `defaults` at once; the process-wide one uses the standard defaults.
    explicit QuelboWorkspacePanelVisibilityStore(QuelboSettingsStore &defaults, QObject *parent = nullptr);

    static QString defaultsKey();

    QSet<QuelboWorkspacePanelID> hiddenPanels() const { return hiddenPanels_; }
    bool isHidden(QuelboWorkspacePanelID panel) const { return hiddenPanels_.contains(panel); }
    void setHiddenPanels(const QSet<QuelboWorkspacePanelID> &panels);

    // Writes the set as its raw values, sorted.
    void save();

Q_SIGNALS:
    void changed();

private:
    void load();

    QuelboSettingsStore &defaults_;
    QSet<QuelboWorkspacePanelID> hiddenPanels_;
};
