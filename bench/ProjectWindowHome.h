#pragma once

// What the benchmarks that leave a project window open share: a home of its
// own with the built Helper running, the project (a real library,
// QUELBO_BENCH_LIBRARY=<a clone of one>, with its first ten Python files
// open; a small written project without it), the process tree under the
// application read from /proc and named by part, and a start that waits for
// the window's content and then for its tree to go quiet.
#include "apps/quelbo/shell/QuelboStartSettling.h"

#include "InstalledHelper.h"
#include "XvfbDisplay.h"
#include "support/ProcessWakeUps.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <map>
#include <optional>
#include <vector>
#include <unistd.h>

namespace projectwindow {

inline QString binary(const char *relative) { return QStringLiteral(QUELBO_BINARY_DIR) + QLatin1String(relative); }

using Display = XvfbDisplay;

using benchprocess::endProcess;

// A home of its own, the display, and a Helper running in it as on a
// user's machine: the one built beside `program` (another build's window
// meets its own Helper), else this build's.
struct Home {
    explicit Home(const Display &display, const QString &program = QString())
    {
        const QString root = dir.path();
        for (const char *folder : {"/.local/share", "/.config", "/.local/state", "/.cache", "/run", "/Documents", "/project"})
            QDir().mkpath(root + folder);
        QFile::setPermissions(root + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display.name);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        environment.insert("QUELBO_STARTUP_TRACE", "1");
        environment.insert("HOME", root);
        environment.insert("XDG_DATA_HOME", root + "/.local/share");
        environment.insert("XDG_CONFIG_HOME", root + "/.config");
        environment.insert("XDG_STATE_HOME", root + "/.local/state");
        environment.insert("XDG_CACHE_HOME", root + "/.cache");
        environment.insert("XDG_RUNTIME_DIR", root + "/run");
        environment.insert("XDG_DOCUMENTS_DIR", root + "/Documents");
        const auto write = [&root](const QString &name, const QByteArray &text) {
            QFile file(root + "/project/" + name);
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        write("main.py", "import sys\n\n\ndef main():\n    print('hello')\n    return 0\n\n\n"
                         "if __name__ == '__main__':\n    sys.exit(main())\n");
        write("README.md", "# Idle\n\nA small project left alone.\n");
        page = root + "/page.html";
        QFile html(page);
        if (html.open(QIODevice::WriteOnly))
            html.write("<!doctype html><html><body style=\"font-family: monospace\">"
                       "<div>print(\"hello\")</div></body></html>\n");
        const QString beside = QFileInfo(program).absolutePath() + "/quelbo-helper";
        benchprocess::startInstalledHelper(helper, !program.isEmpty() && QFileInfo(beside).isExecutable() ? beside : binary("/bin/quelbo-helper"),
                                           root, environment);
    }
    ~Home() { endProcess(helper); }

    // The project and the files opened in it: the library's first ten Python
    // files, outside hidden folders, by path.
    QStringList projectArguments() const
    {
        const QString library = qEnvironmentVariable("QUELBO_BENCH_LIBRARY");
        if (library.isEmpty() || !QFileInfo(library).isDir())
            return {dir.path() + "/project", dir.path() + "/project/main.py"};
        const QString root = QFileInfo(library).absoluteFilePath();
        QStringList files;
        QDirIterator walk(root, {"*.py"}, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString file = walk.next();
            if (!file.mid(root.size()).contains(QLatin1String("/.")))
                files.append(file);
        }
        std::sort(files.begin(), files.end());
        return QStringList{root} + files.mid(0, 10);
    }

    QTemporaryDir dir;
    QProcessEnvironment environment;
    QProcess helper;
    QString page;
};

// A process as /proc gives it: its parent, its name, its CPU time and how
// often its threads gave up the processor to wait (each is a wake-up).
struct ProcessStat {
    pid_t parent = 0;
    QByteArray name;
    qint64 ticks = 0; // user and system time
    qint64 wakeUps = 0;
};

inline std::optional<ProcessStat> readStat(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readAll();
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    // After the name: state, ppid, ..., utime (14th field) and stime (15th).
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    return ProcessStat{pid_t(fields[1].toInt()), line.mid(open + 1, close - open - 1),
                       fields[11].toLongLong() + fields[12].toLongLong(), 0};
}

// Every process under the roots (the roots included), by process id.
inline std::map<pid_t, ProcessStat> processTree(const QList<pid_t> &roots)
{
    std::map<pid_t, ProcessStat> all;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (number)
            if (auto stat = readStat(pid))
                all.emplace(pid, *stat);
    }
    std::map<pid_t, ProcessStat> tree;
    const auto under = [&all, &roots](pid_t pid) {
        for (int depth = 0; depth < 64 && pid > 1; ++depth) {
            if (roots.contains(pid))
                return true;
            const auto found = all.find(pid);
            if (found == all.end())
                return false;
            pid = found->second.parent;
        }
        return false;
    };
    for (auto &[pid, stat] : all)
        if (under(pid)) {
            stat.wakeUps = processWakeUps(pid);
            tree.emplace(pid, stat);
        }
    return tree;
}

// The parts of the tree, each reported apart.
enum class Part { application, webEngine, languageServer, pythonWorker, helper, other };

constexpr std::pair<Part, const char *> partNames[] = {
    {Part::application, "application"},       {Part::webEngine, "web_engine"},
    {Part::languageServer, "language_server"}, {Part::pythonWorker, "python_worker"},
    {Part::helper, "helper"},                  {Part::other, "other"},
};

inline Part partOf(pid_t pid, const ProcessStat &stat, pid_t application, const std::map<pid_t, ProcessStat> &tree, pid_t helper)
{
    for (pid_t up = pid; up > 1;) {
        if (up == helper)
            return Part::helper;
        if (up == application)
            break;
        const auto found = tree.find(up);
        if (found == tree.end())
            break;
        up = found->second.parent;
    }
    if (pid == application)
        return Part::application;
    if (stat.name.startsWith("QtWebEngineProc"))
        return Part::webEngine;
    if (stat.name == "node")
        return Part::languageServer;
    if (stat.name.startsWith("quelbo-python"))
        return Part::pythonWorker;
    return Part::other;
}


// Whether a window of the process is on screen, for a program that writes
// no start-up trace: asked of the X server.
inline bool showsWindow(const QProcessEnvironment &environment, qint64 pid)
{
    QProcess search;
    search.setProcessEnvironment(environment);
    search.setStandardOutputFile(QProcess::nullDevice());
    search.setStandardErrorFile(QProcess::nullDevice());
    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pid)});
    return search.waitForFinished(5000) && search.exitStatus() == QProcess::NormalExit && search.exitCode() == 0;
}

