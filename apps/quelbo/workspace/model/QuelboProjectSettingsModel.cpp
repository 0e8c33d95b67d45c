/*
 * Backs a project window's settings dialog, clone dialog and toolbar run choice. Helper work is
 * handed to the client's async, and its answer comes back through a continuation on this model,
 * which turns it into a snapshot, publishes that to the Helper status model and returns a
 * condensed status to the dialog. Saving goes through the project store first; the run model, the
 * dialog state and the window's hook follow only once the store has accepted the record. The
 * toolbar choice is split in two: a flag in the run model for the currently selected file, and the
 * store's selected configuration otherwise.
 */
#include "QuelboProjectSettingsModel.h"

#include "apps/quelbo/project/QuelboProjectSettingsRecord.h"

#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "QuelboRunModel.h"
#include "QuelboWorkspaceRuntime.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "libs/platform/QuelboProjectTrust.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <algorithm>

namespace {

using Client = QuelboHelperClient;

// Blank input counts as no choice: "  /usr/bin/python3 " gives "/usr/bin/python3", while three
// spaces give nullopt.
std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// The script a stored configuration runs, when it names one.
std::optional<QString> scriptOf(const std::optional<QuelboRunConfiguration> &configuration)
{
    if (!configuration)
        return std::nullopt;
    // The full path wins over the relative one, and an empty string counts as absent, so an empty
    // scriptPath with "src/run.py" as scriptRelativePath yields "src/run.py".
    if (configuration->scriptPath && !configuration->scriptPath->isEmpty())
        return configuration->scriptPath;
    if (configuration->scriptRelativePath && !configuration->scriptRelativePath->isEmpty())
        return configuration->scriptRelativePath;
    return std::nullopt;
}

} // namespace

QuelboProjectSettingsModel::QuelboProjectSettingsModel(const QUrl &projectURL, Parts parts, Hooks hooks, QObject *parent)
    : QObject(parent)
    , projectURL_(projectURL)
    , parts_(parts)
    , hooks_(std::move(hooks))
{
    // The toolbar starts on the selected file both when no last run is recorded and when the
    // recorded one is the store's current-editor entry.
    const auto lastRun = parts_.projectStore.project.lastRunConfigurationID;
    parts_.runModel.setUsesCurrentSelectedFile(!lastRun || *lastRun == QuelboProjectStore::currentEditorID);
}

// ---- The dialogs ------------------------------------------------------------------

void QuelboProjectSettingsModel::presentProjectSettings(QuelboProjectSettingsSection section)
{
    state_.projectSettingsInitialSection = section;
    // Cleared before changed() is emitted, so listeners that open the dialog do not find the
    // snapshot of an earlier opening.
    parts_.helperStatus.setSettingsSnapshot(std::nullopt);
    state_.projectSettingsPresented = true;
    Q_EMIT changed();
}

void QuelboProjectSettingsModel::editRunConfigurations() { presentProjectSettings(QuelboProjectSettingsSection::run); }

void QuelboProjectSettingsModel::dismissProjectSettings()
{
    // Dismissing a closed dialog emits nothing, so a dialog that reports its own closing does not
    // set off another round of updates.
    if (!state_.projectSettingsPresented)
        return;
    state_.projectSettingsPresented = false;
    Q_EMIT changed();
}

void QuelboProjectSettingsModel::presentCloneRepository()
{
    // Without a Helper the set-up is presented instead, and the clone flag stays as it was, so
    // changed() is not emitted.
    if (!parts_.helperStatus.state().helperAvailable) {
        parts_.helperStatus.presentSetup();
        return;
    }
    state_.cloneRepositoryPresented = true;
    Q_EMIT changed();
}

void QuelboProjectSettingsModel::dismissCloneRepository()
{
    if (!state_.cloneRepositoryPresented)
        return;
    state_.cloneRepositoryPresented = false;
    Q_EMIT changed();
}

// ---- What the settings dialog reads and saves --------------------------------------

