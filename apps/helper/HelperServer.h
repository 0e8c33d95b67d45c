#pragma once

#include "apps/helper/HelperRequestRouter.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <sys/types.h>
#include <memory>

// How much the Helper takes on at once. The defaults suit the application;
// QUELBO_HELPER_LIMITS ("frame=…,connection=…,total=…,connections=…,workers=…,idle=…,threads=…,languageIdle=…",
// byte counts, numbers and seconds) lowers them, for tests of the limits themselves.
struct HelperLimits {
    std::uint32_t frameBytes = 64u * 1024u * 1024u;  // one request; more drops the connection
    qint64 connectionBytes = 128ll * 1024 * 1024;    // request bytes in flight on one connection
    qint64 totalBytes = 256ll * 1024 * 1024;         // request bytes in flight on all of them
    int connections = 64;
    // Connections beyond the cap that are still read for one status request.
    int statusConnections = 8;
    // A connection with nothing in flight that sends nothing this long is closed.
    int idleSeconds = 60;
    // A client that dropped its connection is looked at this long for its
    // end: the process of one that was killed ends a moment after its socket
    // closes.
    int clientEndSeconds = 5;
    // Threads of the Helper's own at once; 0 leaves it to the system's process limit.
    int threads = 0;
    int workers = 128;
    int queuedRequests = 1024;
    // An idle language server of a project not in use is ended after this long.
    int languageIdleSeconds = 20 * 60;

    static HelperLimits fromEnvironment();
};

// Listens on the Helper's socket, accepts clients of our own user only and
// answers requests from a bounded pool of threads, so long runs, long polls
// and stops are served side by side; replies carry their request's
// identifier. A request frame is read only once its bytes fit the budgets;
// until then its connection waits.
class HelperServer {
public:
    // Takes over a listening socket.
    HelperServer(int listenFd, QString socketPath, HelperLimits limits = HelperLimits::fromEnvironment());
    ~HelperServer();

    // Serves until a signal or a maintenance command ends it; returns why.
    HelperShutdownMode run();

    // Async-signal-safe: ends run(), also one that has not started yet, once
    // prepareStopRequests() has run.
    static void requestStop(HelperShutdownMode mode);
    // Makes requestStop() take effect from now on; called before the signal
    // handlers that stop the Helper are installed, so a signal that arrives
    // before the server exists is kept rather than lost.
    static void prepareStopRequests();

    struct Shared;

private:
    void accept();
    // Serves the connection in a place of its own, or (every place busy)
    // for one status request, or lets it wait for a place.
    void admit(int fd, pid_t pid);
    void wait(int fd, pid_t pid);
    void admitWaiting();
    bool hasPlace();
    void answerStatusOnly(int fd);

    // Connections accepted while every place was busy, oldest first; only
    // the accept loop touches them.
    struct WaitingConnection {
        int fd;
        pid_t pid;
        std::chrono::steady_clock::time_point giveUp;
    };
    std::deque<WaitingConnection> waiting_;

    int listenFd_;
    int reserveFd_ = -1;
    bool outOfDescriptors_ = false; // said once until a connection is taken again
    QString socketPath_;
    // Held by every connection and request as well: the router outlives them.
    std::shared_ptr<Shared> shared_;
};
