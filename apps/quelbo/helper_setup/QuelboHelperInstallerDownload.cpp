/*
 * Takes a Helper release from the choice of a save location through download, check and
 * installation to the start of the Helper, and publishes each step as one State. start() leads to
 * startDownload(), verify() and openInstaller(), each continuing when the future of the step
 * before finishes. Checking and installing run on a thread pool, while state changes are made in
 * the continuations. Two counters, run_ for download and check and openRun_ for installation, let
 * a continuation see that cancel() or a newer run has overtaken it.
 */
#include "QuelboHelperInstallerDownload.h"

#include "QuelboHelperDownloadSession.h"
#include "QuelboHelperSetupLogging.h"
#include "QuelboHelperInstallerFiles.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLog.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent>

namespace {

using Error = QuelboHelperInstallerDownloadError;

// Installs the verified archive's program and removes what unpacking made.
std::expected<void, Error> installFrom(const QString &archive, const QuelboHelperWire::HelperRelease &release,
                                       const QString &temporaryRoot, const QString &installedPath,
                                       const std::shared_ptr<std::atomic_bool> &cancelled)
{
    // Size and digest are checked again here, because the archive lies in a place the user chose
    // and may have changed since verify().
    if (const auto checked = QuelboHelperInstallerFiles::checkAgainstRelease(archive, release.sha256, release.size); !checked)
        return std::unexpected(checked.error());
    // The program is unpacked into this folder, so it has to live until the installation below is
    // done; its destructor then deletes it on each way out.
    QTemporaryDir folder(QDir(temporaryRoot.isEmpty() ? QDir::tempPath() : temporaryRoot)
                             .filePath(QStringLiteral("QuelboHelper-install-XXXXXX")));
    if (!folder.isValid())
        return std::unexpected(Error::platformError(folder.errorString()));
    const auto program = QuelboHelperInstallerFiles::extractHelperProgram(archive, folder.path());
    if (!program)
        return std::unexpected(program.error());
    // A cancel before this point leaves the installed Helper as it was.
    if (cancelled->load())
        return std::unexpected(Error::platformError(QStringLiteral("The installation was cancelled.")));
    return QuelboHelperInstallerFiles::installHelperProgram(*program, installedPath);
}

} // namespace

// The lambdas keep a reference to the client, which must therefore outlive these services. No
// destination chooser is set here: until setDestinationChooser() gives one, start() ends as if the
// user had declined.
QuelboHelperInstallerDownload::Services QuelboHelperInstallerDownload::defaultServices(QuelboHelperClient &client)
{
    Services services;
    services.startHelper = [&client] {
        // A status reply of any content counts as a running Helper.
        return client.async([&client] { return client.status().has_value(); });
    };
    services.installedProgramPath = QuelboHelperSocketTransport::defaultExecutablePath();
    services.downloadsFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (services.downloadsFolder.isEmpty())
        services.downloadsFolder = QDir::homePath();
    return services;
}

void QuelboHelperInstallerDownload::setDestinationChooser(ChooseDestination choose)
{
    services_.chooseDestination = std::move(choose);
}

QuelboHelperInstallerDownload::QuelboHelperInstallerDownload(Services services, QObject *parent)
    : QObject(parent)
    , services_(std::move(services))
{
}

QuelboHelperInstallerDownload::~QuelboHelperInstallerDownload()
{
    // Ends only the transfer. A check or installation already on the pool works on its own copies
    // and does not touch this object.
    if (session_)
        session_->cancel();
}

QString QuelboHelperInstallerDownload::downloadingText(const QString &version)
{
    return QStringLiteral("Downloading Helper ") + version + QStringLiteral("\u2026");
}

QString QuelboHelperInstallerDownload::installedText()
{
    return QStringLiteral("Quelbo Helper is installed and running. If Quelbo does not show it yet, choose Check Again.");
}

QThreadPool *QuelboHelperInstallerDownload::pool() const
{
    return services_.pool ? services_.pool : QuelboApplicationThreadPool::current();
}

// The change is made on a copy and compared with the present state, so several fields set in one
// call give one signal, and a change that alters nothing gives none.
void QuelboHelperInstallerDownload::update(const std::function<void(State &)> &change)
{
    State next = state_;
    change(next);
    if (next == state_)
        return;
    state_ = std::move(next);
    Q_EMIT changed();
}

void QuelboHelperInstallerDownload::forgetOutcome()
{
    // Dropped together with installerPath below; openInstaller() needs both and refuses to run
    // with only one.
    installerRelease_.reset();
    update([](State &s) {
        s.progress = 0;
        s.installerPath.reset();
        s.hasOpenedInstaller = false;
        s.statusMessage.reset();
        s.errorMessage.reset();
    });
}

