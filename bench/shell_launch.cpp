// links: quelbo_shell quelbo_test_support Qt6::Widgets
// The application's start on an Xvfb display: a second start handing its
// folder to the running instance, and a launch until the launcher answers
// (its event loop runs, the window shown), each next to the floor of
// starting a Qt program on the same display that only makes its
// QApplication and exits. Run from build/bench/ with the program built.
//
// And the start of a project window on a small project, next to a bare Qt
// window and a bare web-engine window on a local page (bench/programs/), all
// on one display and timed alike from their own start-up trace
// (QuelboStartupTrace): "mapped" when the window is first exposed, "settled"
// when its content is on screen. For Quelbo that is the first frame the
// editor page draws after it reported main.py loaded; for the bare web
// window the first frame after the page loaded; for the bare Qt window the
// end of its first paint. Runs are interleaved at random unless
// --benchmark_enable_random_interleaving says otherwise, so a busy moment
// does not fall on one program only; each reports the median of its runs.
// QUELBO_COMPARE_PROGRAM=<another build>/bin/quelbo adds that build's
// project-window start to the same run (a branch point, say).
//
// And how long after its start each goes quiet: the whole process tree (the
// program, everything it started, and for Quelbo its Helper with what that
// started) uses no more than one clock tick of CPU in half a second, sampled
// from here (the application samples nothing of itself);
// quiet_after_shown_ms counts from its editor showing the document. Quelbo
// opens a real library, QUELBO_BENCH_LIBRARY=<a clone of one>, alone and
// with its largest module open; without it that part is skipped. When Kate
// is installed (Debian's kate), a desktop editor measured elsewhere
// (quiet 1,277 ms after its start there), it opens the same module in the
// same run, timed alike; it writes no trace, so its window counts as mapped
// once the display lists it visible.
//
// Measured on a copy of Python 3.11's standard library (651 files, one
// commit; the largest module pydoc_data/topics.py, 15,606 lines) on a
// machine shared with other builds, medians of 5 interleaved runs:
// - before the start held back the page's tokens of rows not drawn and the
//   interpreter, at a load of 14-17 on 15 cores: the module window 1,623 ms,
//   Kate 680 ms, the bare web window 434 ms, the bare Qt window 63 ms;
// - after, in four runs at a load of 6-10: the module window 801, 903, 1,352
//   and 1,377 ms (its quiet after the document showed 54-678 ms: the
//   measure is bimodal, single ticks of the application and its page after
//   the document shows, the trace's own sampler among them, deciding
//   whether a quiet half second comes early), the library alone 996 ms; in
//   the same runs the build before 1,463 ms, this build with the page's
//   script before (every row tokenized after the load) 1,409-1,487 ms, Kate
//   589-642 ms. The rest is the start up to the document on screen
//   (about 600 ms: the window maps at 250-300 ms, the page lays the
//   module's wrapped lines out in about 90 ms).
// - after the application stopped sampling its own tree while it starts
//   (this bench samples it from outside) and the page laid out the wrap only
//   of the rows in and near the view until the user's first act, at a load
//   of 20-33: the module window 2,009 ms (its document on screen at about
//   1,690 ms, quiet 323 ms after), the build before 2,887 ms (on screen at
//   about 2,040, quiet 852 ms after), Kate 1,698 ms; the library alone 2,071
//   ms (before 2,265); the bare web window 1,039 ms, the bare Qt window 97.
// - after the first window's editor page started loading before the
//   window's views were made and the application's coming to the front no
//   longer listed the project again, beside the build before, in two runs:
//   at a load of 14-18 the module window 1,265 ms (before 1,498; quiet 60
//   ms after the document showed, before 364), Kate 1,111, the library
//   alone 812 (before 1,042), the bare web window 770, the bare Qt window
//   65; at a load of 10-19 the module window 1,410 (before 1,515; quiet
//   678 ms after the document showed, before 217), Kate 950, the library
//   alone 1,514 (before 1,201), the bare web window 416, the bare Qt window
//   66. Traced alone, the module window's document showed 410 ms after the
//   window mapped (about 600 before). What splits the quiet in two is the
//   page's caret: it blinks for a second before it rests, and each half
//   second of that costs the renderer's compositor one clock tick or two.
#include "apps/quelbo/shell/QuelboSingleInstance.h"
#include "apps/quelbo/shell/QuelboStartSettling.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "support/TempHome.h"

