/*
 * Streams one HTTP body into a new file in a new temporary folder and settles one promise with the
 * file's path or an error. download() sets up the folder, file and stream handlers; the handlers
 * count bytes, write them and pass thinned progress on. Success, failure and cancel() all end in
 * finish(), where the first outcome wins and later ones are ignored. After a success the file and
 * its folder are left for the caller to remove.
 */
#include "QuelboHelperDownloadSession.h"

#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboHttpClient.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>

std::optional<double> QuelboDownloadProgressThinner::report(qint64 written, qint64 transferTotal, double nowSeconds)
{
    // The server's length wins over the expected one. With neither there is no fraction to give,
    // so nothing is reported.
    const qint64 denominator = transferTotal > 0 ? transferTotal : expectedSize;
    if (denominator <= 0)
        return std::nullopt;
    const double fraction = std::clamp(double(written) / double(denominator), 0.0, 1.0);
    // The first call is due whatever its fraction. After a report of 0.50, a fraction of 0.505
    // waits until a tenth of a second has passed, while 0.51 or more normally goes out at once; a
    // full fraction is not held back.
    const bool due = fraction >= 1.0 || fraction - lastReported >= 0.01 || !lastReportSeconds
                     || nowSeconds - *lastReportSeconds >= 0.1;
    if (!due)
        return std::nullopt;
    lastReported = fraction;
    lastReportSeconds = nowSeconds;
    return fraction;
}

QuelboHelperDownloadSession::QuelboHelperDownloadSession(QString temporaryRoot, QObject *parent)
    : QObject(parent)
    , temporaryRoot_(temporaryRoot.isEmpty() ? QDir::tempPath() : std::move(temporaryRoot))
{
    // Started here rather than in download(), so that cancel() can settle the promise before any
    // download was asked for.
    promise_.start();
}

QuelboHelperDownloadSession::~QuelboHelperDownloadSession()
{
    // Settles the promise for anyone still waiting and removes a partial file; after a finished
    // download it does nothing.
    cancel();
}

