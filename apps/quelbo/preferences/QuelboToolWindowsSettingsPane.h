#pragma once

#include "apps/quelbo/preferences/QuelboSettingsForm.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelID.h"

#include <QHash>
#include <QSet>

#include <optional>

class QCheckBox;
class QPushButton;
class QuelboWorkspacePanelVisibilityStore;

namespace QuelboToolWindowsPaneContent {
QList<QuelboWorkspacePanelID> leftSidebarPanels();
QList<QuelboWorkspacePanelID> resultsDockPanels();
// The hidden set after a panel's checkbox is switched (on: offered), or none
// when nothing may change: the project panel is never hidden.
std::optional<QSet<QuelboWorkspacePanelID>> toggled(const QSet<QuelboWorkspacePanelID> &hidden, QuelboWorkspacePanelID panel,
                                                    bool offered);
} // namespace QuelboToolWindowsPaneContent

// The Tool Windows pane: one checkbox per panel of the left sidebar and the
// results dock, over the process-wide panel visibility store, so every
// project window's tool rails follow at once.
class QuelboToolWindowsSettingsPane final : public QuelboSettingsForm {
    Q_OBJECT
public:
    explicit QuelboToolWindowsSettingsPane(QuelboWorkspacePanelVisibilityStore &store, QWidget *parent = nullptr);

    QCheckBox *checkbox(QuelboWorkspacePanelID panel) const { return checkboxes_.value(panel); }
    QPushButton *restoreButton() const { return restore_; }

private:
    void refresh();

    QuelboWorkspacePanelVisibilityStore &store_;
    QHash<QuelboWorkspacePanelID, QCheckBox *> checkboxes_;
    QPushButton *restore_ = nullptr;
};
