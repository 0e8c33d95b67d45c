#pragma once

#include "apps/quelbo/project/status/QuelboProjectStatusController.h"
#include "apps/quelbo/project/status/QuelboToolchainFacts.h"

#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectTask.h"

#include <QMap>
#include <QStringList>
#include <QToolButton>

#include <functional>
#include <optional>

class QMenu;

// The hammer of the strip: a menu of the project tasks that can start from
// the strip (Build, Test, Ruff, Mypy, Analyze). An entry is enabled only
// while its task can run now; the tooltip says the tasks are ready or,
// through the build task's help, why not. Choosing an entry hands the task
// to the host; the menu starts nothing itself.
class QuelboProjectStatusTaskButtons final : public QToolButton {
    Q_OBJECT
public:
    explicit QuelboProjectStatusTaskButtons(std::function<void(QuelboProjectTask)> onRunProjectTask,
                                            QWidget *parent = nullptr);

    void setContent(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity,
                    const QuelboToolchainFacts &toolchain = QuelboToolchainFacts::application());

    // The one availability rule of project tasks, with the run side's needs,
    // as its host weighed it: an entry is enabled only when its task has no
    // refusal, and the menu ends with the reasons.
    void setRefusals(const QMap<QuelboProjectTask, QString> &refusals, const QStringList &reasonLines);
    // The reasons at the end of a menu of tasks, each a line that cannot
    // be chosen, after a separator; what an earlier call added goes first.
    static void showReasons(QMenu *menu, const QStringList &reasonLines);

    // The entry of a task, for tests; none for a task the menu does not offer.
    QAction *entry(QuelboProjectTask task) const;
    QMenu *taskMenu() const { return menu_; }

    // A borderless menu button in a 20 × 20 frame, its arrow hidden.
    static void makeMenuFace(QToolButton *button, const QString &symbol, QMenu *menu);

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintSymbols();

    QMenu *menu_;
    QList<QPair<QuelboProjectTask, QAction *>> entries_;
};
