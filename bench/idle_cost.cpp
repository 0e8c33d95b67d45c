// links:
// What the application costs while nothing runs: a project window left alone
// on an Xvfb display with the Helper running, two minutes after it settled,
// each process's CPU time over a minute read from /proc/<pid>/stat and how
// often its threads woke (voluntary context switches), next to a bare Qt
// window and a bare web-engine window (bench/programs/) left alone as long.
// The project is a real library, QUELBO_BENCH_LIBRARY=<a clone of one>, with
// its first ten Python files open (a small written project without it). Each
// share is the percentage of one core: the application itself; its web
// engine (every QtWebEngineProcess under it: zygotes and renderers); the
// language server (node); the Python worker; the Helper with everything it
// started; the total of the tree. The goal is under 1 % in total. The
// proportional memory of the application's tree with the files open is
// reported beside it. QUELBO_IDLE_SECONDS shortens the two minutes;
// QUELBO_COMPARE_PROGRAM=<another build>/bin/quelbo adds that build's project
// window to the same run (a branch point, say). Run from build/bench/ with
// everything built.
#include "XvfbDisplay.h"
#include "support/ProcessWakeUps.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <optional>
#include <unistd.h>

namespace {

constexpr int measuredSeconds = 60;

// After the window settled: the start's own background work (the Helper's
// status, the package list, the language server's first analysis) is long
// done, as it is for a window a user left open.
int idleSeconds()
{
    bool given = false;
    const int seconds = qEnvironmentVariableIntValue("QUELBO_IDLE_SECONDS", &given);
    return given && seconds >= 0 ? seconds : 120;
}

QString binary(const char *relative) { return QStringLiteral(QUELBO_BINARY_DIR) + QLatin1String(relative); }

using Display = XvfbDisplay;

void endProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(60000))
        process.kill();
    process.waitForFinished();
}

// A home of its own, the display, and the built Helper running in it as on
// a user's machine.
struct Home {
    explicit Home(const Display &display)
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
        const QString installed = root + "/.local/share/QuelboHelper/bin/quelbo-helper";
        if (QDir().mkpath(QFileInfo(installed).absolutePath()) && QFile::copy(binary("/bin/quelbo-helper"), installed)) {
            helper.setProcessEnvironment(environment);
            helper.setStandardOutputFile(QProcess::nullDevice());
            helper.setStandardErrorFile(QProcess::nullDevice());
            helper.start(installed, {});
            for (int wait = 0; wait < 300 && !QFileInfo::exists(root + "/run/com.quelbo.macOS.helper"); ++wait)
                QThread::msleep(10);
        }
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

std::optional<ProcessStat> readStat(pid_t pid)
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
std::map<pid_t, ProcessStat> processTree(const QList<pid_t> &roots)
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

Part partOf(pid_t pid, const ProcessStat &stat, pid_t application, const std::map<pid_t, ProcessStat> &tree, pid_t helper)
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

struct Share {
    double cpuPercent = 0;
    double wakeUpsPerSecond = 0;
};

// The CPU each part of the tree used over the measured seconds, as a
// percentage of one core, and how often it woke. A process that came or went
// meanwhile counts for the time it was seen at both ends only.
std::map<Part, Share> measure(pid_t application, pid_t helper)
{
    const QList<pid_t> roots{application, helper};
    const auto before = processTree(roots);
    QThread::sleep(measuredSeconds);
    const auto after = processTree(roots);
    const double scale = 100.0 / (double(::sysconf(_SC_CLK_TCK)) * measuredSeconds);
    std::map<Part, Share> shares;
    for (const auto &[pid, stat] : after) {
        const auto earlier = before.find(pid);
        const bool seen = earlier != before.end() && earlier->second.name == stat.name;
        Share &share = shares[partOf(pid, stat, application, after, helper)];
        share.cpuPercent += double(stat.ticks - (seen ? earlier->second.ticks : 0)) * scale;
        share.wakeUpsPerSecond += double(stat.wakeUps - (seen ? earlier->second.wakeUps : 0)) / measuredSeconds;
    }
    return shares;
}

// The proportional set size of the application and everything under it, in
// megabytes.
double treeMemoryMB(pid_t application)
{
    double kilobytes = 0;
    for (const auto &[pid, stat] : processTree({application})) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n'))
            if (line.startsWith("Pss:"))
                kilobytes += line.mid(4).trimmed().split(' ').value(0).toDouble();
    }
    return kilobytes / 1024;
}

