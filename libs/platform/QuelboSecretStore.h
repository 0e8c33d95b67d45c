#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

enum class QuelboSecretStoreError {
    unavailable, // no Secret Service answers (no session bus, no provider)
    notFound,
    refused,     // the service answered but did not do it (locked, denied)
};

QString quelboSecretStoreMessage(QuelboSecretStoreError error);

// Secrets in the Secret Service through QtKeychain, under a service name and
// an account; never a plaintext fallback. Blocking, callable from any thread:
// QtKeychain's jobs run on the main thread, so a worker's call waits for the
// main thread, which therefore must not be blocked waiting for that worker.
namespace QuelboSecretStore {
std::expected<QByteArray, QuelboSecretStoreError> read(const QString &service, const QString &account);
std::expected<void, QuelboSecretStoreError> write(const QString &service, const QString &account, const QByteArray &secret);
std::expected<void, QuelboSecretStoreError> remove(const QString &service, const QString &account);
} // namespace QuelboSecretStore
