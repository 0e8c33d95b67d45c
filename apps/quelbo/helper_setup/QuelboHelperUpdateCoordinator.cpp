/*
 * Keeps one State that the status and feed replies are written into through update(), so listeners
 * hear of a change by changed(). A full check asks both sources at once, applies the answers
 * together, lets handleStatusChange() clear up after an install, then decides about the panel. A
 * blocking panel keeps the check's promise open until closeUpdatePanel() ends it. The automatic
 * checks form a chain, each timer being set after the previous check's future ends, so they wait
 * behind such a panel too.
 */
#include "QuelboHelperUpdateCoordinator.h"

#include "apps/quelbo/helper_client/QuelboHelperFeatureGate.h"

#include "QuelboHelperInstallerDownload.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperMaintenanceClient.h"
#include "libs/utilities/QuelboFuture.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

// Finished before it is handed out, so a caller with nothing to wait for still gets a future that
// is done.
QFuture<void> finishedFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace

// The lambdas and the download pointer refer to the arguments without owning them, so both must
// outlive the coordinator that uses these services.
QuelboHelperUpdateCoordinator::Services QuelboHelperUpdateCoordinator::defaultServices(QuelboHelperClient &client,
                                                                                      QuelboHelperInstallerDownload &download)
{
    Services services;
    services.requestStatus = [&client] {
        return client.async([&client] { return client.status(); });
    };
    services.requestLatestRelease = [] { return QuelboHelperMaintenanceClient::latestRelease(); };
    services.installerDownload = &download;
    // The timer belongs to the application object, not to a coordinator, so it still fires after
    // one is gone; the callers guard their callbacks with a QPointer for that.
    services.wait = [](int ms, std::function<void()> then) { QTimer::singleShot(ms, qApp, std::move(then)); };
    services.featureGate = &QuelboHelperFeatureGate::shared();
    return services;
}

QuelboHelperUpdateCoordinator::QuelboHelperUpdateCoordinator(Services services, QObject *parent)
    : QObject(parent)
    , services_(std::move(services))
{
    // An install from inside Quelbo ends with the new Helper started (or
    // not): the status is asked for then, so the panel closes by itself
    // once the installed Helper is current.
    if (QuelboHelperInstallerDownload *download = services_.installerDownload) {
        // Catches isOpening falling from true to false: for changes that report true, true, false
        // the status is asked for once, at the third.
        connect(download, &QuelboHelperInstallerDownload::changed, this, [this, download] {
            const bool installing = download->state().isOpening;
            if (std::exchange(wasInstalling_, installing) && !installing)
                refreshStatus();
        });
    }
}

// Finishes a check still running, since a QPromise destroyed unfinished cancels its future.
QuelboHelperUpdateCoordinator::~QuelboHelperUpdateCoordinator()
{
    if (runningCheck_)
        runningCheck_->finish();
}

void QuelboHelperUpdateCoordinator::update(const std::function<void(State &)> &change)
{
    change(state_);
    Q_EMIT changed();
}

bool QuelboHelperUpdateCoordinator::isConnected() const
{
    return state_.status && state_.status->isConnected();
}

std::optional<QString> QuelboHelperUpdateCoordinator::installedVersion() const
{
    return isConnected() ? state_.status->version : std::nullopt;
}

bool QuelboHelperUpdateCoordinator::isUpdateAvailable() const
{
    return isConnected() && state_.latestRelease && state_.latestRelease->isNewerThanInstalled(installedVersion());
}

// isUpdateAvailable() comes first because it proves latestRelease is set before it is read.
bool QuelboHelperUpdateCoordinator::isUpdateRequired() const
{
    return isUpdateAvailable() && state_.latestRelease->isMandatory();
}

