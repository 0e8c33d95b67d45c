#pragma once

#include "apps/quelbo/project/QuelboProfilerRunResult.h"
#include "QuelboProjectToolError.h"
#include "QuelboToolchainCapability.h"

#include "libs/helper_protocol/QuelboHelperRunTypes.h"
#include "apps/quelbo/project/QuelboProjectTask.h"
#include "apps/quelbo/project/QuelboRunConfiguration.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

class QuelboHelperClient;

// Python tools run for a project: rope and the formatters on a scratch copy
// of the editor's text, Python modules in the embedded interpreter, toolchain
// executables through the bounded runner, and the same work through Quelbo
// Helper when the Helper is usable.
//
// The QFuture operations may be called from any thread and finish on the
// tool pool; the main thread's event loop must run meanwhile, because the
// embedded interpreter answers there. The blocking operations (runModule,
// runScript, runTool, ...) must not be called on the main thread.
namespace QuelboProjectToolExecutor {

template <typename T>
using Result = std::expected<T, QuelboProjectToolError>;

using ProjectTaskResult = QuelboHelperWire::ProjectTaskResult;
using CoverageRunResult = QuelboHelperWire::CoverageRunResult;

struct ProcessOutput {
    int exitCode = 0;
    QString stdoutText;
    QString stderrText;
};

struct TransformResult {
    QString text;
    QString toolLabel;  // "bundled Rope", "bundled Ruff", "project Ruff", "bundled Black", "bundled isort"
};

using ProfilerRunResult = QuelboProfilerRunResult;

// The operations that may ask the Helper are given the client to ask: the
// window's, so a window (or a test) reaches only the Helper it was given.
// A status came back with ok and authenticated.
bool helperIsUsable(QuelboHelperClient &helper);

// --- Shared set-up -------------------------------------------------------------
// A private (0700) folder "Quelbo-<kind>-<UUID>" in the temporary folder.
Result<QString> makeScratchDirectory(const QString &kind);
void removeScratchDirectory(const QString &path);
// A toolchain executable, no input, 30 seconds; output decoded as UTF-8
// (undecodable bytes give the empty text).
Result<ProcessOutput> runTool(const QString &executablePath, const QStringList &arguments,
                              const QString &workingDirectory);
QuelboProjectToolError unavailableError(QuelboToolchainCapability capability);

// --- Module runner ---------------------------------------------------------------
// Runs a module as python -m would, in the embedded interpreter, with a
// 60-second limit; the modules it imported are dropped afterwards.
Result<ProcessOutput> runModule(const QString &module, const QStringList &arguments, const QString &projectPath,
                                bool addsProjectToImportPath);
// The script built for runModule, or why it cannot be.
std::expected<QString, QString> moduleRunnerScript(const QString &module, const QStringList &arguments,
                                                   const QString &projectPath, bool addsProjectToImportPath);
// Runs the script, interrupting it when it overruns the limit.
Result<ProcessOutput> runScript(const QString &script, double timeoutSeconds,
                                const std::optional<QString> &projectPath = std::nullopt);
// The captured texts made into an output: the last exit-code marker line
// decides and is removed; standard output is trimmed.
ProcessOutput processOutputFromCapture(const QString &stdoutText, const QString &stderrText);

// --- Buffer transforms -----------------------------------------------------------
// Selection offsets count UTF-16 code units.
QFuture<Result<TransformResult>> extractWithRope(const QString &text, int selectionStart, int selectionLength,
                                                 const QString &filePath, bool extractsMethod, const QString &newName);
QFuture<Result<TransformResult>> transformWithRuff(QuelboHelperClient &helper, const QString &text, const QString &filePath,
                                                   const QString &projectPath, bool organizesImports,
                                                   const std::optional<QString> &customInterpreterPath);
// Reformat Code with black, Optimize Imports with isort, both of the toolchain.
QFuture<Result<TransformResult>> formatWithToolchain(const QString &text, const QString &filePath,
                                                     const QString &projectPath, bool organizesImports);

// --- Project tasks, coverage, profiler --------------------------------------------
QFuture<Result<ProjectTaskResult>> runProjectTask(QuelboHelperClient &helper, QuelboProjectTask task, const QString &projectPath,
                                                  const QStringList &extraArguments, bool tracksActiveRun,
                                                  const std::optional<QString> &customInterpreterPath);
// Blocking; never fails.
void primeHelperAnalysis(QuelboHelperClient &helper, const QString &projectPath, const std::optional<QString> &customInterpreterPath);
// Forgets which projects were primed (tests).
void resetPrimedAnalysisKeys();

extern const QString coverageOmitOption;
// The request ID, when given, is the one the Helper's run can be stopped by.
QFuture<Result<CoverageRunResult>> runCoverage(QuelboHelperClient &helper, const QString &projectPath, const std::optional<QString> &currentFilePath,
                                               bool usePytest, const std::optional<QString> &customInterpreterPath,
                                               const std::optional<QString> &requestID = std::nullopt);

// The script sent to the Helper for one profiled run, or why it cannot be.
std::expected<QString, QString> profilerScript(const QString &targetPath, const QString &workingDirectory,
                                               const QStringList &arguments);
// Reads the report out of the run's output.
Result<ProfilerRunResult> profilerResult(const QString &stdoutText, const QString &stderrText);
// The request ID, when given, is the one the Helper's run can be stopped by.
QFuture<Result<ProfilerRunResult>> runProfiler(QuelboHelperClient &helper, const QString &projectPath, const QString &targetPath,
                                               const QuelboRunConfiguration &configuration,
                                               const std::optional<QString> &customInterpreterPath,
                                               const std::optional<QString> &requestID = std::nullopt);

} // namespace QuelboProjectToolExecutor
