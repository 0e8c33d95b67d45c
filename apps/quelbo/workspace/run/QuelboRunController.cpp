// Running the current file or the active run configuration through the
// embedded runtime (which may hand the run to Quelbo Helper), its input and
// Stop, what an action still needs before it may start, and the package
// environment refresh.
#include "QuelboRunController.h"

#include "apps/quelbo/foundation/QuelboAfterStart.h"

#include "libs/platform/QuelboRegularFile.h"

#include "QuelboRunTiming.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboProjectContainment.h"
#include "apps/quelbo/workspace/model/QuelboDebugSessionModel.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "libs/utilities/QuelboFuture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStringDecoder>
#include <QTimer>

namespace {

// `text` as it goes after `before` in a transcript: on a line of its own.
QString onNewLine(const QString &before, const QString &text)
{
    // After "abc" the text "Process stopped.\n" gets a newline in front; after "abc\n" or an empty
    // transcript it is added unchanged.
    return before.isEmpty() || before.endsWith(u'\n') ? text : u'\n' + text;
}

// Compares standardized paths rather than the URLs themselves. With no file selected the answer is
// false.
bool sameFile(const std::optional<QUrl> &a, const QUrl &b)
{
    return a && QuelboTextUtil::standardizedPath(*a) == QuelboTextUtil::standardizedPath(b);
}

// Looks at the last suffix only and ignores case: "a.PY" counts, "a.pyw" does not.
bool isPythonPath(const QString &path)
{
    return QFileInfo(path).suffix().toLower() == u"py";
}

// A lesson or example opened from the Learn panel: it needs nothing of the
// project it was opened beside and runs in the built-in interpreter.
bool isLessonOutsideProject(const QUrl &fileURL, const QUrl &projectURL)
{
    // If no examples folder is set, nothing counts as a lesson. An example inside the project
    // folder is treated as a project file, with the project's needs and context.
    const auto &examples = QuelboAppFolders::examplesFolderURL;
    return examples && QuelboProjectContainment::isInside(fileURL, *examples)
        && !QuelboProjectContainment::isInside(fileURL, projectURL);
}

// The file's text; a file that is not UTF-8 is refused rather than run garbled.
std::expected<QString, QString> readSource(const QUrl &fileURL)
{
    // Both failures come back as a full sentence, because failRun puts the text straight into the
    // transcript.
    const auto bytes = QuelboRegularFile::readAll(fileURL.toLocalFile());
    if (!bytes)
        return std::unexpected(QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened: %2")
                                   .arg(fileURL.fileName(), bytes.error()));
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder reports bad bytes only after it has converted them, so hasError must be asked
    // after this line.
    const QString text = decoder(*bytes);
    if (decoder.hasError())
        return std::unexpected(
            QStringLiteral("The file \u201C%1\u201D couldn\u2019t be read because it isn\u2019t UTF-8 text.").arg(fileURL.fileName()));
    return text;
}

} // namespace

QuelboRunController::QuelboRunController(QuelboWorkspaceModel &model, const QuelboWorkspaceModelParts &parts, Services services)
    : QObject(&model), model_(model), parts_(parts), services_(std::move(services))
{
    // Created first because the console and the debugger below are given a reference to it.
    terminalSessions_ = new QuelboTerminalSessions(model, parts, [this] { return configuredExecution(); }, this);
    console_ = new QuelboConsoleController(model, parts, *terminalSessions_, [this] { return configuredExecution(); }, this);
    QuelboDebugController::Hooks debugHooks;
    // The hooks ask this controller at the moment they are called, so they follow the current file
    // and configuration instead of those at start-up.
    debugHooks.configuredExecution = [this] { return configuredExecution(); };
    debugHooks.currentFileExecution = [this] { return selectedFileExecution(); };
    // Taken from services_, since the constructor's argument has already been moved from.
    debugHooks.toolchainHas = services_.toolchainHas;
    debugHooks.pythonPackagesPath = services_.pythonPackagesPath;
    debugging_ = new QuelboDebugController(model, parts, *terminalSessions_, std::move(debugHooks), this);
    QuelboToolRunController::Hooks toolHooks;
    toolHooks.configuredExecution = [this] { return configuredExecution(); };
    // Lets tool runs use the same needs check as a normal run, without output text.
    toolHooks.projectNeed = [this](const QuelboProjectNeedAction &action) { return projectNeed(action); };
    toolHooks.refreshPackageEnvironment = [this] { return refreshPackageEnvironment(); };
    tools_ = new QuelboToolRunController(model, parts, std::move(toolHooks), this);
    // A surface restored before the driver was there gets its session now.
    const auto shown = model.layout().resultsSurface;
    // shown is an optional: comparing equal to a surface proves that it holds one, so it can be
    // dereferenced below.
    if (shown == QuelboResultsSurface::terminal || shown == QuelboResultsSurface::console)
        terminalSessions_->startTerminalSession(*shown);
}

