#pragma once

// Python code the runner executes in the run namespace.
namespace QuelboEmbeddedPythonSource {
// Replaces input() so that a prompt is announced on standard error with the
// input marker and the answer is read from the run's standard input.
extern const char *const inputPrelude;
// Defines __thread_exec_func, the body of a run's worker thread.
extern const char *const workerScript;
// The module "_quelbo_runtime", installed once at set-up: the streams that
// route each thread's output to its run, the thread, child-process and
// sleep wrappers, and what a run restores when it ends.
extern const char *const runtimeSupport;
} // namespace QuelboEmbeddedPythonSource
