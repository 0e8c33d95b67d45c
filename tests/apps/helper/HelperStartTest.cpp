#include "StandInHelper.h"

#include <QTemporaryDir>

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Waits up to timeoutMs for the child to end; kills it if it does not, so a
// Helper that misses its stop fails the test instead of hanging it.
bool endsWithin(pid_t child, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (::waitpid(child, nullptr, WNOHANG) == child)
            return true;
        ::usleep(5000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return false;
}

// A Helper the application starts keeps none of the application's open
// descriptors: held by the Helper, the channels of the application's web
// engine would keep its processes alive after the application quit. Here the
// starter's descriptor is a pipe the Helper inherits (as it does from a
// plain fork and exec): once the starter closes its end, its reader must see
// the end of the pipe.
TEST(HelperStart, KeepsNoDescriptorOfItsStarter)
{
    TempHome home;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    int pipe[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipe), 0); // no close-on-exec: inherited
    const QByteArray program = QFile::encodeName(StandInHelper::executable());
    const QByteArray socket = QFile::encodeName(folder.path() + QStringLiteral("/helper.sock"));
    char *arguments[] = {const_cast<char *>(program.constData()), const_cast<char *>("--socket"),
                         const_cast<char *>(socket.constData()), nullptr};
    pid_t helper = 0;
    ASSERT_EQ(::posix_spawn(&helper, program.constData(), nullptr, nullptr, arguments, environ), 0);
    // Listening means it has started.
    for (int wait = 0; wait < 1000 && !QFileInfo::exists(folder.path() + QStringLiteral("/helper.sock")); ++wait)
        ::usleep(10000);
    EXPECT_TRUE(QFileInfo::exists(folder.path() + QStringLiteral("/helper.sock")));

    ::close(pipe[1]);
    pollfd reader{pipe[0], POLLIN, 0};
    char byte = 0;
    const bool ended = ::poll(&reader, 1, 5000) == 1 && ::read(pipe[0], &byte, 1) == 0;
    EXPECT_TRUE(ended) << "the Helper holds its starter's pipe";
    ::close(pipe[0]);
    ::kill(helper, SIGTERM);
    EXPECT_TRUE(endsWithin(helper, 10000));
}

// A stop signal that arrives the moment the Helper listens, before its server
// has started, still ends it.
TEST(HelperStart, AStopRightAfterItListensEndsIt)
{
    TempHome home;
    const QByteArray program = QFile::encodeName(StandInHelper::executable());
    for (int round = 0; round < 20; ++round) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString socketPath = folder.path() + QStringLiteral("/helper.sock");
        const QByteArray socket = QFile::encodeName(socketPath);
        char *arguments[] = {const_cast<char *>(program.constData()), const_cast<char *>("--socket"),
                             const_cast<char *>(socket.constData()), nullptr};
        pid_t helper = 0;
        ASSERT_EQ(::posix_spawn(&helper, program.constData(), nullptr, nullptr, arguments, environ), 0);
        for (int wait = 0; wait < 100000 && !QFileInfo::exists(socketPath); ++wait)
            ::usleep(100);
        ::kill(helper, SIGTERM);
        ASSERT_TRUE(endsWithin(helper, 10000)) << "round " << round << ": the Helper missed its stop";
    }
}

} // namespace