QuelboHelperClient &QuelboRunController::client() const
{
    return parts_.project.helperClient();
}

QuelboEmbeddedPython &QuelboRunController::runner() const
{
    // A runner supplied through the services takes the place of the shared one. Starting, input
    // and stopping all go through here and so reach the same runner.
    return services_.runner ? *services_.runner : QuelboEmbeddedPython::shared();
}

std::optional<QString> QuelboRunController::customInterpreterPath() const
{
    return parts_.project.projectStore().validatedCustomInterpreterPath();
}

// ---- Configured execution and project needs ------------------------------------

std::optional<QuelboConfiguredExecution> QuelboRunController::selectedFileExecution() const
{
    const auto selected = parts_.editorTabs.selectedFileURL();
    // Answers none both when nothing is selected and when the selection is not a .py file; callers
    // tell the two apart themselves when they word a refusal.
    if (!selected || !isPythonPath(selected->toLocalFile()))
        return std::nullopt;
    const QString target = QuelboTextUtil::standardizedPath(*selected);
    const auto configuration = parts_.project.projectStore().currentEditorRunConfiguration(target, selected->fileName());
    return QuelboConfiguredExecution{configuration, QUrl::fromLocalFile(target), workingDirectoryOf(configuration)};
}

QUrl QuelboRunController::workingDirectoryOf(const QuelboRunConfiguration &configuration) const
{
    // A relative folder is the project's, as the Helper reads it for a run.
    const QString root = model_.projectURL().toLocalFile();
    // absoluteFilePath leaves an absolute folder as it is and places a relative one under the
    // root: "src" in "/home/p" becomes "/home/p/src". A blank setting means the root.
    const QString directory = configuration.workingDirectoryPath && !configuration.workingDirectoryPath->trimmed().isEmpty()
        ? QDir(root).absoluteFilePath(configuration.workingDirectoryPath->trimmed())
        : root;
    return QUrl::fromLocalFile(QuelboTextUtil::standardizedPath(QUrl::fromLocalFile(directory)));
}

std::optional<QuelboConfiguredExecution> QuelboRunController::configuredExecution()
{
    // The toolbar's choice decides here: either the file in the editor or the project's selected
    // configuration. Console, terminals, debugger and tools all receive their execution from this
    // method.
    if (model_.run().usesCurrentSelectedFileRunConfiguration)
        return selectedFileExecution();
    return projectConfigurationExecution();
}

std::optional<QuelboConfiguredExecution> QuelboRunController::projectConfigurationExecution()
{
    const QString root = model_.projectURL().toLocalFile();
    const auto selected = parts_.editorTabs.selectedFileURL();
    if (auto configuration = parts_.project.projectStore().selectedRunConfiguration()) {
        // The order is absolute script path, then path relative to the project, then the file
        // selected in the editor. Empty strings count as not set.
        std::optional<QString> target;
        if (configuration->scriptPath && !configuration->scriptPath->isEmpty())
            target = *configuration->scriptPath;
        else if (configuration->scriptRelativePath && !configuration->scriptRelativePath->isEmpty())
            target = root + u'/' + *configuration->scriptRelativePath;
        else if (selected)
            target = selected->toLocalFile();
        // A module runs without a script of its own.
        const bool module = configuration->moduleName && !configuration->moduleName->trimmed().isEmpty();
        // A target that is not Python is dropped rather than refused at once, so a module
        // configuration still runs while a text file is selected.
        if (target && !isPythonPath(*target))
            target.reset();
        if (!target && !module)
            return std::nullopt;
        // An empty URL stands for "no script"; startRun recognizes it and runs the module alone.
        return QuelboConfiguredExecution{*configuration,
                                         target ? QUrl::fromLocalFile(QuelboTextUtil::standardizedPath(QUrl::fromLocalFile(*target))) : QUrl(),
                                         workingDirectoryOf(*configuration)};
    }
    // With no configuration selected in the project, the file in the editor is what runs.
    return selectedFileExecution();
}