#include "InstalledHelper.h"
#include "ProjectWindowHome.h"
#include "XvfbDisplay.h"

#include <QApplication>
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
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

QString program() { return QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo"); }

struct Display : XvfbDisplay {
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", name);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        // A cache that outlives the run, so the font cache is warm as on a
        // user's machine; everything else lives in the temporary home.
        env.insert("XDG_CACHE_HOME", QStringLiteral(QUELBO_BINARY_DIR "/bench/cache"));
        return env;
    }
};

// Sends an empty hand-over until the running instance answers it.
bool waitForAnswer(const QString &socketPath)
{
    const QByteArray message = QuelboSingleInstance::encode({}, "/");
    for (int attempt = 0; attempt < 20000; ++attempt) {
        auto fd = QuelboHelperSocket::connectTo(socketPath);
        if (!fd) {
            QThread::usleep(2000);
            continue;
        }
        QuelboHelperSocket::writeAll(*fd, message);
        pollfd poller{*fd, POLLIN, 0};
        char reply[8] = {};
        const bool answered = ::poll(&poller, 1, 60000) == 1 && ::read(*fd, reply, sizeof reply) > 0;
        ::close(*fd);
        return answered;
    }
    return false;
}

struct Running {
    Running(const Display &display, const TempHome &home)
        : socketPath(home.runtimeDir() + "/com.quelbo.macOS.app")
    {
        process.setProcessEnvironment(display.environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program(), {});
        process.waitForStarted();
        answered = waitForAnswer(socketPath);
    }
    ~Running()
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        process.waitForFinished(60000);
    }
    QString socketPath;
    QProcess process;
    bool answered = false;
};

