#include "QuelboHelperStatusModel.h"

#include "apps/quelbo/helper_client/QuelboHelperFeatureGate.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLog.h"
#include "QuelboFeatureHostLogging.h"

#include <QTimer>

#include <utility>

const QString QuelboHelperStatusModel::baseRequiredVersion = QStringLiteral("0.3.7");

QuelboHelperStatusModel::QuelboHelperStatusModel(QuelboHelperClient &client, Hooks hooks, QObject *parent)
    : QObject(parent), client_(client), hooks_(std::move(hooks))
{
    QuelboHelperFeatureGate &gate = QuelboHelperFeatureGate::shared();
    state_.helperHeldOffReason = gate.heldOffReason();
    connect(&gate, &QuelboHelperFeatureGate::changed, this, [this, &gate] {
        state_.helperHeldOffReason = gate.heldOffReason();
        Q_EMIT changed();
        // Held off: what runs on the Helper stops; released: it is found again.
        refreshDependentState();
    });
}

void QuelboHelperStatusModel::refreshDependentState()
{
    QuelboHelperClient *client = &client_;
    ++statusChecksUnderWay_;
    QuelboFuture::then(client_.async([client] { return client->status(); }),
        this, [this](const std::optional<QuelboHelperClient::HelperStatus> &status) {
            --statusChecksUnderWay_;
            followStatus(status);
        });
}

void QuelboHelperStatusModel::followStatus(const std::optional<QuelboHelperClient::HelperStatus> &status)
{
    const bool restarted = std::exchange(restartingAfterLoss_, false);
    const bool answered = status && status->isConnected();
    state_.helperInstalled = client_.transport().mayStartHelper();
    // An installed Helper that does not answer says why it could not be started.
    state_.helperStartFailure = answered || !state_.helperInstalled
        ? std::nullopt
        : std::optional(client_.transport().startFailure().value_or(
              restarted ? QStringLiteral("Quelbo Helper stopped and did not answer when Quelbo started it again.")
                        : QStringLiteral("Quelbo Helper is installed but did not answer.")));
    reportStatus(answered, status ? status->version : std::nullopt);
    if (restarted && answered) {
        ALog(quelboFeatureHostLog()).logInfo(QStringLiteral("[Helper] ") + restartedNotice() + u'.');
        Q_EMIT notice(restartedNotice());
    }
    if (!state_.helperAvailable) {
        // Nothing will read the project's environment without the
        // Helper: the status says so instead of "Checking…" for good.
        clearEnvironment(QStringLiteral("Quelbo Helper is not running"));
        if (hooks_.projectSnapshot)
            setProjectNeedSnapshot(hooks_.projectSnapshot(status));
        if (hooks_.helperUnavailable)
            hooks_.helperUnavailable();
        return;
    }
    if (hooks_.helperAvailable)
        hooks_.helperAvailable();
}

void QuelboHelperStatusModel::handleConnectionChange(bool connected)
{
    if (!connected) {
        if (!state_.helperAvailable)
            return;
        // Its terminal sessions end with it; their read loops say so.
        if (client_.transport().mayStartHelper()) {
            // An installed Helper that ended is started again by the next
            // request (the transport bounds how often): this check is that
            // request, after a moment in which a Helper that restarts itself
            // or is being removed gets its socket back or its folder gone.
            // Meanwhile the window says it is checking, not that the Helper
            // needs setting up.
            restartingAfterLoss_ = true;
            state_.helperStatusChecked = false;
            connectionLost();
            ++statusChecksUnderWay_;
            QTimer::singleShot(300, this, [this] {
                --statusChecksUnderWay_;
                refreshDependentState();
            });
            return;
        }
        connectionLost();
        // Nothing is asked of a Helper Quelbo cannot start: the window says it needs setting up.
        if (hooks_.projectSnapshot)
            setProjectNeedSnapshot(hooks_.projectSnapshot(std::nullopt));
        return;
    }
    // Reached again (started on demand or by hand): the full check, as at
    // opening, also when the status was only marked to be read again. Before
    // the window has heard of the Helper at all, its first check is on the way.
    const bool heardBefore = state_.helperStatusChecked || state_.projectNeedSnapshot.has_value();
    if (heardBefore && !state_.helperAvailable && statusChecksUnderWay_ == 0)
        refreshDependentState();
}

bool QuelboHelperStatusModel::supportsBranchOperations() const
{
    if (!state_.helperAvailable || !state_.helperVersion)
        return false;
    // Runs of digits compare as numbers: 0.10.0 is after 0.5.0.
    return quelboCompareNumericStrings(*state_.helperVersion, QStringLiteral("0.5.0")) >= 0;
}

void QuelboHelperStatusModel::reportStatus(bool available)
{
    // A required update set aside keeps the features off even though the Helper answers.
    state_.helperAvailable = available && !state_.helperHeldOffReason;
    state_.helperStatusChecked = true;
    Q_EMIT changed();
}

void QuelboHelperStatusModel::reportStatus(bool available, const std::optional<QString> &version)
{
    state_.helperVersion = version;
    reportStatus(available);
}