// Builds a fresh check from the present state on every call, so an answer is never older than the
// models it reads. The copy can be used without reaching back into them.
QuelboProjectNeedCheck QuelboRunController::projectNeedCheck() const
{
    QuelboProjectNeedCheck check;
    check.helperAvailable = model_.helper().helperAvailable;
    check.snapshot = model_.helper().projectNeedSnapshot;
    check.installedPackages = model_.helper().installedPackages;
    check.projectTestFileCount = model_.projectTestFileCount();
    check.interpreterMode = parts_.project.projectStore().project.interpreterMode;
    // Falls back to the real toolchain, because the check treats an unset function as a toolchain
    // without any capability.
    check.toolchainHas = services_.toolchainHas ? services_.toolchainHas
                                                : std::function<bool(QuelboToolchainCapability)>(&QuelboToolchain::isAvailable);
    return check;
}

std::optional<QuelboProjectNeed> QuelboRunController::projectNeed(const QuelboProjectNeedAction &action,
                                                                  const std::optional<QString> &output) const
{
    return projectNeedCheck().projectNeed(action, output);
}

// ---- Run current file and run configurations --------------------------------------

void QuelboRunController::runCurrentFile()
{
    const auto selected = parts_.editorTabs.selectedFileURL();
    if (selected && parts_.editorTabs.isSelectedFilePython()) {
        if (const auto execution = selectedFileExecution()) {
            run(*selected, execution->configuration);
            return;
        }
    }
    // Reached without a selection or with a file that is not Python, and the message tells which.
    // The run panel is brought forward by refuseRun.
    refuseRun(selected ? parts_.editorTabs.selectedFileDisplayName() + QStringLiteral(" is not a Python file, so there is nothing to run.\n")
                       : QStringLiteral("Select a Python file in the Project tree before running.\n"));
}

// Called only once an execution could not be built, and looks at the same settings to explain why.
QString QuelboRunController::configurationRefusal(bool currentFileConfiguration) const
{
    const auto selected = parts_.editorTabs.selectedFileURL();
    // For the current-file choice the stored configuration is left out, so that the message speaks
    // of the selected file.
    const auto configuration = currentFileConfiguration ? std::nullopt : parts_.project.projectStore().selectedRunConfiguration();
    const bool namesScript = configuration
        && ((configuration->scriptPath && !configuration->scriptPath->isEmpty())
            || (configuration->scriptRelativePath && !configuration->scriptRelativePath->isEmpty()));
    if (!namesScript) {
        if (!selected)
            return QStringLiteral("Select a Python file in the Project tree before running.\n");
        return parts_.editorTabs.selectedFileDisplayName() + QStringLiteral(" is not a Python file, so there is nothing to run.\n");
    }
    // A script is named here but gave no execution, which means its path does not end in ".py".
    return QStringLiteral("The run configuration \u201C%1\u201D does not name a Python script. Choose one in Project Settings \u25B8 Run.\n")
        .arg(configuration->name);
}

QString QuelboRunController::runRefusal(const QuelboProjectNeed &need) const
{
    // A project whose packages the built-in Python lacks needs the Helper
    // for them: the refusal names both, and in that order.
    const auto &snapshot = model_.helper().projectNeedSnapshot;
    if (std::holds_alternative<QuelboProjectNeed::Helper>(need.value) && snapshot && snapshot->dependencyStatus
        && !snapshot->dependencyStatus->missingDependencies.isEmpty()) {
        const QStringList &missing = snapshot->dependencyStatus->missingDependencies;
        // At most four names are listed: five missing packages show the first four followed by ",
        // and more".
        QString names = missing.mid(0, 4).join(QStringLiteral(", "));
        if (missing.size() > 4)
            names += QStringLiteral(", and more");
        return QStringLiteral("This project needs %1, which the built-in Python does not have. Set up the optional Quelbo Helper, "
                              "then install the project dependencies into the project's .venv.\n")
            .arg(names);
    }
    return need.message() + u'\n';
}

// The reason may end in a newline for the transcript; the status line takes only its first line,
// trimmed.
void QuelboRunController::refuseRun(const QString &reason)
{
    parts_.layoutModel.showResultsSurface(QuelboResultsSurface::run);
    parts_.runModel.showMessage(reason);
    // Said where the user pressed too: the panel may be hidden or another
    // surface may be in front.
    parts_.editorActions.setStatus(reason.section(u'\n', 0, 0).trimmed());
}