QuelboProjectSettingsHelperStatus QuelboProjectSettingsModel::settingsStatus(const QuelboProjectSnapshot &snapshot) const
{
    QuelboProjectSettingsHelperStatus status;
    status.available = snapshot.helperAvailable;
    status.version = snapshot.helperVersion;
    status.virtualEnvironmentPath = snapshot.virtualEnvironmentPath;
    status.virtualEnvironmentExists = snapshot.virtualEnvironmentExists;
    status.projectToolStatus = snapshot.projectToolStatus;
    status.activePythonVersion = snapshot.pythonVersion;
    status.activeInterpreterPath = snapshot.interpreterPath;
    status.pythonRequirementStatus = snapshot.pythonRequirementStatus;
    return status;
}

QFuture<QuelboProjectSettingsHelperStatus> QuelboProjectSettingsModel::refreshHelperStatus()
{
    using Answer = std::pair<std::optional<Client::HelperStatus>, std::optional<QuelboHelperEnvironmentClient::ProjectEnvironment>>;
    // The client pointer, project URL and custom path are read here, so the job passed to async
    // does not touch the model.
    Client *client = &parts_.helperClient;
    const QUrl project = projectURL_;
    const auto customPath = parts_.projectStore.validatedCustomInterpreterPath();
    const auto answer = client->async([client, project, customPath]() -> Answer {
        auto status = client->status();
        // A status that was obtained but is not connected is still passed on, so that the snapshot
        // can be built from it.
        if (!status || !status->isConnected())
            return {status, std::nullopt};
        // Without the environment the sheet still shows what the status says.
        auto environment = client->environment().projectEnvironment(project, false, customPath);
        // A failed environment read is reduced to nullopt here; its error does not reach the
        // caller.
        return {status, environment ? std::optional(*environment) : std::nullopt};
    });
    return QuelboFuture::then(answer, this, [this](const Answer &answer) {
        // No status at all is reported the same way as a disconnected one.
        parts_.helperStatus.reportStatus(answer.first && answer.first->isConnected());
        const QuelboProjectSnapshot snapshot = parts_.projectStore.snapshot(answer.first, answer.second, parts_.runtime.projectStoreRuntime());
        parts_.helperStatus.publishSnapshot(snapshot, true);
        return settingsStatus(snapshot);
    });
}

QFuture<QuelboProjectSettingsModel::Outcome>
QuelboProjectSettingsModel::loadProjectEnvironment(QuelboInterpreterMode mode, const QString &customInterpreterPath)
{
    // The sheet's current choice, which need not be saved yet.
    const auto customPath = mode == QuelboInterpreterMode::custom ? trimmedOrNone(customInterpreterPath) : std::nullopt;
    // An explicit interpreter path skips the trust question. Custom mode with a blank path does
    // not: the path becomes nullopt, and the folder has to be trusted as in the other modes.
    if (customPath || QuelboProjectTrust::isTrusted(projectURL_.toLocalFile()))
        return prepareEnvironment(customPath);
    // With no way to ask, an untrusted folder is refused at once through a future that is already
    // finished.
    if (!askToTrust_)
        return QtFuture::makeReadyFuture<Outcome>(std::unexpected(QuelboProjectSettingsError::folderNotTrusted()));
    // Nothing is asked of the Helper before the answer.
    auto promise = std::make_shared<QPromise<Outcome>>();
    // The promise is held by a shared pointer because QPromise can only be moved, while the
    // std::function that takes the answer needs a copyable callable. Starting it now gives the
    // caller a running future while the question is open.
    promise->start();
    const QPointer<QuelboProjectSettingsModel> self(this);
    askToTrust_([self, promise, customPath](bool trusted) {
        // The answer may come after the model is gone, so the guarded pointer is tested first.
        // That case ends like a refusal, which still finishes the future.
        if (!self || !trusted) {
            promise->addResult(std::unexpected(QuelboProjectSettingsError::folderNotTrusted()));
            promise->finish();
            return;
        }
        QuelboFuture::whenFinished(self->prepareEnvironment(customPath), self.data(), [promise](const QFuture<Outcome> &done) {
            // A future can finish without a result, for example when cancelled, and result() must
            // not be called then; that case is reported as helperNotRunning.
            promise->addResult(done.resultCount() ? done.result() : Outcome(std::unexpected(QuelboProjectSettingsError::helperNotRunning())));
            promise->finish();
        });
    });
    return promise->future();
}

