#include "libs/platform/QuelboSecretStore.h"
#include "support/AwaitFuture.h"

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
    auto first = awaitFuture(QuelboSecretStore::write(service, QStringLiteral("account"), QByteArray("s3cret\0\xff", 8)));
    if (!first && first.error() == QuelboSecretStoreError::unavailable)
        FAIL() << "needs a Secret Service: run under make test (D-Bus session with gnome-keyring)";
    ASSERT_TRUE(first);
    EXPECT_EQ(awaitFuture(QuelboSecretStore::read(service, QStringLiteral("account"))), QByteArray("s3cret\0\xff", 8));
    ASSERT_TRUE(awaitFuture(QuelboSecretStore::write(service, QStringLiteral("account"), "second")));
    EXPECT_EQ(awaitFuture(QuelboSecretStore::read(service, QStringLiteral("account"))), QByteArray("second"));
    // Accounts and services are separate entries.
    EXPECT_EQ(awaitFuture(QuelboSecretStore::read(service, QStringLiteral("other"))).error(), QuelboSecretStoreError::notFound);
    EXPECT_EQ(awaitFuture(QuelboSecretStore::read(freshService(), QStringLiteral("account"))).error(), QuelboSecretStoreError::notFound);
    ASSERT_TRUE(awaitFuture(QuelboSecretStore::remove(service, QStringLiteral("account"))));
    EXPECT_EQ(awaitFuture(QuelboSecretStore::read(service, QStringLiteral("account"))).error(), QuelboSecretStoreError::notFound);
}

TEST(QuelboSecretStoreTest, WorksFromAWorkerThread)
{
    const QString service = freshService();
    auto future = QtConcurrent::run([service] {
        // A worker may simply wait: the jobs are queued to the main thread.
        auto written = QuelboSecretStore::write(service, QStringLiteral("account"), "from a worker").result();
        if (!written)
            return std::expected<QByteArray, QuelboSecretStoreError>(std::unexpected(written.error()));
        return QuelboSecretStore::read(service, QStringLiteral("account")).result();
    });
    // The jobs run on this (main) thread while the worker waits.
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto result = future.result();
    if (!result && result.error() == QuelboSecretStoreError::unavailable)
        FAIL() << "needs a Secret Service: run under make test (D-Bus session with gnome-keyring)";
    EXPECT_EQ(result, QByteArray("from a worker"));
    awaitFuture(QuelboSecretStore::remove(service, QStringLiteral("account")));
}

TEST(QuelboSecretStoreTest, CallsOnTheMainThreadReturnBeforeTheServiceAnswers)
{
    // The answer comes through this thread's event loop, so a call that
    // waited for it here would stall the window for a D-Bus round trip.
    const QString service = freshService();
    auto written = QuelboSecretStore::write(service, QStringLiteral("account"), "later");
    EXPECT_FALSE(written.isFinished());
    const auto outcome = awaitFuture(written);
    if (!outcome && outcome.error() == QuelboSecretStoreError::unavailable)
        FAIL() << "needs a Secret Service: run under make test (D-Bus session with gnome-keyring)";
    auto read = QuelboSecretStore::read(service, QStringLiteral("account"));
    EXPECT_FALSE(read.isFinished());
    EXPECT_EQ(awaitFuture(read), QByteArray("later"));
    EXPECT_TRUE(awaitFuture(QuelboSecretStore::remove(service, QStringLiteral("account"))));
}