bool runToEnd(const Display &display, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(display.environment());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program(), arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

void BM_SecondStartHandsOverItsFolder(benchmark::State &state)
{
    TempHome home;
    Display display;
    const QString folder = home.path() + "/project";
    QDir().mkpath(folder);
    Running first(display, home);
    if (!first.answered) {
        state.SkipWithError("the first instance never answered");
        return;
    }
    for (auto _ : state)
        if (!runToEnd(display, {folder})) {
            state.SkipWithError("the second start failed");
            break;
        }
}
BENCHMARK(BM_SecondStartHandsOverItsFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_LaunchUntilTheLauncherAnswers(benchmark::State &state)
{
    TempHome home;
    Display display;
    { Running warmUp(display, home); } // the first launch lays out Application Support
    for (auto _ : state) {
        // Timed from the start until the answer; quitting is not part of it.
        QElapsedTimer timer;
        timer.start();
        Running launch(display, home);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!launch.answered) {
            state.SkipWithError("the launcher never answered");
            break;
        }
    }
}
BENCHMARK(BM_LaunchUntilTheLauncherAnswers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The floor: a Qt program on the same display that only starts and exits.
void BM_ReferenceQtProgramStart(benchmark::State &state)
{
    Display display;
    const QString self = QCoreApplication::applicationFilePath();
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(display.environment());
        process.start(self, {"--qapplication-only"});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("the reference program failed");
            break;
        }
    }
}
BENCHMARK(BM_ReferenceQtProgramStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// ---- Start-up of a project window, next to the bare windows ---------------------------

qint64 monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

using benchprocess::endProcess;

// One display for every start of this part, so each program meets the same
// X server in the same state; made on first use, ended before the bench ends.
std::optional<Display> startsDisplay;

const Display &sharedDisplay()
{
    if (!startsDisplay)
        startsDisplay.emplace();
    return *startsDisplay;
}

// A home of its own for each program under test, kept from one start to the
// next as a user's is, with the Helper the program was built with running in
// it as on a user's machine (it is ended with the bench).
struct ProgramHome {
    explicit ProgramHome(const QString &program)
    {
        const QString root = dir.path();
        for (const char *folder : {"/.local/share", "/.config", "/.local/state", "/run", "/Documents"})
            QDir().mkpath(root + folder);
        QFile::setPermissions(root + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment = sharedDisplay().environment();
        environment.insert("HOME", root);
        environment.insert("XDG_DATA_HOME", root + "/.local/share");
        environment.insert("XDG_CONFIG_HOME", root + "/.config");
        environment.insert("XDG_STATE_HOME", root + "/.local/state");
        environment.insert("XDG_RUNTIME_DIR", root + "/run");
        environment.insert("XDG_DOCUMENTS_DIR", root + "/Documents");
        benchprocess::startInstalledHelper(helper, QFileInfo(program).absolutePath() + "/quelbo-helper", root, environment);
    }
    ~ProgramHome() { endProcess(helper); }
    QTemporaryDir dir;
    QStringList openedProjects;  // each opened once before it is timed
    QProcessEnvironment environment;
    QProcess helper;
};

std::map<QString, std::unique_ptr<ProgramHome>> programHomes;

// A small project: main.py (which the window opens), a module, a test, a
// README and a requirements file.
QString smallProject()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        const QString root = dir.path() + "/project";
        QDir().mkpath(root + "/tests");
        auto write = [&root](const QString &name, const QByteArray &text) {
            QFile file(root + "/" + name);
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        QByteArray main = "\"\"\"A small command-line tool: counts words in the files it is given.\"\"\"\n\n"
                          "import argparse\nimport sys\n\nfrom words import count_words, top_words\n\n\n"
                          "def main(argv=None):\n    parser = argparse.ArgumentParser(description=__doc__)\n"
                          "    parser.add_argument(\"files\", nargs=\"+\")\n    parser.add_argument(\"--top\", type=int, default=10)\n"
                          "    args = parser.parse_args(argv)\n    totals = {}\n    for name in args.files:\n"
                          "        with open(name, encoding=\"utf-8\") as handle:\n"
                          "            for word, count in count_words(handle.read()).items():\n"
                          "                totals[word] = totals.get(word, 0) + count\n"
                          "    for word, count in top_words(totals, args.top):\n        print(f\"{count:6} {word}\")\n"
                          "    return 0\n\n\nif __name__ == \"__main__\":\n    sys.exit(main())\n";
        QByteArray words = "import re\n\nWORD = re.compile(r\"[A-Za-z']+\")\n\n\n"
                           "def count_words(text):\n    counts = {}\n    for word in WORD.findall(text.lower()):\n"
                           "        counts[word] = counts.get(word, 0) + 1\n    return counts\n\n\n"
                           "def top_words(counts, n):\n    return sorted(counts.items(), key=lambda item: (-item[1], item[0]))[:n]\n";
        return write("main.py", main) && write("words.py", words)
               && write("tests/test_words.py", "from words import count_words\n\n\ndef test_counts():\n"
                                               "    assert count_words(\"a b a\") == {\"a\": 2, \"b\": 1}\n")
               && write("README.md", "# Word count\n\nCounts the words of text files.\n")
               && write("requirements.txt", "pytest\n");
    }();
    return written ? dir.path() + "/project" : QString();
}

// The local page of the bare web window: about as much text as main.py.
QString smallPage()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        QFile file(dir.path() + "/page.html");
        QByteArray lines;
        for (int line = 1; line <= 25; ++line)
            lines += "<div>" + QByteArray::number(line) + " print(\"hello\")</div>\n";
        const QByteArray page = "<!doctype html><html><head><meta charset=\"utf-8\"></head>"
                                "<body style=\"font-family: monospace\">\n" + lines + "</body></html>\n";
        return file.open(QIODevice::WriteOnly) && file.write(page) == page.size();
    }();
    return written ? dir.path() + "/page.html" : QString();
}

