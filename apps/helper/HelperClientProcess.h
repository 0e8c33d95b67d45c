#pragma once

#include <QtGlobal>

#include <chrono>

#include <sys/types.h>

// The client process a request came from. What a client starts and keeps
// beyond its request (debug sessions, streaming runs, terminals) and the
// programs of its requests are recorded under its identity, so that all of it
// ends when that process is gone: an application that crashed or was killed
// leaves nothing running behind it. A connection that merely dropped while
// its process lives on (the client reconnects) ends nothing.
namespace HelperClientProcess {

// Stable for one process across all of its connections and never the same
// for two processes, even when the system reuses a process number.
using Id = quint64;

// The identity of a running process; 0 when it cannot be read (gone already).
Id identify(pid_t pid);
// The process number an identity was made from.
pid_t processNumber(Id client);

// The client of the request this thread serves; 0 outside a request.
Id current();

// Makes `client` the current client of this thread while it lives.
class Scope {
public:
    explicit Scope(Id client);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    Id previous_;
};

// True once the client was found gone. What is started for it after that
// (a request it sent just before it died) is ended at once.
bool hasEnded(Id client);
void markEnded(Id client);

// A pidfd of the client's process, or -1: with errno ESRCH when that process
// is gone (also when its number now belongs to another process).
int openHandle(Id client);

// Waits until the process behind the pidfd has ended, at most for `wait`.
bool waitForEnd(int pidfd, std::chrono::milliseconds wait);

} // namespace HelperClientProcess
