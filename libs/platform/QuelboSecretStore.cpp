/*
 * Turns QtKeychain jobs into futures. read(), write() and remove() each give start() two
 * functions, one that makes the job and one that turns the finished job into a result. start()
 * runs the job on the application's thread, and outcome() reduces QtKeychain's errors to the three
 * that callers see.
 */
#include "QuelboSecretStore.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {
QuelboSecretStore::WriteResult outcome(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return {};
    case QKeychain::EntryNotFound:
        return std::unexpected(QuelboSecretStoreError::notFound);
    // QtKeychain reports a missing session bus as OtherError.
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        return std::unexpected(QuelboSecretStoreError::unavailable);
    default:
        return std::unexpected(QuelboSecretStoreError::refused);
    }
}

// Starts the job made by `make` on the main thread (queued there when called
// from elsewhere) and fulfils the returned future with `finish(job)` once the
// service answers. The job deletes itself after its finished signal.
template <typename T, typename Make, typename Finish>
QFuture<T> start(Make make, Finish finish)
{
    // Shared because the finished handler still needs the promise after start() has returned.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    auto launch = [promise, make = std::move(make), finish = std::move(finish)] {
        // The job is made here and not in the caller, so that it belongs to the thread whose event
        // loop delivers its answer.
        QKeychain::Job *job = make();
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        // The automatic deletion comes after this signal, so the job can still be read in the
        // handler.
        QObject::connect(job, &QKeychain::Job::finished, job, [promise, finish](QKeychain::Job *done) {
            promise->addResult(finish(*done));
            promise->finish();
        });
        job->start();
    };
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application no event loop would bring an answer, so the future is fulfilled with
    // an error at once instead of staying open.
    if (!app) {
        promise->addResult(T(std::unexpected(QuelboSecretStoreError::unavailable)));
        promise->finish();
    } else if (QThread::currentThread() == app->thread()) {
        launch();
    } else {
        // If the application object goes before this call runs, the last reference to the promise
        // goes with the call, and the future ends cancelled without a result. A continuation must
        // not count on a value then.
        QMetaObject::invokeMethod(app, std::move(launch), Qt::QueuedConnection);
    }
    return future;
}
} // namespace

QString quelboSecretStoreMessage(QuelboSecretStoreError error)
{
    switch (error) {
    case QuelboSecretStoreError::unavailable:
        return QStringLiteral("No Secret Service is available.");
    case QuelboSecretStoreError::notFound:
        return QStringLiteral("The secret was not found.");
    case QuelboSecretStoreError::refused:
        return QStringLiteral("The Secret Service refused the request.");
    }
    return {};
}

namespace QuelboSecretStore {
QFuture<ReadResult> read(const QString &service, const QString &account)
{
    return start<ReadResult>(
        [service, account] {
            auto *job = new QKeychain::ReadPasswordJob(service);
            job->setKey(account);
            return job;
        },
        [](const QKeychain::Job &job) -> ReadResult {
            // The error comes first, since the data means something only after success. The cast
            // below holds because the function above makes a ReadPasswordJob.
            if (auto done = outcome(job); !done)
                return std::unexpected(done.error());
            return static_cast<const QKeychain::ReadPasswordJob &>(job).binaryData();
        });
}

QFuture<WriteResult> write(const QString &service, const QString &account, const QByteArray &secret)
{
    return start<WriteResult>(
        [service, account, secret] {
            auto *job = new QKeychain::WritePasswordJob(service);
            job->setKey(account);
            job->setBinaryData(secret);
            return job;
        },
        outcome);
}

QFuture<WriteResult> remove(const QString &service, const QString &account)
{
    // An entry reported as absent comes back as notFound, not as success.
    return start<WriteResult>(
        [service, account] {
            auto *job = new QKeychain::DeletePasswordJob(service);
            job->setKey(account);
            return job;
        },
        outcome);
}
} // namespace QuelboSecretStore