// The milestones of one traced start, in milliseconds from the start.
struct Milestones {
    std::optional<double> mapped;
    std::optional<double> settled;
};

// Takes the complete trace lines off `pending` and hands each milestone with
// its time in milliseconds from `start` to `seen`.
template <class Seen>
void takeMilestones(QByteArray &pending, qint64 start, Seen seen)
{
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QList<QByteArray> fields = pending.left(end).split(' ');
        pending.remove(0, end + 1);
        if (fields.size() == 3 && fields[0] == "quelbo-startup")
            seen(fields[1], double(fields[2].toLongLong() - start) / 1e6);
    }
}

// Starts a program with the start-up trace on and reads its milestones until
// it settles (or a minute passes); a program still running then is ended.
Milestones traceStart(const QString &program, const QStringList &arguments, QProcessEnvironment environment)
{
    environment.insert("QUELBO_STARTUP_TRACE", "1");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    Milestones milestones;
    QByteArray pending;
    const qint64 start = monotonicNs();
    process.start(program, arguments);
    QElapsedTimer limit;
    limit.start();
    while (!milestones.settled && limit.elapsed() < 60000) {
        if (!process.waitForReadyRead(1000) && process.state() == QProcess::NotRunning)
            break;
        pending += process.readAllStandardError();
        takeMilestones(pending, start, [&](const QByteArray &milestone, double ms) {
            if (milestone == "window-mapped")
                milestones.mapped = ms;
            // Quelbo's content is on screen at "document-shown", before it
            // settles; the bare windows say "settled" then.
            else if (milestone == "document-shown" || milestone == "settled")
                milestones.settled = ms;
        });
    }
    endProcess(process);
    return milestones;
}

void reportStart(benchmark::State &state, const Milestones &milestones)
{
    state.SetIterationTime(*milestones.settled / 1e3);
    state.counters["mapped_ms"] = *milestones.mapped;
    state.counters["settled_ms"] = *milestones.settled;
}

// The program's home, made on first use. The first start of a project lays
// out the application's folders and the project's workspace state; a user's
// every later start finds them.
ProgramHome &warmHome(const QString &program, const QString &project)
{
    std::unique_ptr<ProgramHome> &home = programHomes[program];
    if (!home)
        home = std::make_unique<ProgramHome>(program);
    if (!home->openedProjects.contains(project)) {
        home->openedProjects.append(project);
        traceStart(program, {project}, home->environment);
    }
    return *home;
}

// Each iteration starts the program once (`start`), until one fails to come
// as far as `reached` says.
template <class Start, class Reached, class Report>
void timeStarts(benchmark::State &state, Start start, Reached reached, Report report, const char *failure)
{
    for (auto _ : state) {
        const auto result = start();
        if (!reached(result)) {
            state.SkipWithError(failure);
            return;
        }
        report(state, result);
    }
}

bool showedContent(const Milestones &milestones) { return milestones.mapped && milestones.settled; }

// Quelbo opening the small project from its command line, as
// `make run PROJECT=...` does.
void startProjectWindow(benchmark::State &state, const QString &program)
{
    ProgramHome &home = warmHome(program, smallProject());
    timeStarts(state, [&] { return traceStart(program, {smallProject()}, home.environment); }, showedContent, reportStart,
               "the project window never showed main.py");
}

void startBareWindow(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    timeStarts(state, [&] { return traceStart(program, arguments, sharedDisplay().environment()); }, showedContent,
               reportStart, "the bare window never settled");
}

// ---- Quiet after the start ---------------------------------------------------------

struct QuietStart {
    std::optional<double> mapped;  // ms from the start
    std::optional<double> shown;   // Quelbo's editor has its document on screen
    std::optional<double> settled;
    std::optional<double> quiet;   // when the quiet half second began
};

