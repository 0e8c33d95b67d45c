// The project settings sheet's side of the model: opening it on a section,
// reading the Helper and the project environment for it, preparing the
// environment for the editor tools, and applying what the user saved.
#include "QuelboWorkspaceModel.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"

#include <QTimer>

namespace {

using Client = QuelboHelperClient;

// Gives the text without surrounding whitespace, or nothing when only whitespace is left: "
// /opt/py/bin/python " yields "/opt/py/bin/python", while "   " yields nullopt, so a blank field
// means no custom interpreter rather than an empty path.
std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

} // namespace

// Section, cleared snapshot and flag are all set before the one changed() signal, so a listener
// that reacts to it finds them consistent. Clearing the settings snapshot keeps the sheet from
// opening on values read for an earlier showing.
void QuelboWorkspaceModel::presentProjectSettings(QuelboProjectSettingsSection section)
{
    project_.projectSettingsInitialSection = section;
    helperStatus_.setSettingsSnapshot(std::nullopt);
    project_.projectSettingsPresented = true;
    Q_EMIT changed();
}

void QuelboWorkspaceModel::editRunConfigurations() { presentProjectSettings(QuelboProjectSettingsSection::run); }

void QuelboWorkspaceModel::dismissProjectSettings()
{
    // A second dismissal returns here and sends no signal, so a listener that dismisses in answer
    // to changed() cannot loop.
    if (!project_.projectSettingsPresented)
        return;
    project_.projectSettingsPresented = false;
    Q_EMIT changed();
}

void QuelboWorkspaceModel::presentCloneRepository()
{
    // Cloning is offered only while the Helper is available. Otherwise the setup is presented in
    // its place and the clone flag stays untouched.
    if (!helper().helperAvailable) {
        helperStatus_.presentSetup();
        return;
    }
    project_.cloneRepositoryPresented = true;
    Q_EMIT changed();
}

void QuelboWorkspaceModel::dismissCloneRepository()
{
    if (!project_.cloneRepositoryPresented)
        return;
    project_.cloneRepositoryPresented = false;
    Q_EMIT changed();
}

// A plain copy that reads no model state, so both callers can pass the snapshot they have just
// published and return exactly what the rest of the window was told.
QuelboProjectSettingsHelperStatus QuelboWorkspaceModel::settingsStatus(const QuelboProjectSnapshot &snapshot) const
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

// Works in two steps: the job asks the Helper, then the continuation updates the model. The job
// captures copies of the project URL and interpreter path and not the model, so model state is
// touched only in the continuation. The interpreter path comes from the saved project here, unlike
// in loadProjectEnvironment().
QFuture<QuelboProjectSettingsHelperStatus> QuelboWorkspaceModel::refreshHelperStatus()
{
    using Answer = std::pair<std::optional<Client::HelperStatus>, std::optional<QuelboHelperEnvironmentClient::ProjectEnvironment>>;
    Client *client = helperClient_;
    const QUrl project = projectURL_;
    const auto customPath = projectStore_->validatedCustomInterpreterPath();
    const auto answer = client->async([client, project, customPath]() -> Answer {
        auto status = client->status();
        if (!status || !status->isConnected())
            return {status, std::nullopt};
        // Without the environment the sheet still shows what the status says.
        auto environment = client->environment().projectEnvironment(project, false, customPath);
        return {status, environment ? std::optional(*environment) : std::nullopt};
    });
    // This path has no error result. A missing status counts as not connected, and a snapshot is
    // still built and published from whatever parts of the answer arrived.
    return QuelboFuture::then(answer, this, [this](const Answer &answer) {
        helperStatus_.reportStatus(answer.first && answer.first->isConnected());
        const QuelboProjectSnapshot snapshot = projectStore_->snapshot(answer.first, answer.second, QuelboEmbeddedPython::projectStoreRuntime());
        helperStatus_.publishSnapshot(snapshot, true);
        return settingsStatus(snapshot);
    });
}

// Prepares the environment, where refreshHelperStatus() only asks for it. A failure goes back to
// the caller as an error, and nothing is reported or published in that case, so the window keeps
// the state it had.
QFuture<QuelboWorkspaceModel::ProjectSettingsOutcome>
QuelboWorkspaceModel::loadProjectEnvironment(QuelboInterpreterMode mode, const QString &customInterpreterPath)
{
    using Prepared = std::expected<std::pair<Client::HelperStatus, QuelboHelperEnvironmentClient::ProjectEnvironment>, QuelboProjectSettingsError>;
    Client *client = helperClient_;
    const QUrl project = projectURL_;
    // The sheet's current choice, which need not be saved yet.
    const auto customPath = mode == QuelboInterpreterMode::custom ? trimmedOrNone(customInterpreterPath) : std::nullopt;
    const auto prepared = client->async([client, project, customPath]() -> Prepared {
        const auto status = client->status();
        // A status that came back without a connection is treated like no status at all; preparing
        // needs a running Helper.
        if (!status || !status->isConnected())
            return std::unexpected(QuelboProjectSettingsError::helperNotRunning());
        auto environment = client->environment().prepareProjectEnvironment(project, customPath);
        if (!environment)
            return std::unexpected(QuelboProjectSettingsError::helper(environment.error()));
        return std::pair(*status, *environment);
    });
    return QuelboFuture::then(prepared, this, [this](const Prepared &prepared) -> ProjectSettingsOutcome {
        if (!prepared)
            return std::unexpected(prepared.error());
        const auto &[status, environment] = *prepared;
        helperStatus_.reportStatus(true);
        const QuelboProjectSnapshot snapshot = projectStore_->snapshot(status, environment, QuelboEmbeddedPython::projectStoreRuntime());
        helperStatus_.publishSnapshot(snapshot, true);
        // The prepared environment is handed over as well as the snapshot made from it, a step
        // refreshHelperStatus() does not take.
        helperStatus_.setEnvironment(environment);
        return settingsStatus(snapshot);
    });
}

// Writes the whole result into the project store first and only then closes the sheet and
// announces the change, so listeners of changed() read the new settings.
void QuelboWorkspaceModel::applyProjectSettings(const QuelboProjectSettingsResult &result)
{
    // Each change is saved at once, as the store does for its own setters.
    projectStore_->project.interpreterMode = result.interpreterMode;
    // Set on every apply, even when the mode is the one already in force: saving the sheet counts
    // as an explicit choice.
    defaults_->setValue(QuelboProjectStore::interpreterModeExplicitDefaultsKey, true);
    projectStore_->save();
    projectStore_->project.customInterpreterPath = trimmedOrNone(result.customInterpreterPath);
    projectStore_->save();
    projectStore_->setTerminalWorkingDirectory(result.terminalWorkingDirectoryPath);
    projectStore_->project.languageServerEnabled = result.languageServerEnabled;
    projectStore_->save();
    projectStore_->setRunConfigurations(result.runConfigurations, result.activeRunConfigurationID);
    projectStore_->setProjectTaskArguments(result.projectTaskArguments);
    // Has to follow setRunConfigurations(), or the toolbar would be filled from the previous list.
    refreshToolbarRunConfigurations();

    project_.projectSettingsPresented = false;
    helperStatus_.setSettingsSnapshot(std::nullopt);
    helperStatus_.invalidateStatus();
    Q_EMIT changed();
    // The zero timer puts the refresh off until control is back in the event loop, after directly
    // connected listeners of changed() have run with the sheet marked closed.
    QTimer::singleShot(0, this, [this] { refreshHelperDependentState(); });
}
