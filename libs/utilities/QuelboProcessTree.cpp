/*
 * Finds the processes belonging to a child's process group through /proc and holds pidfds on them,
 * so they can be signalled and awaited. A stat line becomes an Entry in parseStat, members() picks
 * pids from a list of entries, and addTree() turns those pids into handles. The handles are a
 * snapshot: a process started later is held only after another addTree(). Call addTree() before
 * parents die, because a process in a group of its own is found only through its parent's pid.
 */
#include "libs/utilities/QuelboProcessTree.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
// This glibc's header declares its functions without C linkage.
extern "C" {
#include <sys/pidfd.h>
}
#include <unistd.h>

namespace QuelboProcessTree {

std::optional<Entry> parseStat(const QByteArray &text)
{
    // For "42 (a) b) S 1 42 42" the name is "a) b" and the split starts at "S". A line with
    // nothing before the '(' has no pid and is refused.
    const qsizetype open = text.indexOf('(');
    const qsizetype close = text.lastIndexOf(')');
    if (open <= 0 || close < open)
        return std::nullopt;
    bool ok = false;
    Entry entry;
    entry.pid = pid_t(text.left(open).trimmed().toInt(&ok));
    if (!ok)
        return std::nullopt;
    // After the name: state, parent, process group, session, and the start
    // time as the 22nd field of the line (the state being the 3rd).
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    if (fields.size() < 4 || fields[0].size() != 1)
        return std::nullopt;
    entry.state = fields[0].at(0);
    bool parentOk = false, groupOk = false, sessionOk = false;
    entry.parent = pid_t(fields[1].toInt(&parentOk));
    entry.group = pid_t(fields[2].toInt(&groupOk));
    entry.session = pid_t(fields[3].toInt(&sessionOk));
    if (!parentOk || !groupOk || !sessionOk)
        return std::nullopt;
    // The list begins at the 3rd field of the line, so the 22nd is at index 19.
    constexpr qsizetype startTimeIndex = 22 - 3;
    if (fields.size() > startTimeIndex) {
        bool ok = false;
        const quint64 startTime = fields[startTimeIndex].toULongLong(&ok);
        if (ok)
            entry.startTime = startTime;
    }
    return entry;
}

namespace {

// The stat file at the path, parsed; none when the process has gone.
std::optional<Entry> readStat(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt; // ended while we looked
    // The name is at most 16 bytes, so the line fits.
    char buffer[1024];
    ssize_t got;
    do {
        // A signal can interrupt the read, which is then repeated. The process may also end
        // between open and read; a failed or empty read gives none.
        got = ::read(fd, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    return got > 0 ? parseStat(QByteArray(buffer, got)) : std::nullopt;
}

} // namespace

std::optional<Entry> read(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    return readStat(path);
}

QList<Entry> all()
{
    QList<Entry> processes;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return {};
    char path[300];
    while (const dirent *item = ::readdir(proc)) {
        // Only names starting with a digit from 1 to 9 are processes; /proc also holds entries
        // such as "self" and "meminfo".
        if (item->d_name[0] < '1' || item->d_name[0] > '9')
            continue;
        std::snprintf(path, sizeof path, "/proc/%s/stat", item->d_name);
        if (auto entry = readStat(path))
            processes.append(*entry);
    }
    ::closedir(proc);
    return processes;
}

// Searches breadth first from the group's own processes. With group 50 in session 50, its child 60
// in group 60 is added and then 60's children; a child in session 80 is skipped and its children
// are not looked up.
QList<pid_t> members(pid_t group, const QList<Entry> &processes)
{
    if (group <= 1)
        return {};
    QList<pid_t> found;
    std::unordered_set<pid_t> taken;
    pid_t session = 0;
    std::unordered_multimap<pid_t, const Entry *> children;
    for (const Entry &entry : processes) {
        children.emplace(entry.parent, &entry);
        if (entry.group == group && taken.insert(entry.pid).second) {
            found.append(entry.pid);
            // A process group lies within one session, so it does not matter which member sets
            // this last.
            session = entry.session;
        }
    }
    // The list grows while it is walked, so it is indexed and its size is read again each turn; an
    // iterator could dangle after an append.
    for (qsizetype i = 0; i < found.size(); ++i) {
        const auto range = children.equal_range(found[i]);
        for (auto it = range.first; it != range.second; ++it) {
            const Entry &child = *it->second;
            if (child.session == session && taken.insert(child.pid).second)
                found.append(child.pid);
        }
    }
    return found;
}

QList<pid_t> members(pid_t group)
{
    if (group <= 1)
        return {};
    return members(group, all());
}

} // namespace QuelboProcessTree

QuelboProcessHandles::~QuelboProcessHandles()
{
    clear();
}

void QuelboProcessHandles::addTree(pid_t group)
{
    for (const pid_t pid : QuelboProcessTree::members(group)) {
        if (std::ranges::any_of(handles_, [pid](const Handle &handle) { return handle.pid == pid; }))
            continue;
        const int fd = ::pidfd_open(pid, 0);
        // Opening fails when the process has gone since the listing; it is then left out.
        if (fd >= 0)
            handles_.push_back({pid, fd});
    }
}

void QuelboProcessHandles::signal(pid_t group, int signalNumber) const
{
    // A negative pid addresses a whole group. The guard matters because kill(-1) would reach every
    // process we may signal, and kill(0) our own group.
    if (group > 1)
        ::kill(-group, signalNumber);
    for (const Handle &handle : handles_)
        ::pidfd_send_signal(handle.fd, signalNumber, nullptr, 0);
}

bool QuelboProcessHandles::waitEnded(std::chrono::steady_clock::time_point deadline) const
{
    std::vector<pollfd> waiting;
    for (const Handle &handle : handles_)
        waiting.push_back({handle.fd, POLLIN, 0});
    while (!waiting.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // A pidfd becomes readable when its process ends. Each wait is at most one second, which
        // keeps the value within int, and the deadline is checked again afterwards.
        const int ready = ::poll(waiting.data(), waiting.size(), int(std::min<qint64>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            return false;
        std::erase_if(waiting, [](const pollfd &fd) { return fd.revents != 0; });
    }
    return true;
}

void QuelboProcessHandles::clear()
{
    for (const Handle &handle : handles_)
        ::close(handle.fd);
    // Emptied after closing, so a later clear() or the destructor does not close the same numbers
    // again.
    handles_.clear();
}