QFuture<QuelboProjectSettingsModel::Outcome> QuelboProjectSettingsModel::prepareEnvironment(const std::optional<QString> &customPath)
{
    using Prepared = std::expected<std::pair<Client::HelperStatus, QuelboHelperEnvironmentClient::ProjectEnvironment>, QuelboProjectSettingsError>;
    Client *client = &parts_.helperClient;
    const QUrl project = projectURL_;
    const auto prepared = client->async([client, project, customPath]() -> Prepared {
        const auto status = client->status();
        // Checked before the environment is prepared, so a missing connection gives the sheet's
        // own refusal rather than an error from the Helper client.
        if (!status || !status->isConnected())
            return std::unexpected(QuelboProjectSettingsError::helperNotRunning());
        auto environment = client->environment().prepareProjectEnvironment(project, customPath);
        if (!environment)
            return std::unexpected(QuelboProjectSettingsError::helper(environment.error()));
        return std::pair(*status, *environment);
    });
    return QuelboFuture::then(prepared, this, [this](const Prepared &prepared) -> Outcome {
        if (!prepared)
            return std::unexpected(prepared.error());
        const auto &[status, environment] = *prepared;
        // Reported as connected without another test, since a prepared value exists only when the
        // job found a connected status.
        parts_.helperStatus.reportStatus(true);
        const QuelboProjectSnapshot snapshot = parts_.projectStore.snapshot(status, environment, parts_.runtime.projectStoreRuntime());
        parts_.helperStatus.publishSnapshot(snapshot, true);
        // Unlike refreshHelperStatus, this also hands the prepared environment itself to the
        // status model.
        parts_.helperStatus.setEnvironment(environment);
        return settingsStatus(snapshot);
    });
}

std::expected<void, QString> QuelboProjectSettingsModel::applyProjectSettings(const QuelboProjectSettingsResult &result)
{
    // The whole result in one write: a refused write leaves the project as it
    // was and the sheet open with what was typed.
    QuelboProjectStore &store = parts_.projectStore;
    const auto saved = store.saveRecord(QuelboProjectSettingsRecord::applied(store.project, result, store.projectRootURL()));
    if (!saved)
        return saved;
    // Runs after the save has succeeded, so a refused write does not mark the interpreter mode as
    // explicitly chosen.
    if (result.interpreterChanged)
        parts_.defaults.setValue(QuelboProjectStore::interpreterModeExplicitDefaultsKey, true);
    // A run target the user chose is what the toolbar runs from now on; one
    // left as it was leaves the toolbar's choice alone.
    if (result.runConfigurationsChanged) {
        // Read after the save, so that it reflects the run target just stored rather than the
        // previous one.
        const auto active = parts_.projectStore.project.lastRunConfigurationID;
        parts_.runModel.setUsesCurrentSelectedFile(!active || *active == QuelboProjectStore::currentEditorID);
    }
    // Done even when the run configurations are reported as unchanged, since the toolbar's list is
    // built from the store that was just written.
    refreshToolbarRunConfigurations();

    state_.projectSettingsPresented = false;
    parts_.helperStatus.setSettingsSnapshot(std::nullopt);
    parts_.helperStatus.invalidateStatus();
    Q_EMIT changed();
    // The zero timer runs the hook from the event loop, after this call has returned its result
    // and the changed() handlers connected directly have run. With the model as context, the call
    // is dropped if the model is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (hooks_.settingsApplied)
            hooks_.settingsApplied();
    });
    return {};
}