QFuture<QuelboHelperDownloadSession::Result> QuelboHelperDownloadSession::download(const QUrl &url, qint64 expectedSize,
                                                                                   std::function<void(double)> progress)
{
    QFuture<Result> future = promise_.future();
    if (finished_ || started_) {
        // Cancelled before it began (or asked twice): nothing is transferred.
        finish(std::unexpected(QuelboHelperInstallerDownloadError::of(QuelboHelperInstallerDownloadError::Kind::cancelled)));
        return future;
    }
    started_ = true;
    thinner_.expectedSize = expectedSize;
    progress_ = std::move(progress);
    clock_.start();

    // An owner-only folder of its own: nobody else can put a file where the
    // download is about to be written or swap it before it is verified.
    QTemporaryDir folder(QDir(temporaryRoot_).filePath(QStringLiteral("QuelboHelper-download-XXXXXX")));
    if (!folder.isValid()) {
        finish(std::unexpected(QuelboHelperInstallerDownloadError::platformError(folder.errorString())));
        return future;
    }
    // The folder object is local and would delete the folder when this function returns, long
    // before the transfer ends. From here finish() removes it, or the caller after a success.
    folder.setAutoRemove(false);
    folder_ = folder.path();
    file_ = std::make_unique<QFile>(QDir(folder_).filePath(
        QStringLiteral("QuelboHelper-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".tar.gz")));
    // NewOnly makes the open fail if the file already exists, instead of writing over it.
    if (!file_->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        finish(std::unexpected(QuelboHelperInstallerDownloadError::platformError(file_->errorString())));
        return future;
    }

    QuelboHttpRequest request;
    request.url = url;
    request.timeoutMs = totalTimeoutMs;
    request.idleTimeoutMs = idleTimeoutMs;
    QuelboHttpClient::StreamHandlers handlers;
    handlers.onHead = [this](const QuelboHttpResponse &head) {
        status_ = head.status;
        // A missing or unreadable length converts to 0, which makes the thinner fall back on the
        // expected size.
        transferTotal_ = head.header("Content-Length").toLongLong();
        // An error page is read whole (and capped) rather than stored.
        return status_ >= 200 && status_ <= 299;
    };
    handlers.onChunk = [this, expectedSize](const QByteArray &chunk) {
        // The test comes before the write: with 1000 bytes expected and 900 written, a chunk of
        // 200 is refused whole and the error names 1100. An expected size of 0 or less turns the
        // limit off.
        if (expectedSize > 0 && written_ + chunk.size() > expectedSize) {
            // More than the release's length cannot be the release: stop
            // before the disk is filled with it.
            streamError_ = QuelboHelperInstallerDownloadError::sizeMismatchOf(expectedSize, written_ + chunk.size());
            return false;
        }
        if (file_->write(chunk) != chunk.size()) {
            streamError_ = QuelboHelperInstallerDownloadError::platformError(file_->errorString());
            return false;
        }
        written_ += chunk.size();
        if (const auto fraction = thinner_.report(written_, transferTotal_, clock_.elapsed() / 1000.0); fraction && progress_)
            progress_(*fraction);
        return true;
    };
    QuelboHttpClient::Stream stream = QuelboHttpClient::stream(request, std::move(handlers));
    cancelTransfer_ = stream.cancel;
    QuelboFuture::whenFinished(stream.finished, this, [this](const QFuture<QuelboHttpClient::Result> &done) {
        if (finished_)
            return;
        // Checked before the client's own result, because a handler that returned false ended the
        // stream itself, and the reason it stored says more than the failure that follows.
        if (streamError_) {
            finish(std::unexpected(*streamError_));
            return;
        }
        if (done.isCanceled() || done.resultCount() == 0) {
            finish(std::unexpected(QuelboHelperInstallerDownloadError::of(QuelboHelperInstallerDownloadError::Kind::cancelled)));
            return;
        }
        const QuelboHttpClient::Result result = done.result();
        if (!result) {
            const QuelboHttpFailure &failure = result.error();
            // Status 0 means that no answer arrived. That case, and a transfer that broke off
            // after a good status, are told as transport errors; only a status outside 200-299
            // blames the server's answer.
            if (failure.status != 0 && (failure.status < 200 || failure.status > 299))
                finish(std::unexpected(QuelboHelperInstallerDownloadError::of(QuelboHelperInstallerDownloadError::Kind::invalidServerResponse)));
            else
                finish(std::unexpected(QuelboHelperInstallerDownloadError::platformError(quelboHttpErrorMessage(failure.error))));
            return;
        }
        if (result->status < 200 || result->status > 299) {
            finish(std::unexpected(QuelboHelperInstallerDownloadError::of(QuelboHelperInstallerDownloadError::Kind::invalidServerResponse)));
            return;
        }
        // Buffered bytes may reach the disk only now, so a full disk can still show up here; the
        // path is handed out only after this succeeds.
        if (!file_->flush()) {
            finish(std::unexpected(QuelboHelperInstallerDownloadError::platformError(file_->errorString())));
            return;
        }
        finish(file_->fileName());
    });
    return future;
}

void QuelboHelperDownloadSession::cancel()
{
    if (finished_)
        return;
    if (cancelTransfer_)
        cancelTransfer_();
    finish(std::unexpected(QuelboHelperInstallerDownloadError::of(QuelboHelperInstallerDownloadError::Kind::cancelled)));
}

void QuelboHelperDownloadSession::finish(Result result)
{
    if (finished_)
        return;
    // Set before anything else, so that a call coming back in while the outcome is being settled
    // returns at once.
    finished_ = true;
    cancelTransfer_ = nullptr;
    if (file_)
        file_->close();
    if (!result) {
        // Nothing of a failed or cancelled transfer stays on the disk.
        if (file_)
            file_->remove();
        // rmdir() removes only an empty folder, so the file has to go first. folder_ is still
        // empty when the folder could not be made.
        if (!folder_.isEmpty())
            QDir().rmdir(folder_);
    }
    // Settled last, so whoever waits on the future finds the file closed, or already gone after a
    // failure.
    promise_.addResult(std::move(result));
    promise_.finish();
}