// Ignored while busy. The callback may be empty; otherwise it is told true before the download
// begins, or false when no path was chosen. It is not called when the release itself is refused.
void QuelboHelperInstallerDownload::start(const HelperRelease &release, std::function<void(bool)> onDestinationChosen)
{
    if (isBusy())
        return;
    forgetOutcome();
    // A release without a usable version, size, digest or address is
    // refused before anything is asked or fetched.
    if (const auto problem = QuelboHelperInstallerFiles::releaseProblem(release)) {
        update([&](State &s) { s.errorMessage = problem->message(); });
        return;
    }
    // sanitizedVersion() is dereferenced without a test, which relies on releaseProblem() having
    // refused a release without a usable version.
    const QString suggested = QDir(services_.downloadsFolder).filePath(
        QStringLiteral("QuelboHelper-") + *QuelboHelperInstallerFiles::sanitizedVersion(release.version) + QStringLiteral(".tar.gz"));
    update([](State &s) {
        s.isChoosingDestination = true;
        s.statusMessage = QStringLiteral("Choose where to save the Helper installer\u2026");
    });
    // The chooser may answer long after this call returns, so the answer first checks that this
    // object still exists.
    QPointer<QuelboHelperInstallerDownload> self(this);
    const auto choose = services_.chooseDestination
        ? services_.chooseDestination
        : [](const QString &, std::function<void(std::optional<QString>)> answer) { answer(std::nullopt); };
    choose(suggested, [self, release, onDestinationChosen](std::optional<QString> chosen) {
        if (!self)
            return;
        self->update([](State &s) { s.isChoosingDestination = false; });
        if (chosen && !chosen->isEmpty()) {
            if (onDestinationChosen)
                onDestinationChosen(true);
            self->startDownload(release, *chosen);
        } else {
            self->update([](State &s) { s.statusMessage.reset(); });
            if (onDestinationChosen)
                onDestinationChosen(false);
        }
    });
}

void QuelboHelperInstallerDownload::startDownload(const HelperRelease &release, const QString &destination)
{
    // Each download takes a new number, and cancel() raises the counter too. If run 5 is
    // cancelled, run_ becomes 6, and whatever run 5 still delivers no longer matches.
    const quint64 run = ++run_;
    update([&](State &s) {
        s.isDownloading = true;
        s.statusMessage = downloadingText(release.version);
    });
    auto *session = new QuelboHelperDownloadSession(services_.temporaryRoot, this);
    session->idleTimeoutMs = services_.idleTimeoutMs;
    session_ = session;
    QPointer<QuelboHelperInstallerDownload> self(this);
    const QFuture<QuelboHelperDownloadSession::Result> downloaded =
        session->download(release.downloadURL, release.size, [self, run](double fraction) {
            // Progress of an overtaken run must not move the bar of a newer one.
            if (self && self->run_ == run)
                self->update([fraction](State &s) { s.progress = fraction; });
        });
    QuelboFuture::whenFinished(downloaded, this, [this, run, release, destination, session](const QFuture<QuelboHelperDownloadSession::Result> &done) {
        // Deleted later, not here, because this may be running from inside the session's own
        // finish().
        session->deleteLater();
        // A newer download may already have put its session here, and that one must stay reachable
        // for cancel().
        if (session_ == session)
            session_ = nullptr;
        const QuelboHelperDownloadSession::Result result = done.result();
        if (run != run_) {
            // Cancelled: nothing of this download is kept.
            if (result)
                QuelboHelperInstallerFiles::removeDownload(*result);
            endRun(run);
            return;
        }
        if (!result) {
            // A cancelled transfer is neither logged nor shown as an error; only its status text
            // goes.
            if (!result.error().isCancellation())
                ALog(quelboHelperSetupLog()).error(QStringLiteral("[Helper Setup] The download of Helper ") + release.version
                                                   + QStringLiteral(" failed: ") + result.error().message());
            update([&](State &s) {
                s.statusMessage.reset();
                if (!result.error().isCancellation())
                    s.errorMessage = result.error().message();
            });
            endRun(run);
            return;
        }
        verify(run, release, *result, destination);
    });
}