QFuture<void> QuelboHelperUpdateCoordinator::checkForUpdates(bool presentIfNeeded)
{
    if (runningCheck_)
        return runningCheck_->future();
    // Set before update() emits, so a listener that asks for a check in turn joins this one.
    runningCheck_ = std::make_shared<QPromise<void>>();
    runningCheck_->start();
    const QFuture<void> done = runningCheck_->future();
    update([](State &s) { s.isChecking = true; });
    // Taken before the reply replaces the status, for handleStatusChange() to compare with.
    const std::optional<QString> previous = installedVersion();
    const QFuture<std::optional<HelperStatus>> status = services_.requestStatus();
    const QFuture<std::optional<HelperRelease>> release = services_.requestLatestRelease();
    QPointer<QuelboHelperUpdateCoordinator> self(this);
    // Both requests run at once; their answers are applied in a fixed order.
    QuelboFuture::whenFinished(status, this, [this, release, previous, presentIfNeeded](const QFuture<std::optional<HelperStatus>> &reply) {
        // A request that failed without a result counts as a Helper that did not answer.
        const std::optional<HelperStatus> answered = reply.resultCount() ? reply.result() : std::nullopt;
        QuelboFuture::whenFinished(release, this, [this, answered, previous, presentIfNeeded](const QFuture<std::optional<HelperRelease>> &entry) {
            const std::optional<HelperRelease> latest = entry.resultCount() ? entry.result() : std::nullopt;
            update([&](State &s) {
                s.status = answered;
                s.latestRelease = latest;
                s.releaseInformationUnavailable = !latest;
            });
            handleStatusChange(previous);
            if (presentIfNeeded && isUpdateAvailable()) {
                presentUpdatePanel();
                if (panelBlocks_ && state_.isUpdatePanelPresented) {
                    // A required update holds its check until its panel goes.
                    checkWaitsForPanel_ = true;
                    return;
                }
            }
            finishCheck();
        });
    });
    return done;
}

// runningCheck_ is emptied before the promise finishes, so a continuation that starts another
// check gets a new one, not the one just ended.
void QuelboHelperUpdateCoordinator::finishCheck()
{
    checkWaitsForPanel_ = false;
    update([](State &s) { s.isChecking = false; });
    if (auto check = std::exchange(runningCheck_, nullptr))
        check->finish();
}

// Leaves latestRelease and isChecking as they are and does not join a running check. Without an
// answer no update counts as available, so the panel closes then too.
QFuture<void> QuelboHelperUpdateCoordinator::refreshStatus()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const std::optional<QString> previous = installedVersion();
    QuelboFuture::whenFinished(services_.requestStatus(), this, [this, previous, promise](const QFuture<std::optional<HelperStatus>> &reply) {
        const std::optional<HelperStatus> answered = reply.resultCount() ? reply.result() : std::nullopt;
        update([&](State &s) { s.status = answered; });
        handleStatusChange(previous);
        if (!isUpdateAvailable())
            closeUpdatePanel(true);
        promise->finish();
    });
    return promise->future();
}

// Expects the new status in state_ already. Once the known release is no longer newer than the
// connected Helper, the download is reset, and an update set aside is cleared and the feature gate
// released. The signal compares versions alone, so a reply with the same version stays silent.
void QuelboHelperUpdateCoordinator::handleStatusChange(const std::optional<QString> &previousVersion)
{
    if (isConnected() && state_.latestRelease && !state_.latestRelease->isNewerThanInstalled(installedVersion())) {
        if (services_.installerDownload)
            services_.installerDownload->reset();
        if (state_.requiredUpdateSetAside) {
            update([](State &s) { s.requiredUpdateSetAside = false; });
            if (services_.featureGate)
                services_.featureGate->release();
        }
    }
    if (installedVersion() != previousVersion)
        Q_EMIT helperStatusDidChange();
}

void QuelboHelperUpdateCoordinator::startAutomaticChecks()
{
    if (automaticChecksStarted_)
        return;
    automaticChecksStarted_ = true;
    QPointer<QuelboHelperUpdateCoordinator> self(this);
    services_.wait(4000, [self] {
        if (!self)
            return;
        QuelboFuture::whenFinished(self->checkForUpdates(true), self.get(), [self](const QFuture<void> &) {
            if (self)
                self->quickRecheck(0, true);
        });
    });
}

