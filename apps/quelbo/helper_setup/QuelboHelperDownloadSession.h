#pragma once

#include "QuelboHelperInstallerDownloadError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

// Which of a transfer's many progress callbacks are passed on: the whole
// fraction, a rise of a hundredth, or a tenth of a second since the last one.
struct QuelboDownloadProgressThinner {
    qint64 expectedSize = 0; // the release's length, used when the server sends none
    double lastReported = 0;
    std::optional<double> lastReportSeconds;

    // The fraction to report for bytes written of the transfer's own total
    // (0 or less when unknown) at a moment in seconds, or nothing.
    std::optional<double> report(qint64 written, qint64 transferTotal, double nowSeconds);
};

// One HTTP download of a Helper release archive into a private temporary
// folder, as one operation that ends exactly once: with the file's path,
// with a failure, or cancelled. Progress is reported on the calling thread,
// thinned. Each session serves one download.
class QuelboHelperDownloadSession final : public QObject {
public:
    using Result = std::expected<QString, QuelboHelperInstallerDownloadError>;

    // Downloads land in a new owner-only folder under temporaryRoot (the
    // system's temporary folder when empty).
    explicit QuelboHelperDownloadSession(QString temporaryRoot = {}, QObject *parent = nullptr);
    ~QuelboHelperDownloadSession() override;

    // A plain GET of url. A transfer that sends nothing for 60 seconds, or
    // takes more than 15 minutes in all, fails; a body longer than
    // expectedSize is cut off at the first byte too many. A status outside
    // 200-299 is invalidServerResponse. Call from a thread with an event loop.
    QFuture<Result> download(const QUrl &url, qint64 expectedSize, std::function<void(double)> progress);
    // Ends the transfer; the download resolves as cancelled (once).
    void cancel();
    bool isFinished() const { return finished_; }

    // Limits of one transfer, in milliseconds; tests lower them.
    int idleTimeoutMs = 60'000;
    int totalTimeoutMs = 900'000;

private:
    void finish(Result result);

    QString temporaryRoot_;
    QString folder_;
    std::unique_ptr<QFile> file_;
    QPromise<Result> promise_;
    bool started_ = false;
    bool finished_ = false;
    std::function<void()> cancelTransfer_;
    QuelboDownloadProgressThinner thinner_;
    QElapsedTimer clock_;
    std::function<void(double)> progress_;
    qint64 written_ = 0;
    qint64 transferTotal_ = 0;
    int status_ = 0;
    std::optional<QuelboHelperInstallerDownloadError> streamError_;
};