// Starts the program and waits for its "settled" start-up mark.
bool startSettled(QProcess &process, const QString &program, const QStringList &arguments,
                  const QProcessEnvironment &environment)
{
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    process.start(program, arguments);
    QByteArray seen;
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 120000) {
        if (!process.waitForReadyRead(1000) && process.state() == QProcess::NotRunning)
            return false;
        seen += process.readAllStandardError();
        if (seen.contains("quelbo-startup settled"))
            return true;
        // Only the tail can still hold a mark being written.
        seen = seen.right(256);
    }
    return false;
}

void reportIdle(benchmark::State &state, QProcess &process, const Home &home)
{
    // Nothing reads its standard error from here on; it must not block on it.
    process.setStandardErrorFile(QProcess::nullDevice());
    QThread::sleep(idleSeconds());
    const pid_t application = pid_t(process.processId());
    const auto shares = measure(application, pid_t(home.helper.processId()));
    state.SetIterationTime(measuredSeconds);
    Share total;
    for (const auto &[part, name] : partNames) {
        const auto found = shares.find(part);
        const Share share = found == shares.end() ? Share() : found->second;
        state.counters[std::string(name) + "_cpu_percent"] = share.cpuPercent;
        state.counters[std::string(name) + "_wakeups_per_s"] = share.wakeUpsPerSecond;
        total.cpuPercent += share.cpuPercent;
        total.wakeUpsPerSecond += share.wakeUpsPerSecond;
    }
    state.counters["total_cpu_percent"] = total.cpuPercent;
    state.counters["total_wakeups_per_s"] = total.wakeUpsPerSecond;
    state.counters["tree_pss_mb"] = treeMemoryMB(application);
}

// The program, started with the arguments its home gives, left alone.
template <class Arguments>
void idleWindow(benchmark::State &state, const QString &program, Arguments arguments, const char *failure)
{
    Display display;
    Home home(display);
    for (auto _ : state) {
        QProcess process;
        if (!startSettled(process, program, arguments(home), home.environment)) {
            state.SkipWithError(failure);
            endProcess(process);
            return;
        }
        reportIdle(state, process, home);
        endProcess(process);
    }
}

// The project window with its files open.
void BM_IdleProjectWindow(benchmark::State &state)
{
    idleWindow(state, binary("/bin/quelbo"), [](const Home &home) { return home.projectArguments(); },
               "the project window never settled");
}
BENCHMARK(BM_IdleProjectWindow)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

void BM_IdleProjectWindow_Compared(benchmark::State &state)
{
    const QString compared = qEnvironmentVariable("QUELBO_COMPARE_PROGRAM");
    if (compared.isEmpty()) {
        state.SkipWithError("QUELBO_COMPARE_PROGRAM names no program");
        return;
    }
    idleWindow(state, compared, [](const Home &home) { return home.projectArguments(); },
               "the compared project window never settled");
}
BENCHMARK(BM_IdleProjectWindow_Compared)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// The references: a bare Qt window, and a bare web-engine window on a small
// local page, each in a home of its own with a Helper as the application has.
void BM_ReferenceIdleBareQtWindow(benchmark::State &state)
{
    idleWindow(state, binary("/bench/bare_qt_window"), [](const Home &) { return QStringList{"--stay"}; },
               "the bare Qt window never settled");
}
BENCHMARK(BM_ReferenceIdleBareQtWindow)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

void BM_ReferenceIdleBareWebWindow(benchmark::State &state)
{
    idleWindow(state, binary("/bench/bare_web_window"), [](const Home &home) { return QStringList{home.page, "--stay"}; },
               "the bare web window never settled");
}
BENCHMARK(BM_ReferenceIdleBareWebWindow)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) {
        fprintf(stderr, "Xvfb is not installed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
