#pragma once

#include "QuelboProjectNeedCheck.h"

#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectTask.h"
#include "apps/quelbo/project/status/QuelboProjectStatusController.h"
#include "apps/quelbo/project/status/QuelboToolchainFacts.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Whether a project task may start now, and if not, why: the one rule the
// overview's task buttons, the status strip's task menu and the Run menu's
// project actions are enabled by. It weighs what the status snapshot says
// (a folder, the tool, the interpreter, nothing else under way) and then
// what the run side would refuse the task for (the Helper, the declared
// dependencies, the tool in the environment), so a task it offers is never
// refused once started.
namespace QuelboProjectTaskAvailability {

struct Inputs {
    // The snapshot the asking view shows; none while it loads.
    std::optional<QuelboProjectSnapshot> snapshot;
    QuelboProjectStatusActivity activity;
    QuelboToolchainFacts toolchain;
    // The run side's own check of the project's needs; none where the
    // asking view has no run side (the snapshot's conditions alone).
    std::optional<QuelboProjectNeedCheck> needs;
};

// None: the task may start; otherwise the reason, as one sentence.
std::optional<QString> refusal(QuelboProjectTask task, const Inputs &inputs);

// The refusals of those of `tasks` that may not start, by task.
QMap<QuelboProjectTask, QString> refusals(const QList<QuelboProjectTask> &tasks, const Inputs &inputs);

// The same for the selected run configuration, as the overview's Run offers
// it: the snapshot's run blockers, then what the run side would refuse the
// run for.
std::optional<QString> runRefusal(const Inputs &inputs);

// The reasons of the tasks that may not start, in the tasks' order and each
// once: a reason all of them share is said alone, one that only some share
// is said with their titles ("Run Tests: Install pytest …"). Empty when all
// may start.
QStringList reasonLines(const QList<QuelboProjectTask> &tasks, const Inputs &inputs);

} // namespace QuelboProjectTaskAvailability
