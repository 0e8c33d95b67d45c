/*
 * Turns the words of an `--intent` command into an intent and performs it. run() checks the name
 * against commands(), settles the project from the first argument or a prompt, asks for a file
 * name if one is needed, and hands over to the intent's perform(). Failures found on the way come
 * back as futures that are already finished, so the caller handles them like an intent's own
 * answer.
 */
#include "QuelboIntentCommand.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QPromise>

namespace {

// Start, result and finish all happen before the return, so the future is ready at once and
// outlives the local promise.
QFuture<QuelboAppIntentResult> failed(QuelboIntentError error)
{
    QPromise<QuelboAppIntentResult> promise;
    promise.start();
    promise.addResult(QuelboAppIntentResult(std::unexpected(std::move(error))));
    promise.finish();
    return promise.future();
}

// Fills each missing prompt separately, so a caller may replace one and keep the dialog for the
// other. The dialogs are modal: run() does not return until they close.
QuelboIntentPrompts withDefaults(QuelboIntentPrompts prompts)
{
    if (!prompts.chooseProject)
        prompts.chooseProject = [](const QString &title,
                                   const QList<QuelboProjectEntity> &choices) -> std::optional<QuelboProjectEntity> {
            QStringList names;
            for (const QuelboProjectEntity &entity : choices)
                names.append(entity.displayTitle());
            bool ok = false;
            const QString chosen = QInputDialog::getItem(QApplication::activeWindow(), title, QStringLiteral("Project"),
                                                         names, 0, false, &ok);
            const qsizetype index = names.indexOf(chosen);
            // Cancelling still returns the preselected name, so `ok` has to be tested as well as
            // the index.
            if (!ok || index < 0)
                return std::nullopt;
            return choices.at(index);
        };
    if (!prompts.askText)
        prompts.askText = [](const QString &title, const QString &prompt) -> std::optional<QString> {
            bool ok = false;
            const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal,
                                                       QString(), &ok);
            // Confirming an empty field gives an empty string, not none: that ends as an invalid
            // file name, while Cancel ends as a cancelled intent.
            return ok ? std::optional<QString>(text) : std::nullopt;
        };
    return prompts;
}

} // namespace

// The names here are compared again as strings in run(), so both places must change together. The
// list lives as long as the process, which keeps references and iterators into it valid.
const QList<QuelboIntentCommand::Command> &QuelboIntentCommand::commands()
{
    static const QList<Command> list{
        {QStringLiteral("open-project"), QStringLiteral("open-project PROJECT"), QuelboOpenProjectIntent::title},
        {QStringLiteral("open-last-project"), QStringLiteral("open-last-project"), QuelboOpenLastProjectIntent::title},
        {QStringLiteral("create-python-file"), QStringLiteral("create-python-file PROJECT FILE_NAME"),
         QuelboCreatePythonFileIntent::title},
        {QStringLiteral("run-current-file"), QStringLiteral("run-current-file PROJECT"), QuelboRunCurrentFileIntent::title},
        {QStringLiteral("run-tests"), QStringLiteral("run-tests PROJECT"), QuelboRunTestsIntent::title},
        {QStringLiteral("analyze-project"), QStringLiteral("analyze-project PROJECT"), QuelboAnalyzeProjectIntent::title},
    };
    return list;
}

