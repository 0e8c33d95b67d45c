#pragma once

#include "apps/helper/HelperRequestRouter.h"

#include <QString>

#include <atomic>

// Listens on the Helper's socket, accepts clients of our own user only and
// answers every request on a thread of its own, so long runs, long polls and
// stops are served side by side; replies carry their request's identifier.
class HelperServer {
public:
    // Takes over a listening socket.
    HelperServer(int listenFd, QString socketPath);
    ~HelperServer();

    // Serves until a signal or a maintenance command ends it; returns why.
    HelperShutdownMode run();

    // Async-signal-safe: ends run().
    static void requestStop(HelperShutdownMode mode);

private:
    void accept();

    int listenFd_;
    QString socketPath_;
    HelperRequestRouter router_;
};