// Starts the program, waits for its content on screen (Quelbo's
// "document-shown", a bare window's "settled"; for a program that writes no
// trace, `traced` false, a window of it on the display) and then for its
// process tree to go quiet, sampled from here: a sampler inside the program
// would be part of what it measures.
inline bool startSettled(QProcess &process, const QString &program, const QStringList &arguments,
                  const QProcessEnvironment &environment, bool traced = true)
{
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    process.start(program, arguments);
    QByteArray seen;
    QElapsedTimer limit;
    limit.start();
    bool shown = false;
    std::vector<QuelboStartSettling::CpuSample> samples;
    while (limit.elapsed() < 120000) {
        if (!process.waitForReadyRead(shown ? 100 : 1000) && process.state() == QProcess::NotRunning)
            return false;
        seen += process.readAllStandardError();
        shown = shown || (traced ? seen.contains("quelbo-startup document-shown") || seen.contains("quelbo-startup settled")
                                 : showsWindow(environment, process.processId()));
        // Only the tail can still hold a mark being written.
        seen = seen.right(256);
        if (!shown)
            continue;
        samples.push_back({limit.elapsed(), QuelboStartSettling::processTreeTicks({process.processId()})});
        if (QuelboStartSettling::quietSince(samples, QuelboStartSettling::quietWindowMs, QuelboStartSettling::quietTicks))
            return true;
    }
    return false;
}

} // namespace projectwindow