QuietStart traceQuiet(const QString &program, const QStringList &arguments, QProcessEnvironment environment,
                      QList<qint64> alsoWatched, bool traced = true)
{
    constexpr qint64 sampleNs = 50'000'000;
    environment.insert("QUELBO_STARTUP_TRACE", "1");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    QuietStart result;
    QByteArray pending;
    const qint64 start = monotonicNs();
    const qint64 before = QuelboStartSettling::processTreeTicks(alsoWatched);
    process.start(program, arguments);
    alsoWatched.append(process.processId());
    std::vector<QuelboStartSettling::CpuSample> samples;
    // Until the tree is quiet and the program showed its content (or has
    // not five seconds after).
    const auto done = [&] {
        return result.quiet
               && (result.shown || result.settled || monotonicNs() - start > qint64((*result.quiet + 5000) * 1e6));
    };
    while (!done() && monotonicNs() - start < 60'000'000'000) {
        process.waitForReadyRead(int(sampleNs / 1'000'000));
        pending += process.readAllStandardError();
        takeMilestones(pending, start, [&](const QByteArray &milestone, double ms) {
            if (milestone == "window-mapped")
                result.mapped = ms;
            else if (milestone == "document-shown")
                result.shown = ms;
            else if (milestone == "settled")
                result.settled = ms;
        });
        if (process.state() == QProcess::NotRunning)
            break;
        samples.push_back({(monotonicNs() - start) / 1'000'000, QuelboStartSettling::processTreeTicks(alsoWatched) - before});
        if (!traced && !result.mapped && projectwindow::showsWindow(environment, process.processId()))
            result.mapped = double(monotonicNs() - start) / 1e6;
        if (!result.mapped || result.quiet)
            continue;
        if (const auto quiet = QuelboStartSettling::quietSince(samples, QuelboStartSettling::quietWindowMs,
                                                               QuelboStartSettling::quietTicks, qint64(*result.mapped)))
            result.quiet = double(*quiet);
    }
    endProcess(process);
    return result;
}

void reportQuiet(benchmark::State &state, const QuietStart &start)
{
    state.SetIterationTime(*start.quiet / 1e3);
    state.counters["mapped_ms"] = *start.mapped;
    state.counters["quiet_ms"] = *start.quiet;
    state.counters["quiet_after_map_ms"] = *start.quiet - *start.mapped;
    if (start.settled)
        state.counters["settled_ms"] = *start.settled;
    if (start.shown)
        state.counters["quiet_after_shown_ms"] = *start.quiet - *start.shown;
}

bool wentQuiet(const QuietStart &start) { return start.mapped && start.quiet; }

// The library's largest Python file outside hidden folders: the module a
// user of a big project has open.
QString largestModule(const QString &library)
{
    QString largest;
    qint64 size = -1;
    QDirIterator walk(library, {"*.py"}, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo file(walk.next());
        if (!file.filePath().mid(library.size()).contains(QLatin1String("/.")) && file.size() > size) {
            size = file.size();
            largest = file.filePath();
        }
    }
    return largest;
}

// The library's window, with its largest module open when `withModule`:
// the window then goes quiet once its editor page has shown the module.
void quietProjectWindow(benchmark::State &state, const QString &program, bool withModule)
{
    const QString library = qEnvironmentVariable("QUELBO_BENCH_LIBRARY");
    if (library.isEmpty() || !QFileInfo(library).isDir()) {
        state.SkipWithError("QUELBO_BENCH_LIBRARY names no folder");
        return;
    }
    const QStringList arguments = withModule ? QStringList{library, largestModule(library)} : QStringList{library};
    ProgramHome &home = warmHome(program, library);
    timeStarts(state, [&] { return traceQuiet(program, arguments, home.environment, {home.helper.processId()}); },
               wentQuiet, reportQuiet, "the project window never went quiet");
}

