#pragma once

// The start of a benchmark program over the embedded interpreter, once its
// application object exists: the application name and resources, the
// reference's environment (captured before the interpreter sets its own),
// the program's own preparation, the interpreter, then the benchmarks and
// the program's own clean-up. Leaves without the interpreter's teardown (it
// is never finalised).
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"

#include "PythonSubprocess.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

inline int runEmbeddedBenchmarks(int argc, char **argv, const std::function<bool()> &prepare = {},
                                 const std::function<void()> &finish = {})
{
    QCoreApplication::setApplicationName(QStringLiteral("Quelbo"));
    if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
        qputenv("QUELBO_RESOURCES", QCoreApplication::applicationDirPath().toUtf8() + "/../share/quelbo");
    PythonSubprocess::captureBaselineEnvironment();
    if (prepare && !prepare())
        return 1;
    QuelboEmbeddedPython::shared().initializePython();
    if (!QuelboEmbeddedPython::shared().isInitialized())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (finish)
        finish();
    std::fflush(stdout);
    std::_Exit(0);
}