// Decides what follows a check. While the Helper stays silent the calls come with 0, 1, 2 and 3
// rechecks made: the first three wait 5 s and check again, the fourth goes over to daily(). A
// check that both the Helper and the feed answered does so at once.
void QuelboHelperUpdateCoordinator::quickRecheck(int rechecksMade, bool firstDecision)
{
    if ((!firstDecision && rechecksMade >= 3) || (isConnected() && !state_.releaseInformationUnavailable)) {
        daily();
        return;
    }
    QPointer<QuelboHelperUpdateCoordinator> self(this);
    services_.wait(5000, [self, rechecksMade] {
        if (!self)
            return;
        QuelboFuture::whenFinished(self->checkForUpdates(true), self.get(), [self, rechecksMade](const QFuture<void> &) {
            if (self)
                self->quickRecheck(rechecksMade + 1, false);
        });
    });
}

void QuelboHelperUpdateCoordinator::daily()
{
    QPointer<QuelboHelperUpdateCoordinator> self(this);
    // 24 * 60 * 60 * 1000 = 86,400,000 ms, which fits an int. The next wait starts once the check
    // has ended.
    services_.wait(86'400'000, [self] {
        if (!self)
            return;
        QuelboFuture::whenFinished(self->checkForUpdates(true), self.get(), [self](const QFuture<void> &) {
            if (self)
                self->daily();
        });
    });
}

void QuelboHelperUpdateCoordinator::presentUpdatePanel()
{
    if (state_.isUpdatePanelPresented) {
        // Already up: brought forward, and it keeps whether it blocks.
        if (panel_.show)
            panel_.show(panelBlocks_);
        return;
    }
    // Decided when the panel comes up and kept until it closes; checkForUpdates() reads it to know
    // whether to hold its promise.
    panelBlocks_ = isUpdateRequired();
    update([](State &s) { s.isUpdatePanelPresented = true; });
    if (panel_.show)
        panel_.show(panelBlocks_);
}

void QuelboHelperUpdateCoordinator::closeUpdatePanel(bool force)
{
    if (!force && isUpdateRequired())
        return;
    const bool wasUp = state_.isUpdatePanelPresented;
    update([](State &s) { s.isUpdatePanelPresented = false; });
    if (wasUp && panel_.hide)
        panel_.hide();
    panelBlocks_ = false;
    // Done last, so whoever waits on the check goes on with the panel gone and panelBlocks_
    // cleared.
    if (checkWaitsForPanel_)
        finishCheck();
}

void QuelboHelperUpdateCoordinator::startUpdateDownload()
{
    if (!state_.latestRelease || !services_.installerDownload)
        return;
    // A copy, because a check may replace latestRelease before the later turn runs.
    const HelperRelease release = *state_.latestRelease;
    closeUpdatePanel(true);
    QPointer<QuelboHelperUpdateCoordinator> self(this);
    // On a later turn of the loop, once the panel is gone.
    QTimer::singleShot(0, this, [self, release] {
        if (!self)
            return;
        self->services_.installerDownload->start(release, [self](bool) {
            if (self)
                self->presentUpdatePanel();
        });
    });
}

// The gate is held before the panel closes, since closing it can end a waiting check and let its
// continuations run.
void QuelboHelperUpdateCoordinator::setRequiredUpdateAside()
{
    update([](State &s) { s.requiredUpdateSetAside = true; });
    if (services_.featureGate)
        services_.featureGate->holdOff(setAsideReason());
    closeUpdatePanel(true);
}

QString QuelboHelperUpdateCoordinator::setAsideReason()
{
    return QStringLiteral("Helper-backed features are off until the required Quelbo Helper update is installed.");
}

// Opens a saved archive again, downloads a known release, or asks the feed first. In the first two
// cases the future is already finished and says nothing of the download's end.
QFuture<void> QuelboHelperUpdateCoordinator::downloadAndOpenInstaller()
{
    QuelboHelperInstallerDownload *download = services_.installerDownload;
    if (!download)
        return finishedFuture();
    if (download->state().installerPath) {
        download->openInstaller();
        return finishedFuture();
    }
    // Tests for a release itself, because the check it may follow can end without one.
    auto startWithLatest = [this, download] {
        if (state_.latestRelease)
            download->start(*state_.latestRelease);
    };
    if (state_.latestRelease) {
        startWithLatest();
        return finishedFuture();
    }
    // False keeps the update panel out of a check made to learn the release.
    return QuelboFuture::whenFinished(checkForUpdates(false), this, [startWithLatest](const QFuture<void> &) { startWithLatest(); });
}
