#pragma once

#include "QuelboToolchainFacts.h"

#include "apps/quelbo/project/QuelboProjectTask.h"

#include <QString>

#include <optional>

struct QuelboProjectSnapshot;

// The run target of a project in words, for the status strip and overviews.
struct QuelboRunConfigurationPresentation {
    QString statusText;
    QString name;
    QString source;
    QString script;
    QString workingDirectory;
    QString terminalDirectory;
    QString arguments;
    QString environment;
    QString help;

    // `listsEnvironment`: the help lists KEY=value lines instead of a count.
    QuelboRunConfigurationPresentation(const QuelboProjectSnapshot &snapshot, bool listsEnvironment);
};

// What is going on in the window, as the blockers below weigh it.
struct QuelboProjectActivity {
    bool isRunningRunConfiguration = false;
    std::optional<QuelboProjectTask> runningProjectTask;
    bool isStoppingProjectTask = false;
    bool isCreatingVirtualEnvironment = false;
    bool isInstallingProjectDependencies = false;
};

// Why something cannot start now, checked in a fixed order so that a
// tooltip and a refusal give the same reason; nothing when it can.
namespace QuelboProjectRunBlockers {

std::optional<QString> runConfigurationBlocker(const QuelboProjectSnapshot &snapshot, const QuelboProjectActivity &activity);
std::optional<QString> projectTaskBlocker(const QuelboProjectSnapshot &snapshot);
// The tooltip of a task's button: why it cannot run now, or what it will do.
QString projectTaskHelp(const QuelboProjectSnapshot &snapshot, QuelboProjectTask task, const QuelboProjectActivity &activity,
                        const QuelboToolchainFacts &toolchain = QuelboToolchainFacts::application());
QuelboToolchainCapability capability(QuelboProjectTask task);

} // namespace QuelboProjectRunBlockers
