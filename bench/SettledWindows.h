#pragma once

// The windows the start benches compare, each started in a home of its own on
// a display of its own and measured once it has settled: the project window,
// a program named by QUELBO_COMPARE_PROGRAM (another build), a bare Qt window
// and a bare web window. Each bench says what it reads of a settled process.

#include "ProjectWindowHome.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>

namespace projectwindow {

using SettledReport = std::function<void(benchmark::State &, QProcess &, const Home &)>;

template <class Arguments>
void measureSettled(benchmark::State &state, const QString &program, Arguments arguments, const char *failure,
                    const SettledReport &report, bool traced = true)
{
    Display display;
    Home home(display, program);
    for (auto _ : state) {
        QProcess process;
        if (!startSettled(process, program, arguments(home), home.environment, traced)) {
            state.SkipWithError(failure);
            endProcess(process);
            return;
        }
        report(state, process, home);
        endProcess(process);
    }
}

// Registers the four windows as `<project>`, `<project>_Compared`,
// `<bareQt>` and `<bareWeb>`, and, when `kate` is named and Debian's kate is
// installed, the desktop editor Kate opening the project's files (in a new
// instance, its window found on the display) as `<kate>`.
inline void registerSettledWindows(const std::string &project, const std::string &bareQt, const std::string &bareWeb,
                                   SettledReport report, const std::string &kate = {})
{
    const auto add = [](const std::string &name, auto run) {
        benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
    };
    add(project, [report](benchmark::State &state) {
        measureSettled(state, binary("/bin/quelbo"), [](const Home &home) { return home.projectArguments(); },
                       "the project window never settled", report);
    });
    add(project + "_Compared", [report](benchmark::State &state) {
        const QString compared = qEnvironmentVariable("QUELBO_COMPARE_PROGRAM");
        if (compared.isEmpty()) {
            state.SkipWithError("QUELBO_COMPARE_PROGRAM names no program");
            return;
        }
        measureSettled(state, compared, [](const Home &home) { return home.projectArguments(); },
                       "the compared project window never settled", report);
    });
    add(bareQt, [report](benchmark::State &state) {
        measureSettled(state, binary("/bench/bare_qt_window"), [](const Home &) { return QStringList{"--stay"}; },
                       "the bare Qt window never settled", report);
    });
    if (const QString editor = QStandardPaths::findExecutable(QStringLiteral("kate")); !kate.empty() && !editor.isEmpty())
        add(kate, [report, editor](benchmark::State &state) {
            measureSettled(state, editor, [](const Home &home) { return QStringList{"-n"} + home.projectArguments().mid(1); },
                           "the desktop editor never showed a window or never went quiet", report, false);
        });
    add(bareWeb, [report](benchmark::State &state) {
        measureSettled(state, binary("/bench/bare_web_window"),
                       [](const Home &home) { return QStringList{home.page, "--stay"}; }, "the bare web window never settled",
                       report);
    });
}

// The benches' main: Xvfb is needed for every window.
inline int runSettledWindowBenches(int argc, char **argv)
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

} // namespace projectwindow