// Makes one full pass each for identifier, folder and name, so an identifier match late in the
// list beats a folder or name match early in it. Within a pass the first match wins.
std::optional<QuelboProjectEntity> QuelboIntentCommand::resolveProject(const QString &argument,
                                                                     const QString &workingDirectory,
                                                                     const QuelboProjectEntitySources &sources)
{
    const QList<QuelboProjectEntity> all = QuelboProjectEntity::allEntities(sources);
    for (const QuelboProjectEntity &entity : all)
        if (entity.id == argument)
            return entity;
    // A folder, as the shell of the second start spells it.
    const QString folder = QDir::cleanPath(QDir(workingDirectory.isEmpty() ? QDir::currentPath() : workingDirectory)
                                               .absoluteFilePath(argument));
    // With working directory "/home/u/src", the argument "../app" becomes "/home/u/app"; an
    // absolute argument ignores the working directory. The stored folder is cleaned too, so a
    // trailing slash does not matter.
    for (const QuelboProjectEntity &entity : all)
        if (const auto project = QuelboProjectEntity::recentProject(entity.id, sources);
            project && QDir::cleanPath(project->url) == folder)
            return entity;
    // Both names go through the same folding, so they are compared in one form.
    const QString name = QuelboProjectEntityQuery::folded(argument);
    for (const QuelboProjectEntity &entity : all)
        if (QuelboProjectEntityQuery::folded(entity.name) == name)
            return entity;
    return std::nullopt;
}

QFuture<QuelboAppIntentResult> QuelboIntentCommand::run(const QString &name, const QStringList &arguments,
                                                        const QString &workingDirectory,
                                                        const QuelboAppIntentEnvironment &environment,
                                                        const QuelboIntentPrompts &given)
{
    const auto command = std::find_if(commands().begin(), commands().end(),
                                      [&name](const Command &c) { return c.name == name; });
    if (command == commands().end()) {
        QStringList known;
        for (const Command &c : commands())
            known.append(QStringLiteral("  quelbo --intent ") + c.usage);
        return failed(QuelboIntentError::actionUnavailable(QStringLiteral("Quelbo has no intent “%1”. It knows:\n").arg(name)
                                                              + known.join(u'\n')));
    }
    // Handled before the arguments are looked at, since this intent picks its own project;
    // anything given after it is ignored.
    if (name == QStringLiteral("open-last-project"))
        return QuelboOpenLastProjectIntent{}.perform(environment);

    const QuelboIntentPrompts prompts = withDefaults(given);
    std::optional<QuelboProjectEntity> project;
    if (!arguments.isEmpty()) {
        project = resolveProject(arguments.constFirst(), workingDirectory, environment.entities);
        // An argument that matches nothing fails here and does not fall back to the prompt.
        if (!project)
            return failed(QuelboIntentError::of(QuelboIntentError::Kind::projectUnavailable));
    } else {
        const QList<QuelboProjectEntity> choices = QuelboProjectEntityQuery{environment.entities}.suggestedEntities();
        // With nothing to choose from, the failure is an unavailable project, not a cancelled
        // prompt, and no empty dialog appears.
        if (choices.isEmpty())
            return failed(QuelboIntentError::of(QuelboIntentError::Kind::projectUnavailable));
        project = prompts.chooseProject(command->title, choices);
        if (!project)
            return failed(QuelboIntentError::of(QuelboIntentError::Kind::cancelled));
    }

    if (name == QStringLiteral("open-project"))
        return QuelboOpenProjectIntent{*project}.perform(environment);
    if (name == QStringLiteral("create-python-file")) {
        std::optional<QString> fileName;
        // The second argument is passed on as typed; the intent checks it, so "create-python-file
        // App tools" asks for "tools" and makes a name ending in ".py".
        if (arguments.size() > 1)
            fileName = arguments.at(1);
        else
            fileName = prompts.askText(command->title, QuelboCreatePythonFileIntent::fileNamePrompt);
        if (!fileName)
            return failed(QuelboIntentError::of(QuelboIntentError::Kind::cancelled));
        return QuelboCreatePythonFileIntent{*project, *fileName}.perform(environment);
    }
    if (name == QStringLiteral("run-current-file"))
        return QuelboRunCurrentFileIntent{*project}.perform(environment);
    if (name == QStringLiteral("run-tests"))
        return QuelboRunTestsIntent{*project}.perform(environment);
    // Only "analyze-project" is left by now. A name added to commands() without a branch above
    // would end up here and start the analysis.
    return QuelboAnalyzeProjectIntent{*project}.perform(environment);
}
