#include "ShellFixture.h"

#include "apps/quelbo/shell/QuelboSingleInstance.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "support/TestProcesses.h"

#include <QSignalSpy>
#include <QTest>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

class SingleInstanceTest : public ShellTest {
protected:
    QString socketPath() const { return home.runtimeDir() + "/com.quelbo.macOS.app"; }

    // A second start runs on a thread of its own: it waits for the first
    // to answer, and the first answers from this thread's event loop.
    std::expected<QuelboSingleInstance::Role, QString> secondStart(const QStringList &arguments)
    {
        std::expected<QuelboSingleInstance::Role, QString> result = std::unexpected(QString("not run"));
        std::atomic_bool done = false;
        std::thread second([&] {
            QuelboSingleInstance instance;
            result = instance.start(socketPath(), arguments, "/work/dir");
            done = true;
        });
        while (!done)
            QTest::qWait(10);
        second.join();
        return result;
    }
};

} // namespace

TEST_F(SingleInstanceTest, ASecondStartHandsItsArgumentsToTheFirst)
{
    QuelboSingleInstance first;
    ASSERT_EQ(first.start(socketPath(), {}, "/"), QuelboSingleInstance::Role::primary);
    QSignalSpy received(&first, &QuelboSingleInstance::argumentsReceived);

    EXPECT_EQ(secondStart({"project", "quelbo://welcome"}), QuelboSingleInstance::Role::forwarded);
    QTRY_COMPARE(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), (QStringList{"project", "quelbo://welcome"}));
    EXPECT_EQ(received.at(0).at(1).toString(), "/work/dir");
    // The socket is for this user only.
    EXPECT_EQ(QFileInfo(socketPath()).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                       QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileDevice::Permissions());
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashIsTakenOver)
{
    auto stale = QuelboHelperSocket::listenOn(socketPath());
    ASSERT_TRUE(stale.has_value());
    ::close(*stale);
    ASSERT_TRUE(QFileInfo::exists(socketPath()));
    QuelboSingleInstance instance;
    EXPECT_EQ(instance.start(socketPath(), {}, "/"), QuelboSingleInstance::Role::primary);
    EXPECT_TRUE(instance.isListening());
}

TEST_F(SingleInstanceTest, AMalformedRequestIsDroppedAndTheNextStillHeard)
{
    QuelboSingleInstance first;
    ASSERT_EQ(first.start(socketPath(), {}, "/"), QuelboSingleInstance::Role::primary);
    QSignalSpy received(&first, &QuelboSingleInstance::argumentsReceived);
    auto raw = QuelboHelperSocket::connectTo(socketPath());
    ASSERT_TRUE(raw.has_value());
    ASSERT_TRUE(QuelboHelperSocket::writeAll(*raw, "{\"arguments\": [1, 2]}\n"));
    QTest::qWait(100);
    ::close(*raw);
    EXPECT_EQ(secondStart({"after"}), QuelboSingleInstance::Role::forwarded);
    QTRY_COMPARE(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{"after"});
}

TEST_F(SingleInstanceTest, ASecondStartWaitsForABusyFirstInsteadOfStartingItself)
{
    QuelboSingleInstance first;
    ASSERT_EQ(first.start(socketPath(), {}, "/"), QuelboSingleInstance::Role::primary);
    QSignalSpy received(&first, &QuelboSingleInstance::argumentsReceived);

    std::expected<QuelboSingleInstance::Role, QString> result = std::unexpected(QString("not run"));
    std::atomic_bool done = false;
    std::thread second([&] {
        QuelboSingleInstance instance;
        result = instance.start(socketPath(), {"busy-project"}, "/work/dir");
        done = true;
    });
    // The first instance's event loop stays blocked until the second start
    // has passed the longest fixed wait it has, the one after which it tells
    // the user it is waiting; it waits on.
    {
        QTemporaryFile told;
        ASSERT_TRUE(told.open());
        std::fflush(stderr);
        const int standardError = ::dup(STDERR_FILENO);
        ::dup2(told.handle(), STDERR_FILENO);
        const auto restore = qScopeGuard([&] {
            std::fflush(stderr);
            ::dup2(standardError, STDERR_FILENO);
            ::close(standardError);
        });
        EXPECT_TRUE(waitUntil([&] {
            QFile text(told.fileName());
            return text.open(QIODevice::ReadOnly) && text.readAll().contains("waiting for the running instance");
        }, 120000));
    }
    EXPECT_FALSE(done);
    while (!done)
        QTest::qWait(10);
    second.join();
    EXPECT_EQ(result, QuelboSingleInstance::Role::forwarded);
    QTRY_COMPARE(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{"busy-project"});
}