// The desktop editor Quelbo is timed beside, when it is installed: its
// own home kept from start to start (its first start, untimed, builds its
// caches there), the library's largest module on its command line, and a
// window found on the display instead of a trace. Its "quiet" is timed as
// Quelbo's; it writes no "settled".
void quietKateWindow(benchmark::State &state, const QString &kate)
{
    const QString library = qEnvironmentVariable("QUELBO_BENCH_LIBRARY");
    if (library.isEmpty() || !QFileInfo(library).isDir()) {
        state.SkipWithError("QUELBO_BENCH_LIBRARY names no folder");
        return;
    }
    const QStringList arguments{"-n", largestModule(library)};
    std::unique_ptr<ProgramHome> &home = programHomes[kate];
    if (!home) {
        home = std::make_unique<ProgramHome>(kate);
        traceQuiet(kate, arguments, home->environment, {}, false);
    }
    timeStarts(state, [&] { return traceQuiet(kate, arguments, home->environment, {}, false); }, wentQuiet, reportQuiet,
               "the editor never showed a window or never went quiet");
}

void quietBareWindow(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    timeStarts(state, [&] { return traceQuiet(program, arguments, sharedDisplay().environment(), {}); }, wentQuiet,
               reportQuiet, "the bare window never went quiet");
}

void registerWindowStarts()
{
    const QString bench = QStringLiteral(QUELBO_BINARY_DIR "/bench/");
    auto add = [](const char *name, auto &&run) {
        benchmark::RegisterBenchmark(name, run)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    };
    add("BM_ProjectWindowStart", [](benchmark::State &state) { startProjectWindow(state, program()); });
    const QString compared = qEnvironmentVariable("QUELBO_COMPARE_PROGRAM");
    if (!compared.isEmpty())
        add("BM_ProjectWindowStart_Compared", [compared](benchmark::State &state) { startProjectWindow(state, compared); });
    add("BM_ReferenceBareQtWindow", [bench](benchmark::State &state) { startBareWindow(state, bench + "bare_qt_window", {}); });
    add("BM_ReferenceBareWebWindow",
        [bench](benchmark::State &state) { startBareWindow(state, bench + "bare_web_window", {smallPage()}); });
    auto addQuiet = [](const char *name, auto &&run) {
        benchmark::RegisterBenchmark(name, run)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    addQuiet("BM_LibraryWindowQuiet", [](benchmark::State &state) { quietProjectWindow(state, program(), false); });
    if (!compared.isEmpty())
        addQuiet("BM_LibraryWindowQuiet_Compared",
                 [compared](benchmark::State &state) { quietProjectWindow(state, compared, false); });
    addQuiet("BM_LibraryModuleWindowQuiet", [](benchmark::State &state) { quietProjectWindow(state, program(), true); });
    if (!compared.isEmpty())
        addQuiet("BM_LibraryModuleWindowQuiet_Compared",
                 [compared](benchmark::State &state) { quietProjectWindow(state, compared, true); });
    if (const QString kate = QStandardPaths::findExecutable(QStringLiteral("kate")); !kate.isEmpty())
        addQuiet("BM_ReferenceKateModuleWindowQuiet", [kate](benchmark::State &state) { quietKateWindow(state, kate); });
    addQuiet("BM_ReferenceBareQtWindowQuiet",
             [bench](benchmark::State &state) { quietBareWindow(state, bench + "bare_qt_window", {"--stay"}); });
    addQuiet("BM_ReferenceBareWebWindowQuiet",
             [bench](benchmark::State &state) { quietBareWindow(state, bench + "bare_web_window", {smallPage(), "--stay"}); });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--qapplication-only") {
        QApplication app(argc, argv);
        return 0;
    }
    QCoreApplication app(argc, argv);
    // Interleaved unless asked otherwise: see the top of this file.
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(arguments.begin(), arguments.end(),
                     [](const char *argument) { return QByteArray(argument).startsWith("--benchmark_enable_random_interleaving"); }))
        arguments.insert(arguments.begin() + 1, interleave);
    argc = int(arguments.size());
    argv = arguments.data();
    registerWindowStarts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Their Helpers and the display end while the application object lives.
    programHomes.clear();
    startsDisplay.reset();
    return 0;
}
