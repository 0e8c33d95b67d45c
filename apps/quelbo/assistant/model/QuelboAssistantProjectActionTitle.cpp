/*
 * Maps a project action to its title: two kinds have fixed wording, the third takes the title of
 * its task.
 */
#include "QuelboAssistantProjectActionTitle.h"

#include "apps/quelbo/project/QuelboProjectTask.h"

QString quelboAssistantProjectActionTitle(const QuelboAssistantProjectAction &action)
{
    switch (action.kind) {
    case QuelboAssistantProjectAction::Kind::runActiveConfiguration:
        return QStringLiteral("Run Active Configuration");
    case QuelboAssistantProjectAction::Kind::installProjectDependencies:
        return QStringLiteral("Install Project Dependencies");
    case QuelboAssistantProjectAction::Kind::projectTask:
        break;
    }
    // A projectTask action that carries no task gets the title of the test task.
    return quelboProjectTaskTitle(action.task.value_or(QuelboProjectTask::test));
}