// ---- The toolbar's run configuration ----------------------------------------------

bool QuelboProjectSettingsModel::usesCurrentSelectedFile() const
{
    return parts_.runModel.state().usesCurrentSelectedFileRunConfiguration;
}

QString QuelboProjectSettingsModel::activeRunConfigurationName() const
{
    if (usesCurrentSelectedFile())
        return QStringLiteral("Current Selected File");
    if (auto selected = parts_.projectStore.selectedRunConfiguration())
        return selected->name;
    return QStringLiteral("Current File");
}

QString QuelboProjectSettingsModel::runTargetName() const
{
    if (!usesCurrentSelectedFile()) {
        const auto selected = parts_.projectStore.selectedRunConfiguration();
        // A module takes precedence over a script: a module named "app.main" shows as "python -m
        // app.main", and a script at "/p/src/run.py" shows as "run.py". A configuration with
        // neither falls through to the selected Python file.
        if (selected && selected->runsModule())
            return QStringLiteral("python -m ") + selected->moduleName->trimmed();
        if (auto script = scriptOf(selected))
            return QFileInfo(*script).fileName();
    }
    // The hook is optional; an unset one counts as no Python file being selected.
    if (const auto file = hooks_.selectedPythonFile ? hooks_.selectedPythonFile() : std::nullopt)
        return QFileInfo(file->path()).fileName();
    return QStringLiteral("No Python target");
}

bool QuelboProjectSettingsModel::canRunActiveConfiguration() const
{
    if (!usesCurrentSelectedFile()) {
        // A module needs no script of its own.
        const auto selected = parts_.projectStore.selectedRunConfiguration();
        // Follows the same fallback as runTargetName: a stored configuration without script or
        // module can still run when a Python file is selected.
        if (scriptOf(selected) || (selected && selected->runsModule()))
            return true;
    }
    return hooks_.selectedPythonFile && hooks_.selectedPythonFile().has_value();
}

void QuelboProjectSettingsModel::selectRunConfiguration(const QString &id)
{
    // The store is tried first. Only an id it does not accept is looked up among the toolbar's
    // configurations, which may include detected ones.
    if (parts_.projectStore.selectRunConfiguration(id)) {
        parts_.runModel.setUsesCurrentSelectedFile(false);
        return;
    }
    const auto &configurations = parts_.runModel.state().toolbarRunConfigurations;
    const auto found = std::find_if(configurations.cbegin(), configurations.cend(),
                                    [&id](const QuelboRunConfiguration &c) { return c.id == id; });
    // An id found in neither place changes nothing, and the toolbar keeps its current choice.
    if (found == configurations.cend())
        return;
    // Copied because found points into the run model's list, which the refresh below replaces.
    const QuelboRunConfiguration configuration = *found;
    // The configuration joins the project with its own working directory, arguments and
    // environment variables, unaltered.
    parts_.projectStore.adoptRunConfiguration(configuration, configuration.workingDirectoryPath, configuration.arguments,
                                              configuration.environmentVariables);
    parts_.runModel.setUsesCurrentSelectedFile(false);
    // Needed on this path because the store has just gained a configuration; the early return
    // above merely selected one it already had.
    refreshToolbarRunConfigurations();
}

void QuelboProjectSettingsModel::setUsesCurrentSelectedFileRunConfiguration(bool uses)
{
    parts_.runModel.setUsesCurrentSelectedFile(uses);
}

void QuelboProjectSettingsModel::refreshToolbarRunConfigurations()
{
    QList<QuelboRunConfiguration> configurations = parts_.projectStore.availableRunConfigurations();
    // The current-editor entry is left out of the toolbar's list because that choice is kept as
    // the run model's separate flag.
    configurations.removeIf([](const QuelboRunConfiguration &c) { return c.id == QuelboProjectStore::currentEditorID; });
    parts_.runModel.setRunConfigurations(configurations);
}