void QuelboHelperInstallerDownload::verify(quint64 run, const HelperRelease &release, const QString &downloaded,
                                           const QString &destination)
{
    update([&](State &s) {
        s.isDownloading = false;
        s.isVerifying = true;
        s.statusMessage = QStringLiteral("Verifying Helper ") + release.version + QStringLiteral("...");
    });
    // The worker gets copies of the paths and the release and no pointer to this object, so it can
    // finish even if this object is destroyed meanwhile.
    const QFuture<std::expected<QString, Error>> verified = QtConcurrent::run(pool(), [=] {
        return QuelboHelperInstallerFiles::verifyDownload(downloaded, destination, release.sha256, release.size);
    });
    QuelboFuture::whenFinished(verified, this, [this, run, release](const QFuture<std::expected<QString, Error>> &done) {
        const auto result = done.result();
        const bool cancelled = run != run_;
        if (!result) {
            ALog(quelboHelperSetupLog()).error(QStringLiteral("[Helper Setup] The download of Helper ") + release.version
                                               + QStringLiteral(" did not pass its checks: ") + result.error().message());
            // A failed check is told even after a cancel, unless a new download began.
            if (!cancelled || !isBusy())
                update([&](State &s) {
                    s.statusMessage.reset();
                    s.errorMessage = result.error().message();
                });
            endRun(run);
            return;
        }
        if (cancelled) {
            // The copy stays where the user chose it, but is not recorded.
            endRun(run);
            return;
        }
        // Recorded before openInstaller(), which does nothing without it.
        installerRelease_ = release;
        update([&](State &s) {
            s.installerPath = *result;
            s.progress = 1;
        });
        // Opening starts before endRun() clears the download and verify flags, so no published
        // state in between shows all the work flags off.
        openInstaller();
        endRun(run);
    });
}

// Clears the work flags only for the run that is still current. An overtaken run leaves them
// alone, since by then they may belong to a newer download.
void QuelboHelperInstallerDownload::endRun(quint64 run)
{
    if (run != run_) {
        // The cancelled run unwinds; a newer one keeps its own texts.
        if (!isBusy())
            update([](State &s) { s.statusMessage.reset(); });
        return;
    }
    update([](State &s) {
        s.isDownloading = false;
        s.isVerifying = false;
    });
}

void QuelboHelperInstallerDownload::openInstaller()
{
    if (!state_.installerPath || state_.isOpening || !installerRelease_)
        return;
    // Counted apart from run_, because an installation can outlast the endRun() of the download
    // that led to it.
    const quint64 run = ++openRun_;
    update([](State &s) {
        s.errorMessage.reset();
        s.isOpening = true;
        s.statusMessage = QStringLiteral("Installing the verified Helper\u2026");
    });
    // Copied into locals for the worker, which must not read members from another thread.
    const QString archive = *state_.installerPath;
    const HelperRelease release = *installerRelease_;
    const QString temporaryRoot = services_.temporaryRoot;
    const QString installedPath = services_.installedProgramPath;
    // Each attempt gets its own flag, shared with its worker. A worker from a cancelled attempt
    // keeps the old flag, which stays true when a new attempt begins.
    installCancelled_ = std::make_shared<std::atomic_bool>(false);
    const QFuture<std::expected<void, Error>> installed = QtConcurrent::run(pool(), [=, cancelled = installCancelled_] {
        return installFrom(archive, release, temporaryRoot, installedPath, cancelled);
    });
    QuelboFuture::whenFinished(installed, this, [this, run](const QFuture<std::expected<void, Error>> &done) {
        if (run != openRun_)
            return; // cancelled: its flags were cleared then
        const auto result = done.result();
        if (!result) {
            ALog(quelboHelperSetupLog()).error(QStringLiteral("[Helper Setup] The Helper could not be installed: ") + result.error().message());
            update([&](State &s) {
                s.isOpening = false;
                s.statusMessage.reset();
                s.errorMessage = result.error().message();
            });
            return;
        }
        // The Helper is asked to start only once its program is in place. The run number is tested
        // again afterwards, since a cancel can fall between the two steps.
        QuelboFuture::whenFinished(services_.startHelper(), this, [this, run](const QFuture<bool> &started) {
            if (run != openRun_)
                return;
            // A cancelled future holds no result and reading one would be invalid, so the count is
            // tested first; no result means that the Helper did not answer.
            const bool answers = started.resultCount() > 0 && started.result();
            update([answers](State &s) {
                s.isOpening = false;
                if (answers) {
                    s.hasOpenedInstaller = true;
                    s.statusMessage = installedText();
                } else {
                    s.statusMessage.reset();
                    s.errorMessage = QStringLiteral("Quelbo Helper was installed, but it did not start. Choose Check Again to try once more.");
                }
            });
        });
    });
}

void QuelboHelperInstallerDownload::cancel()
{
    // Both counters are raised before the session is cancelled, because cancelling settles its
    // future, and the continuation must already find its number out of date.
    ++run_;
    ++openRun_;
    if (installCancelled_)
        installCancelled_->store(true);
    if (session_)
        session_->cancel();
    // The flags are cleared here at once, as overtaken continuations will not do it.
    update([](State &s) {
        s.isDownloading = false;
        s.isVerifying = false;
        s.isOpening = false;
        s.isChoosingDestination = false;
    });
}

void QuelboHelperInstallerDownload::reset()
{
    // While work is going on its state is kept; the caller has to cancel() first.
    if (isBusy())
        return;
    forgetOutcome();
}
