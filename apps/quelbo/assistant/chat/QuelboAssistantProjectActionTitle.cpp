/*
 * Turns a project action into its English title: the kind decides first, and a project task is
 * then named by its task.
 */
#include "QuelboAssistantProjectActionTitle.h"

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
    // Reached for project tasks; one that carries no task reads as "Run Tests".
    switch (action.task.value_or(QuelboProjectTask::test)) {
    case QuelboProjectTask::compile:
        return QStringLiteral("Compile Project");
    case QuelboProjectTask::test:
        return QStringLiteral("Run Tests");
    case QuelboProjectTask::ruff:
        return QStringLiteral("Ruff Check");
    case QuelboProjectTask::mypy:
        return QStringLiteral("Mypy Check");
    case QuelboProjectTask::analyze:
        return QStringLiteral("Analyze Project");
    case QuelboProjectTask::package:
        return QStringLiteral("Build Package");
    }
    // With no default in either switch, a compiler can warn about an enumerator that lacks a case.
    return {};
}