void QuelboRunController::runActiveConfiguration()
{
    const auto execution = configuredExecution();
    if (!execution) {
        refuseRun(configurationRefusal(model_.run().usesCurrentSelectedFileRunConfiguration));
        return;
    }
    run(execution->targetURL, execution->configuration);
}

// Runs the project's selected configuration even when the toolbar is set to the current file.
// False means that the run was refused.
bool QuelboRunController::runSelectedConfiguration()
{
    const auto execution = projectConfigurationExecution();
    if (!execution) {
        refuseRun(configurationRefusal(false));
        return false;
    }
    return run(execution->targetURL, execution->configuration);
}

// True means that the request was accepted, not that the program has started: a save may still
// come first, and startRun can still turn it down or fail to read the file.
bool QuelboRunController::run(const QUrl &fileURL, const QuelboRunConfiguration &configuration)
{
    parts_.layoutModel.showResultsSurface(QuelboResultsSurface::run);
    // One program at a time: a second run would take over the first one's
    // output while the first still runs.
    if (model_.run().isRunning) {
        parts_.editorActions.setStatus(QStringLiteral("A program is already running. Stop it before running again."));
        return false;
    }
    // Lessons skip the needs check. For other files a need stops the run before anything is saved
    // or shown as running.
    if (const auto need = isLessonOutsideProject(fileURL, model_.projectURL()) ? std::nullopt
                                                                                : projectNeed(QuelboProjectNeedAction::run())) {
        refuseRun(runRefusal(*need));
        return false;
    }
    // Only the file in the editor can hold unsaved changes that matter here. Another file is read
    // from disk in startRun and goes there directly.
    if (sameFile(parts_.editorTabs.selectedFileURL(), fileURL)) {
        // The save may finish after this controller is gone, so the callback holds a guarded
        // pointer that turns null.
        const QPointer<QuelboRunController> self(this);
        // The run goes on whatever the save did.
        parts_.documentSaving.saveSelectedFileIfChanged([self, fileURL, configuration] {
            if (self)
                self->startRun(fileURL, configuration);
        });
        return true;
    }
    startRun(fileURL, configuration);
    return true;
}

void QuelboRunController::startRun(const QUrl &fileURL, const QuelboRunConfiguration &configuration)
{
    // Checked again because another run may have begun while the file was being saved.
    if (model_.run().isRunning) {
        parts_.editorActions.setStatus(QStringLiteral("A program is already running. Stop it before running again."));
        return;
    }
    // A module run is named by its module, whatever script it names beside.
    const QString title = configuration.runsModule() ? QStringLiteral("python -m ") + *configuration.moduleName : fileURL.fileName();
    // The token names this run. Callbacks that arrive later compare it with the model's current
    // run and leave the transcript alone if it has changed.
    const QUuid token = parts_.runModel.beginRun(QStringLiteral("Running ") + title + QStringLiteral("\u2026\n"), title);
    // Per-run state is cleared before any output can arrive: whether the user has answered a
    // prompt, and what the escape filter keeps between pieces of output.
    runAnswered_ = false;
    runEscapes_.reset();
    // Taken before the source is fetched, so the reported duration includes that wait.
    const qint64 startedAt = QuelboRunTiming::now();
    if (fileURL.isEmpty()) {
        // A module configuration without a script: the module is the program.
        executeRun(fileURL, configuration, QString(), token, startedAt);
        return;
    }

    // A file that is not in the editor is read from disk at once. The selected file's text is
    // asked of the editor below, and the answer arrives later.
    if (!sameFile(parts_.editorTabs.selectedFileURL(), fileURL)) {
        const auto source = readSource(fileURL);
        if (!source) {
            failRun(token, startedAt, source.error());
            return;
        }
        executeRun(fileURL, configuration, *source, token, startedAt);
        return;
    }
    const QPointer<QuelboRunController> self(this);
    QuelboFuture::then(parts_.editorBridge.currentText(), this, [self, fileURL, configuration, token, startedAt](
                                                        const QuelboEditorResult<QString> &text) {
        if (!self)
            return;
        if (!text) {
            // An editor still loading the file (it was just opened) holds no
            // edits yet: the file on disk is what it will show.
            if (text.error().bridgeError && !self->parts_.documentState.isDirty()
                && sameFile(self->parts_.editorTabs.selectedFileURL(), fileURL)) {
                // If the disk read fails too, control falls through to the editor's own error,
                // which is then the one reported.
                if (const auto source = readSource(fileURL)) {
                    self->executeRun(fileURL, configuration, *source, token, startedAt);
                    return;
                }
            }
            self->failRun(token, startedAt,
                          text.error().bridgeError ? QuelboEditorError::errorDescription(*text.error().bridgeError)
                                                   : text.error().description);
            return;
        }
        self->executeRun(fileURL, configuration, *text, token, startedAt);
    });
}

