#include "libs/platform/QuelboSecretStore.h"

#include <QCoreApplication>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace {
// Tests run in parallel against one keyring: each uses a service of its own.
QString freshService() { return QStringLiteral("quelbo-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces); }
}

TEST(QuelboSecretStoreTest, WritesReadsReplacesAndRemoves)
{
    const QString service = freshService();
    auto first = QuelboSecretStore::write(service, QStringLiteral("account"), QByteArray("s3cret\0\xff", 8));
    if (!first && first.error() == QuelboSecretStoreError::unavailable)
        FAIL() << "needs a Secret Service: run under make test (D-Bus session with gnome-keyring)";
    ASSERT_TRUE(first);
    EXPECT_EQ(QuelboSecretStore::read(service, QStringLiteral("account")), QByteArray("s3cret\0\xff", 8));
    ASSERT_TRUE(QuelboSecretStore::write(service, QStringLiteral("account"), "second"));
    EXPECT_EQ(QuelboSecretStore::read(service, QStringLiteral("account")), QByteArray("second"));
    // Accounts and services are separate entries.
    EXPECT_EQ(QuelboSecretStore::read(service, QStringLiteral("other")).error(), QuelboSecretStoreError::notFound);
    EXPECT_EQ(QuelboSecretStore::read(freshService(), QStringLiteral("account")).error(), QuelboSecretStoreError::notFound);
    ASSERT_TRUE(QuelboSecretStore::remove(service, QStringLiteral("account")));
    EXPECT_EQ(QuelboSecretStore::read(service, QStringLiteral("account")).error(), QuelboSecretStoreError::notFound);
}

TEST(QuelboSecretStoreTest, WorksFromAWorkerThread)
{
    const QString service = freshService();
    auto future = QtConcurrent::run([service] {
        auto written = QuelboSecretStore::write(service, QStringLiteral("account"), "from a worker");
        if (!written)
            return std::expected<QByteArray, QuelboSecretStoreError>(std::unexpected(written.error()));
        return QuelboSecretStore::read(service, QStringLiteral("account"));
    });
    // The jobs run on this (main) thread while the worker waits.
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto result = future.result();
    if (!result && result.error() == QuelboSecretStoreError::unavailable)
        FAIL() << "needs a Secret Service: run under make test (D-Bus session with gnome-keyring)";
    EXPECT_EQ(result, QByteArray("from a worker"));
    QuelboSecretStore::remove(service, QStringLiteral("account"));
}
