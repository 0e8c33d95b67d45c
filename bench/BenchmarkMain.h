#pragma once

// The main() of a benchmark program that needs nothing but its Qt
// application object (QCoreApplication or QApplication): the application,
// then the benchmarks. Widgets run offscreen where there is no display.
#include <QtGlobal>

#include <benchmark/benchmark.h>

template <typename Application>
int runBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