TEST_F(SingleInstanceTest, ArgumentsOverAMebibyteArriveThroughAnOwnerOnlyFile)
{
    QuelboSingleInstance first;
    ASSERT_EQ(first.start(socketPath(), {}, "/"), QuelboSingleInstance::Role::primary);
    QSignalSpy received(&first, &QuelboSingleInstance::argumentsReceived);
    const QStringList arguments{QString(3 << 20, QChar(u'a')), "quelbo://welcome"};

    std::atomic_bool done = false;
    std::expected<QuelboSingleInstance::Role, QString> result = std::unexpected(QString("not run"));
    std::thread second([&] {
        QuelboSingleInstance instance;
        result = instance.start(socketPath(), arguments, "/work/dir");
        done = true;
    });
    // Look at the file while the first has not read it yet: its event loop
    // does not run meanwhile.
    QStringList files;
    for (int waited = 0; waited < 3000 && files.isEmpty(); waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        files = QDir(home.runtimeDir()).entryList({"*.args"}, QDir::Files);
    }
    EXPECT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(home.runtimeDir() + "/" + files.value(0)).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    while (!done)
        QTest::qWait(10);
    second.join();
    EXPECT_EQ(result, QuelboSingleInstance::Role::forwarded) << (result ? "" : result.error().toStdString());
    QTRY_COMPARE(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), arguments);
    EXPECT_TRUE(QDir(home.runtimeDir()).entryList({"*.args"}, QDir::Files).isEmpty());
}

TEST_F(SingleInstanceTest, AFileNamedByAPeerOutsideTheHandOverFilesIsNeitherReadNorRemoved)
{
    QuelboSingleInstance first;
    ASSERT_EQ(first.start(socketPath(), {}, "/"), QuelboSingleInstance::Role::primary);
    QSignalSpy received(&first, &QuelboSingleInstance::argumentsReceived);
    const QString victim = home.path() + "/keep.txt";
    writeFile(victim, QuelboSingleInstance::encode({"planted"}, "/"));
    auto raw = QuelboHelperSocket::connectTo(socketPath());
    ASSERT_TRUE(raw.has_value());
    ASSERT_TRUE(QuelboHelperSocket::writeAll(*raw, "{\"argumentsFile\": \"" + victim.toUtf8() + "\"}\n"));
    QTest::qWait(200);
    ::close(*raw);
    EXPECT_TRUE(QFileInfo::exists(victim));
    EXPECT_EQ(received.size(), 0);
}

TEST_F(SingleInstanceTest, AnInstanceThatEndsWhileASecondStartWaitsIsReplacedByIt)
{
    // A listener that never answers, then goes away.
    auto listener = QuelboHelperSocket::listenOn(socketPath());
    ASSERT_TRUE(listener.has_value());
    std::atomic_bool done = false;
    std::expected<QuelboSingleInstance::Role, QString> result = std::unexpected(QString("not run"));
    std::thread starter([&] {
        QuelboSingleInstance second;
        result = second.start(socketPath(), {"project"}, "/");
        done = true;
    });
    QTest::qWait(1500);
    EXPECT_FALSE(done);
    ::close(*listener);
    while (!done)
        QTest::qWait(10);
    starter.join();
    EXPECT_EQ(result, QuelboSingleInstance::Role::primary);
}

TEST(SingleInstanceWire, RoundTripsArgumentsWithAnyCharacters)
{
    const QStringList arguments{"dir with spaces", "naïve/ünïcode", "line\nbreak", "--intent", "Run"};
    QStringList decoded;
    QString directory;
    ASSERT_TRUE(QuelboSingleInstance::decode(QuelboSingleInstance::encode(arguments, "/tmp/é"), &decoded, &directory));
    EXPECT_EQ(decoded, arguments);
    EXPECT_EQ(directory, "/tmp/é");
    EXPECT_TRUE(QuelboSingleInstance::encode(arguments, "/").endsWith('\n'));
    EXPECT_EQ(QuelboSingleInstance::encode(arguments, "/").count('\n'), 1);
    EXPECT_FALSE(QuelboSingleInstance::decode("not json", &decoded, &directory));
}