// Hands the source to the runner and connects its output, prompts and result to the run model. The
// source is empty for a module without a script.
void QuelboRunController::executeRun(const QUrl &fileURL, const QuelboRunConfiguration &configuration,
                                     const QString &source, const QUuid &token, qint64 startedAt)
{
    const QPointer<QuelboRunController> self(this);
    // The shared guard for the callbacks: the controller must still exist and this run must still
    // be the current one.
    const auto current = [self, token] { return self && self->parts_.runModel.isCurrent(token); };
    const auto onOutput = [self, current](const QString &text) {
        // Pieces go through one filter object for the whole run, unlike the complete texts below,
        // which are stripped in one go.
        if (current())
            self->appendRunOutput(self->runEscapes_.strip(text));
    };
    const auto onPrompt = [self, current](const QString &prompt) {
        if (!current())
            return;
        // The field's label is the trimmed prompt; the transcript shows what
        // the program wrote, so the answer follows the prompt's own spacing.
        const QString written = QuelboEscapeStripper::stripped(self->runner().promptAsWritten());
        const QString label = QuelboEscapeStripper::stripped(prompt).trimmed();
        // A program may ask with an empty prompt; the input field then gets a general label while
        // the transcript shows no made-up text.
        self->parts_.runModel.askForInput(label.isEmpty() ? QStringLiteral("Program input") : label);
        self->appendRunOutput(written.isEmpty() ? label : written);
    };
    const QString root = model_.projectURL().toLocalFile();
    // A lesson gets an empty project context, which keeps the settings of the project it was
    // opened beside out of its run.
    const auto context = isLessonOutsideProject(fileURL, model_.projectURL())
        ? QuelboRunProjectContext{}
        : QuelboRunRouting::projectContext(parts_.project.projectStore().project, root, std::nullopt);
    QuelboFuture::then(
        runner().runUserCode(source, fileURL.fileName(), configuration, true, context, onOutput, onPrompt),
        this, [self, current, token, startedAt](const QuelboEmbeddedPython::ScriptResult &result) {
            if (!self)
                return;
            // Tested before current() because failRun does that check itself and still passes the
            // token on to finishRun.
            if (!result) {
                self->failRun(token, startedAt, result.error().message);
                return;
            }
            // The result of a run that has been replaced or stopped must not overwrite the
            // transcript now on show.
            if (!current())
                return;
            const QString standardOutput = QuelboEscapeStripper::stripped(result->first);
            const QString standardError = QuelboEscapeStripper::stripped(result->second);
            // An answered run keeps its streamed transcript, because the returned output is not
            // what the user saw: the echoed answers were added here. An unanswered run is rebuilt
            // from the two streams below.
            if (self->runAnswered_) {
                // Keep the transcript as it was shown, answers included.
                // Standard error is not streamed, so it follows at the end,
                // as it does in the transcript of a run nobody answered,
                // and the model records where it begins for its colour.
                if (!standardError.isEmpty()) {
                    // A run through the Helper streams standard error with
                    // the rest: it is shown already and only takes its colour.
                    // Its lines may come between the program's other output.
                    const QString &shown = self->model_.run().output;
                    // Splitting gives at least one element even for empty text, so first() and
                    // last() are valid.
                    const QStringList lines = standardError.trimmed().split(u'\n');
                    // The last line serves as the sign that the error was already streamed. For
                    // "Traceback ...\nValueError: x", finding "ValueError: x" places the mark at
                    // "Traceback", or at the last line if the first is not found.
                    if (shown.contains(lines.last())) {
                        const qsizetype first = shown.indexOf(lines.first());
                        self->parts_.runModel.markStandardErrorFrom(first >= 0 ? first : shown.lastIndexOf(lines.last()));
                    } else {
                        // onNewLine reads the transcript before the append changes it, so the
                        // newline depends on the text shown so far.
                        self->appendRunOutput(onNewLine(shown, standardError));
                        const qsizetype size = self->model_.run().output.size();
                        // The start is counted back from the end: 120 characters with 30 of error
                        // text start at 90. The check keeps the position from going below zero if
                        // the model holds less than was appended.
                        if (size >= standardError.size())
                            self->parts_.runModel.markStandardErrorFrom(size - standardError.size());
                    }
                }
                self->refreshHelperAfterRun();
                self->finishRun(token, startedAt, result->exitStatus);
                return;
            }
            // The finished run's transcript is what the program printed.
            QString text = standardOutput;
            if (!standardError.isEmpty())
                text += onNewLine(text, standardError);
            // Only a run that printed nothing on either stream gets this line; it is passed as
            // text and is not part of the two streams.
            if (text.isEmpty())
                text = QStringLiteral("Process finished without output.\n");
            self->parts_.runModel.showFinishedTranscript(QuelboRunSegmentList(standardOutput, standardError), text);
            self->refreshHelperAfterRun();
            self->finishRun(token, startedAt, result->exitStatus);
        });
}