void QuelboHelperStatusModel::connectionLost()
{
    state_.helperAvailable = false;
    Q_EMIT changed();
}

void QuelboHelperStatusModel::startHelper()
{
    client_.transport().allowStartingAgain();
    state_.helperStatusChecked = false;
    Q_EMIT changed();
    refreshDependentState();
}

void QuelboHelperStatusModel::invalidateStatus()
{
    state_.helperStatusChecked = false;
    Q_EMIT changed();
}

void QuelboHelperStatusModel::presentSetup(const std::optional<QString> &requiredVersion)
{
    // An installed Helper that is not running needs starting, not setting up.
    const bool newerAsked = requiredVersion && !requiredVersion->isEmpty();
    if (!newerAsked && state_.helperInstalled && !state_.helperAvailable && !state_.helperHeldOffReason) {
        startHelper();
        return;
    }
    if (requiredVersion && !requiredVersion->isEmpty())
        state_.helperRequiredVersion = *requiredVersion;
    state_.helperSetupPresented = true;
    Q_EMIT changed();
}

void QuelboHelperStatusModel::dismissSetup()
{
    state_.helperSetupPresented = false;
    state_.helperRequiredVersion = baseRequiredVersion;
    state_.helperStatusChecked = false;
    Q_EMIT changed();
}

void QuelboHelperStatusModel::setEnvironmentStatus(const QString &status)
{
    state_.environmentStatus = status;
    Q_EMIT changed();
}

void QuelboHelperStatusModel::setEnvironment(const QuelboHelperWire::ProjectEnvironment &environment)
{
    state_.installedPackages = environment.installedPackages.value_or(QStringList());
    // What runs: beside a .venv, a project in embedded mode runs the bundled
    // runtime and one with a custom interpreter runs that (without a .venv,
    // the bar offers to make one).
    const QString version = environment.pythonVersion.value_or(QStringLiteral("Python")) + QStringLiteral(" \u00B7 ");
    state_.environmentStatus = environment.bundledRuntime.value_or(false) && environment.venvExists
        ? version + QStringLiteral("Embedded runtime")
        : environment.venvTrusted == false
        ? QStringLiteral("Project .venv not trusted")
        : environment.venvExists
        ? version + environment.virtualEnvironment.value_or(environment.pythonExecutable)
        : QStringLiteral("Project .venv not created");
    Q_EMIT changed();
}

void QuelboHelperStatusModel::clearEnvironment(const QString &status)
{
    state_.installedPackages.clear();
    state_.pythonPackages.clear();
    state_.latestVersionsPending = false;
    state_.latestVersionsFailure.reset();
    state_.environmentStatus = status;
    Q_EMIT changed();
}

void QuelboHelperStatusModel::setPackages(const QList<QuelboHelperWire::PythonPackage> &packages)
{
    QHash<QString, QuelboHelperWire::PythonPackage> known;
    for (const auto &package : std::as_const(state_.pythonPackages))
        known.insert(package.name.toLower(), package);
    state_.pythonPackages = packages;
    for (auto &package : state_.pythonPackages) {
        if (package.latestVersion)
            continue;
        const auto before = known.constFind(package.name.toLower());
        if (before != known.constEnd() && before->version == package.version)
            package.latestVersion = before->latestVersion;
    }
    state_.installedPackages.clear();
    for (const auto &package : packages)
        state_.installedPackages << package.name + u' ' + package.version;
    Q_EMIT changed();
}

void QuelboHelperStatusModel::beginLatestVersions()
{
    state_.latestVersionsPending = true;
    state_.latestVersionsFailure.reset();
    Q_EMIT changed();
}

void QuelboHelperStatusModel::setLatestVersions(const QHash<QString, QString> &latest)
{
    for (auto &package : state_.pythonPackages) {
        const auto found = latest.constFind(package.name.toLower());
        package.latestVersion = found == latest.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    state_.latestVersionsPending = false;
    state_.latestVersionsFailure.reset();
    Q_EMIT changed();
}

void QuelboHelperStatusModel::failLatestVersions(const QString &reason)
{
    state_.latestVersionsPending = false;
    state_.latestVersionsFailure = reason;
    Q_EMIT changed();
}

void QuelboHelperStatusModel::failPackages(const QString &reason)
{
    state_.pythonPackages.clear();
    state_.environmentStatus += QStringLiteral(" \u00B7 Package versions unavailable: ") + reason;
    Q_EMIT changed();
}

void QuelboHelperStatusModel::setProjectNeedSnapshot(const QuelboProjectSnapshot &snapshot)
{
    state_.projectNeedSnapshot = snapshot;
    Q_EMIT changed();
}

void QuelboHelperStatusModel::publishSnapshot(const QuelboProjectSnapshot &snapshot, bool settingsShown)
{
    state_.projectNeedSnapshot = snapshot;
    if (settingsShown)
        state_.projectSettingsSnapshot = snapshot;
    Q_EMIT changed();
}

void QuelboHelperStatusModel::setSettingsSnapshot(const std::optional<QuelboProjectSnapshot> &snapshot)
{
    state_.projectSettingsSnapshot = snapshot;
    Q_EMIT changed();
}
