// links:
// What the application costs while nothing runs: a project window on a small
// project, settled and left alone on an Xvfb display with the Helper running,
// its processes' CPU time over 30 s read from /proc/<pid>/stat, next to a
// bare web-engine window (bench/programs/bare_web_window) showing a local
// page for the same 30 s. The application is the process itself; the web
// engine is every QtWebEngineProcess under it (zygotes and renderers); other
// children (a language server, say) are counted apart. Each counter is the
// percentage of one core. The goal is under 1 % for the application and for
// its web engine. Run from build/bench/ with everything built.
#include "XvfbDisplay.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>
#include <map>
#include <optional>
#include <unistd.h>

namespace {

constexpr int measuredSeconds = 30;
// After the window settled: the start's own background work (the Helper's
// status, the package list, the language server) is let to finish first.
constexpr int quietSeconds = 10;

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
    QString project() const { return dir.path() + "/project"; }

    QTemporaryDir dir;
    QProcessEnvironment environment;
    QProcess helper;
    QString page;
};

// A process as /proc/<pid>/stat gives it.
struct ProcessStat {
    pid_t parent = 0;
    QByteArray name;
    qint64 ticks = 0; // user and system time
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
                       fields[11].toLongLong() + fields[12].toLongLong()};
}

// The root and everything under it, by process id.
std::map<pid_t, ProcessStat> processTree(pid_t root)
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
    const auto under = [&all, root](pid_t pid) {
        for (int depth = 0; depth < 64 && pid > 1; ++depth) {
            if (pid == root)
                return true;
            const auto found = all.find(pid);
            if (found == all.end())
                return false;
            pid = found->second.parent;
        }
        return false;
    };
    for (const auto &[pid, stat] : all)
        if (under(pid))
            tree.emplace(pid, stat);
    return tree;
}

struct Shares {
    double application = 0;
    double webEngine = 0;
    double otherChildren = 0;
};

// The CPU each part of the tree used over the measured seconds, as a
// percentage of one core. A process that came or went meanwhile counts for
// the time it was seen at both ends only.
Shares measure(pid_t root)
{
    const auto before = processTree(root);
    QThread::sleep(measuredSeconds);
    const auto after = processTree(root);
    const double scale = 100.0 / (double(::sysconf(_SC_CLK_TCK)) * measuredSeconds);
    Shares shares;
    for (const auto &[pid, stat] : after) {
        const auto earlier = before.find(pid);
        const qint64 used = stat.ticks - (earlier == before.end() ? 0 : earlier->second.ticks);
        if (pid == root)
            shares.application += used * scale;
        else if (stat.name.startsWith("QtWebEngineProc"))
            shares.webEngine += used * scale;
        else
            shares.otherChildren += used * scale;
    }
    return shares;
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

void reportIdle(benchmark::State &state, QProcess &process)
{
    // Nothing reads its standard error from here on; it must not block on it.
    process.setStandardErrorFile(QProcess::nullDevice());
    QThread::sleep(quietSeconds);
    const Shares shares = measure(pid_t(process.processId()));
    state.SetIterationTime(measuredSeconds);
    state.counters["application_cpu_percent"] = shares.application;
    state.counters["web_engine_cpu_percent"] = shares.webEngine;
    state.counters["other_children_cpu_percent"] = shares.otherChildren;
}

void BM_IdleProjectWindow(benchmark::State &state)
{
    Display display;
    Home home(display);
    for (auto _ : state) {
        QProcess quelbo;
        if (!startSettled(quelbo, binary("/bin/quelbo"), {home.project()}, home.environment)) {
            state.SkipWithError("the project window never settled");
            endProcess(quelbo);
            return;
        }
        reportIdle(state, quelbo);
        endProcess(quelbo);
    }
}
BENCHMARK(BM_IdleProjectWindow)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// The reference: a bare web-engine window on a small local page.
void BM_ReferenceIdleBareWebWindow(benchmark::State &state)
{
    Display display;
    Home home(display);
    for (auto _ : state) {
        QProcess bare;
        if (!startSettled(bare, binary("/bench/bare_web_window"), {home.page, "--stay"}, home.environment)) {
            state.SkipWithError("the bare web window never settled");
            endProcess(bare);
            return;
        }
        reportIdle(state, bare);
        endProcess(bare);
    }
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
