#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <chrono>
#include <optional>
#include <vector>

#include <sys/types.h>

// The processes a child program brought about: the members of its process
// group and, transitively, every process they started that stayed in the
// group's session. A debugger's launcher, for one, puts the program it debugs
// in a process group of its own, so signalling the group alone misses it. A
// process that started a session of its own (setsid) has detached on purpose,
// like a browser a script opened, and is left alone with what it started.
namespace QuelboProcessTree {

// One process as /proc/<pid>/stat describes it.
struct Entry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
    // 'R' running, 'S' sleeping, 'Z' ended but not reaped, and so on.
    char state = 0;
    // When the process started, in clock ticks since boot; with the pid it
    // names one process, never a later one that got the same number. None
    // when the text stops before it.
    std::optional<quint64> startTime = std::nullopt;
};

// Reads the text of /proc/<pid>/stat; the command name in it may hold spaces
// and parentheses, so the fields are counted from its last ')'.
std::optional<Entry> parseStat(const QByteArray &text);

// The process with this pid now; none when there is none.
std::optional<Entry> read(pid_t pid);

// Every process now.
QList<Entry> all();

// The processes of the group and their descendants in its session, from a
// list of every process.
QList<pid_t> members(pid_t group, const QList<Entry> &processes);

// The same, read from /proc now.
QList<pid_t> members(pid_t group);

} // namespace QuelboProcessTree

// Handles (pidfds) of the processes of a tree, taken while they are known to
// be ours: a handle signals its own process and never a later one that got
// the same number, so a program that ignored SIGTERM and was orphaned when its
// parent died can still be killed after the grace.
class QuelboProcessHandles {
public:
    QuelboProcessHandles() = default;
    ~QuelboProcessHandles();
    QuelboProcessHandles(const QuelboProcessHandles &) = delete;
    QuelboProcessHandles &operator=(const QuelboProcessHandles &) = delete;

    // Adds a handle of each process of the group's tree not held yet.
    void addTree(pid_t group);
    // Signals the group and every held process.
    void signal(pid_t group, int signalNumber) const;
    // Waits until every held process has ended or the deadline passed; true
    // when all have ended.
    bool waitEnded(std::chrono::steady_clock::time_point deadline) const;
    void clear();
    bool isEmpty() const { return handles_.empty(); }

private:
    struct Handle {
        pid_t pid;
        int fd;
    };
    std::vector<Handle> handles_;
};
