#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <expected>

enum class QuelboSecretStoreError {
    unavailable, // no Secret Service answers (no session bus, no provider)
    notFound,
    refused,     // the service answered but did not do it (locked, denied)
};

QString quelboSecretStoreMessage(QuelboSecretStoreError error);

// Secrets in the Secret Service through QtKeychain, under a service name and
// an account; never a plaintext fallback. Every call returns at once with a
// future that the service's answer fulfils later. QtKeychain's jobs are
// answered through the main thread's event loop, so a call from any other
// thread only queues its job there; nothing ever waits for the main thread,
// and the main thread never waits for the service. Resume with
// .then(context, ...) to continue on a thread of your choosing.
namespace QuelboSecretStore {
using ReadResult = std::expected<QByteArray, QuelboSecretStoreError>;
using WriteResult = std::expected<void, QuelboSecretStoreError>;

QFuture<ReadResult> read(const QString &service, const QString &account);
QFuture<WriteResult> write(const QString &service, const QString &account, const QByteArray &secret);
QFuture<WriteResult> remove(const QString &service, const QString &account);
} // namespace QuelboSecretStore