void QuelboRunController::appendRunOutput(const QString &text) { parts_.runModel.appendOutput(text); }

void QuelboRunController::replaceRunOutput(const QString &text) { parts_.runModel.replaceOutput(text); }

// Adds the message only if the run is still current, so a late failure does not write into a newer
// transcript. The run is finished without an exit status.
void QuelboRunController::failRun(const QUuid &token, qint64 startedAt, const QString &message)
{
    if (parts_.runModel.isCurrent(token)) {
        appendRunOutput(u'\n' + message + u'\n');
        refreshHelperAfterRun();
    }
    finishRun(token, startedAt);
}

void QuelboRunController::refreshHelperAfterRun()
{
    // A run may have changed the project environment.
    parts_.helperStatus.invalidateStatus();
    // Deferred until control returns to the event loop, so finishRun is called first. With
    // helperStatus as the context object, the call is dropped if that object has been destroyed by
    // then.
    QTimer::singleShot(0, &parts_.helperStatus, [helper = &parts_.helperStatus] { helper->refreshDependentState(); });
}

// The common end for successful and failed runs; the duration is worked out here from the start
// time that was passed along.
void QuelboRunController::finishRun(const QUuid &token, qint64 startedAt, const std::optional<QuelboExitStatus> &status)
{
    parts_.runModel.finishRun(token, QuelboRunTiming::secondsSince(startedAt), status);
}

void QuelboRunController::setRunInput(const QString &text)
{
    parts_.runModel.setInput(text);
}

void QuelboRunController::submitRunInput()
{
    // Without an answer to take, nothing is echoed or sent.
    const auto answer = parts_.runModel.takeInput();
    if (!answer)
        return;
    const QString text = *answer;
    // Echoing first places the answer right after the prompt, ahead of whatever the program prints
    // next.
    appendRunOutput(text + u'\n');
    // Tells the result handler in executeRun to keep the transcript. It is set before the answer
    // is sent, since the program may end soon after receiving it.
    runAnswered_ = true;
    runner().submitInput(text);
}

void QuelboRunController::markStopped()
{
    parts_.runModel.markStopped();
}

// Stops only the program run and leaves a debug session alone; stopExecution covers both.
void QuelboRunController::stopRun()
{
    if (!model_.run().isRunning)
        return;
    parts_.runModel.abandonRun();
    runner().forceStop();
    markStopped();
    appendStopped();
}

void QuelboRunController::appendStopped()
{
    // The program may have stopped in the middle of a line, so the note is moved to a line of its
    // own.
    appendRunOutput(onNewLine(model_.run().output, QStringLiteral("Process stopped.\n")));
}

void QuelboRunController::stopExecution()
{
    // Read before the calls below change the run's state; it decides afterwards whether the
    // transcript gets the stop note.
    const bool wasRunning = model_.run().isRunning;
    if (wasRunning)
        parts_.runModel.abandonRun();
    // Unlike stopRun, this stops the runner even when the model shows no run in progress.
    runner().forceStop();
    markStopped();
    if (wasRunning)
        appendStopped();
    // A debug session and its terminal are checked separately, and either one is enough to stop
    // the terminal session.
    if (parts_.debugger.isSessionActive() || parts_.terminalsModel.isRunning(QuelboResultsSurface::debug))
        terminalSessions_->stopTerminalSession(QuelboResultsSurface::debug);
}

