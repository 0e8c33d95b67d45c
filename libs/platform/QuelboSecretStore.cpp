#include "QuelboSecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <qt6keychain/keychain.h>

namespace {
template <typename Fn>
void onMainThread(Fn &&fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        fn();
    else
        QMetaObject::invokeMethod(app, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

// Runs one job to its end and gives its outcome.
std::expected<void, QuelboSecretStoreError> run(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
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
std::expected<QByteArray, QuelboSecretStoreError> read(const QString &service, const QString &account)
{
    std::expected<QByteArray, QuelboSecretStoreError> result;
    onMainThread([&] {
        QKeychain::ReadPasswordJob job(service);
        job.setKey(account);
        if (auto done = run(job); !done)
            result = std::unexpected(done.error());
        else
            result = job.binaryData();
    });
    return result;
}

std::expected<void, QuelboSecretStoreError> write(const QString &service, const QString &account, const QByteArray &secret)
{
    std::expected<void, QuelboSecretStoreError> result;
    onMainThread([&] {
        QKeychain::WritePasswordJob job(service);
        job.setKey(account);
        job.setBinaryData(secret);
        result = run(job);
    });
    return result;
}

std::expected<void, QuelboSecretStoreError> remove(const QString &service, const QString &account)
{
    std::expected<void, QuelboSecretStoreError> result;
    onMainThread([&] {
        QKeychain::DeletePasswordJob job(service);
        job.setKey(account);
        result = run(job);
    });
    return result;
}
} // namespace QuelboSecretStore
