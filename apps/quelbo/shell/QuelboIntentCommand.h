#pragma once

#include "QuelboIntents.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// How the running instance asks for a value an intent needs and was not
// given; none when the user cancels.
struct QuelboIntentPrompts {
    std::function<std::optional<QuelboProjectEntity>(const QString &intentTitle, const QList<QuelboProjectEntity> &choices)>
        chooseProject;
    std::function<std::optional<QString>(const QString &intentTitle, const QString &prompt)> askText;
};

// `quelbo --intent NAME [PROJECT] [FILE_NAME]`: the intents as commands of a
// second start, performed by the running instance. A project is named by
// its identifier, its folder (relative to the second start's folder) or
// its name; a value left out is asked for. Main thread only.
namespace QuelboIntentCommand {

struct Command {
    QString name;        // "open-project"
    QString usage;       // "open-project PROJECT"
    QString title;       // the intent's title
};
// In the order of the application's shortcuts.
const QList<Command> &commands();

// The project an argument names, or none.
std::optional<QuelboProjectEntity> resolveProject(const QString &argument, const QString &workingDirectory,
                                                  const QuelboProjectEntitySources &sources = {});

// Performs the named intent and answers with its dialog or its failure.
QFuture<QuelboAppIntentResult> run(const QString &name, const QStringList &arguments, const QString &workingDirectory,
                                   const QuelboAppIntentEnvironment &environment = {},
                                   const QuelboIntentPrompts &prompts = {});

} // namespace QuelboIntentCommand