void QuelboRunController::clearOutput()
{
    parts_.runModel.showMessage(QString());
}

// Counts the same three things that stopExecution ends: the run, the debug session and the debug
// terminal. An open terminal or console does not count.
bool QuelboRunController::hasActiveExecution() const
{
    if (model_.run().isRunning)
        return true;
    if (parts_.debugger.isSessionActive())
        return true;
    return parts_.terminalsModel.isRunning(QuelboResultsSurface::debug);
}

// ---- Package environment ---------------------------------------------------------

void QuelboRunController::refreshPackages()
{
    (void)refreshPackageEnvironment(true);
}

// Refreshes in steps: Helper status, environment, snapshot, package list, then newest versions.
// The returned future finishes after the package list, or earlier if a step ends the refresh, and
// each step first checks that no newer refresh has begun.
QFuture<void> QuelboRunController::refreshPackageEnvironment(bool forgetsInterpreters)
{
    // Shared because a QPromise cannot be copied while several callbacks need it. Each path must
    // finish it once, or those waiting on the future would never continue.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QFuture<void> done = promise->future();
    const QPointer<QuelboRunController> self(this);
    QuelboHelperClient *helper = &client();
    const QUrl project = model_.projectURL();
    const auto custom = customInterpreterPath();
    // Each refresh takes the next number: when 5 starts, the callbacks of 4 see a different value
    // and stop.
    const qint64 generation = ++packageRefreshGeneration_;
    // Stored so that an overtaken refresh can tie its own end to this one.
    latestPackageRefresh_ = done;
    // False once the window is gone or a newer refresh has started; the
    // refresh then publishes nothing and ends with the newer one, so whoever
    // waits on it finds the environment read when it ends.
    const auto current = [self, generation, promise] {
        if (self && self->packageRefreshGeneration_ == generation)
            return true;
        // Refresh 4, overtaken by 5, finishes its promise when 5 does. Should 6 follow, 5 waits
        // for 6 in turn, and the chain ends with the newest.
        if (self)
            self->latestPackageRefresh_.then(self.get(), [promise] { promise->finish(); });
        else
            promise->finish();
        return false;
    };

    // Publishes the snapshot built for this answer, then `then` runs (or the
    // refresh is over).
    const auto publishSnapshot = [self, promise, current](const std::optional<QuelboHelperClient::HelperStatus> &status,
                                                          const std::optional<QuelboHelperEnvironmentClient::ProjectEnvironment> &environment,
                                                          std::function<void()> then = {}) {
        // Uses self without a check, so callers must have passed current() just before.
        auto &store = self->parts_.project.projectStore();
        // Held through a shared pointer because the handler needs the connection in order to end
        // it, and the connection exists only once connect has returned.
        const auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(&store, &QuelboProjectStore::snapshotReady, self.get(),
                              [self, promise, connection, current, then](const QuelboProjectSnapshot &snapshot) {
                                  // Disconnected before anything else, so that this handler serves
                                  // one snapshot only, even when the refresh has been overtaken.
                                  QObject::disconnect(*connection);
                                  if (!current())
                                      return;
                                  self->parts_.helperStatus.publishSnapshot(
                                      snapshot, self->parts_.projectSettingsModel.state().projectSettingsPresented);
                                  // With a follow-up step, the duty to finish the promise passes
                                  // to it; without one, the refresh ends here.
                                  if (then)
                                      then();
                                  else
                                      promise->finish();
                              });
        // Requested only after the handler is connected, so the signal cannot be missed.
        store.refreshSnapshot(status, environment, QuelboEmbeddedPython::projectStoreRuntime());
    };

    QuelboFuture::then(
        helper->async([helper] { return helper->status(); }),
        this, [self, helper, project, custom, publishSnapshot, current, generation, promise, forgetsInterpreters](
                        const std::optional<QuelboHelperClient::HelperStatus> &status) {
            if (!current())
                return;
            auto &helperStatus = self->parts_.helperStatus;
            // A missing status counts as not connected. The state read on the next line is the one
            // this call has just updated.
            helperStatus.reportStatus(status && status->isConnected());
            if (!helperStatus.state().helperAvailable) {
                helperStatus.clearEnvironment(QStringLiteral("Quelbo Helper is not running"));
                // A snapshot is published even without the Helper, so the project's needs are
                // still known; with no follow-up given, this also ends the refresh.
                publishSnapshot(status, std::nullopt);
                return;
            }
            QuelboFuture::then(
                helper->async([helper, project, custom, forgetsInterpreters] {
                    return helper->environment().projectEnvironment(project, false, custom, forgetsInterpreters);
                }),
                self.get(), [self, helper, project, custom, status, publishSnapshot, current, generation, promise](
                                      const QuelboHelperClient::Result<QuelboHelperEnvironmentClient::ProjectEnvironment> &environment) {
                    if (!current())
                        return;
                    auto &helperStatus = self->parts_.helperStatus;
                    // A failed query clears the environment and shows the reason, but the status
                    // already received still goes into the snapshot.
                    if (!environment) {
                        helperStatus.clearEnvironment(quelboExternalHelperErrorMessage(environment.error()));
                        publishSnapshot(status, std::nullopt);
                        return;
                    }
                    const auto reply = *environment;
                    // An untrusted folder's .venv is not asked for its packages:
                    // that would run its interpreter. The bundled runtime is
                    // listed whether or not a .venv is there.
                    if (!environment->bundledRuntime.value_or(false)
                        && (!environment->venvExists || environment->venvTrusted == false)) {
                        // The list is emptied so that packages from an earlier environment do not
                        // stay on show.
                        helperStatus.setPackages({});
                        helperStatus.setEnvironment(reply);
                        publishSnapshot(status, reply);
                        return;
                    }
                    helperStatus.setEnvironment(reply);
                    // What the project needs is known from the environment's
                    // own answer, so the snapshot is published at once; pip's
                    // list with the versions follows and ends the refresh, and
                    // the newest versions, which ask the indexes, fill in after
                    // it: nothing waits on the network. Both wait, while a
                    // window opens, for the user's first act: pip takes a
                    // processor for a second or two, for a list no one has
                    // looked at yet.
                    publishSnapshot(status, reply, [self, helper, project, custom, current, generation, promise] {
                        QuelboAfterStart::runOnFirstUse([self, helper, project, custom, current, generation, promise] {
                            // The user's first act may come long after the snapshot, so the
                            // refresh may have been overtaken by then.
                            if (!current())
                                return;
                            QuelboFuture::then(
                                helper->async([helper, project, custom] { return helper->packages().listInstalledPackages(project, false, custom); }),
                                self.get(), [self, current, generation, promise](
                                                const QuelboHelperClient::Result<QList<QuelboHelperPackageClient::PythonPackage>> &packages) {
                                    if (!current())
                                        return;
                                    auto &helperStatus = self->parts_.helperStatus;
                                    if (packages)
                                        helperStatus.setPackages(*packages);
                                    else
                                        helperStatus.failPackages(quelboExternalHelperErrorMessage(packages.error()));
                                    // Finished whether or not the list could be read: a failure is
                                    // shown in the status, and those waiting still go on.
                                    promise->finish();
                                    // Started only with a package list, and after the promise is
                                    // finished, so nobody waiting on the refresh waits for the
                                    // versions. The generation lets the answer be dropped if it
                                    // comes too late.
                                    if (packages)
                                        self->refreshLatestVersions(generation);
                                });
                        });
                    });
                });
        });
    return done;
}

void QuelboRunController::refreshLatestVersions(qint64 generation)
{
    const QPointer<QuelboRunController> self(this);
    QuelboHelperClient *helper = &client();
    const QUrl project = model_.projectURL();
    const auto custom = customInterpreterPath();
    // Copied here together with the project and interpreter, so the request uses the settings as
    // they were when it began.
    const QStringList indexes = parts_.project.projectStore().project.packageManagerState.additionalIndexURLs;
    // Marks the versions as being fetched before the request goes out; the callback ends that
    // state with a result or an error unless a newer refresh has begun.
    parts_.helperStatus.beginLatestVersions();
    QuelboFuture::then(
        helper->async([helper, project, custom, indexes] { return helper->packages().latestVersions(project, custom, indexes); }),
        this, [self, generation](const QuelboHelperClient::Result<QHash<QString, QString>> &latest) {
            // A newer refresh asks again; its answer is the one shown.
            if (!self || self->packageRefreshGeneration_ != generation)
                return;
            auto &helperStatus = self->parts_.helperStatus;
            if (latest)
                helperStatus.setLatestVersions(*latest);
            else
                helperStatus.failLatestVersions(quelboExternalHelperErrorMessage(latest.error()));
        });
}
