#pragma once

#include "QuelboCoverageEntry.h"
#include "QuelboCoverageLineData.h"
#include "QuelboTestCaseResult.h"

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"
#include "apps/quelbo/project/QuelboProjectTask.h"
#include "apps/quelbo/project/QuelboProfilerRunResult.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

// What the project's tools found: the tests and their results, the
// coverage report with its line data for the editor, the profile, the
// problems of the last analysis and the project task that runs. It changes
// only through its operations, each followed by changed(); the runs
// themselves happen elsewhere and report here.
class QuelboToolResultsModel : public QObject {
    Q_OBJECT
public:
    struct State {
        QList<QuelboTestCaseResult> testResults;
        // The results of the last run alone: all of testResults after a run
        // of every test, only the selection's after a run of selected tests.
        QList<QuelboTestCaseResult> lastTestRunResults;
        QString testOutput;
        bool testsRunning = false;
        std::optional<qint64> testExitCode;
        QList<QuelboCoverageEntry> coverageEntries;
        QString coverageOutput;
        bool coverageRunning = false;
        std::optional<qint64> coverageExitCode;
        bool showCoverageInEditor = false;
        QHash<QString, QuelboCoverageLineData> coverageLineData; // by project-relative path
        std::optional<qint64> coverageEditorRevision;
        QList<QuelboProfilerEntry> profilerEntries;
        QString profilerOutput;
        bool profilerRunning = false;
        std::optional<qint64> profilerExitCode;
        std::optional<double> profilerDuration;
        qint64 profilerTotalCalls = 0;
        qint64 profilerPrimitiveCalls = 0;
        QList<QuelboProjectDiagnostic> diagnostics;
        std::optional<QuelboProjectTask> runningProjectTask;
        std::optional<QString> analysisError;
        // The saved files whose check runs, each since it began.
        QList<std::pair<QString, std::chrono::steady_clock::time_point>> fileChecks;
    };

    // The tools that run in the Helper and can be stopped there.
    enum class StoppableTool { coverage, profiler };

    using QObject::QObject;

    const State &state() const { return state_; }

    // ---- Tests ---------------------------------------------------------------------
    // Shown as running while the environment is read again before a run.
    void setTestsRunning(bool running);
    // A run starts: a run of selected tests keeps the others' last results.
    void startTests(bool selectedOnly);
    // A run that cannot start says why; a failed run ends with its message.
    void refuseTests(const QString &message);
    void failTests(const QString &message);
    // Only the selected tests' results are replaced when a selection ran.
    void finishTests(qint64 exitCode, const QString &output, const QList<QuelboTestCaseResult> &parsed,
                     const std::optional<QSet<QString>> &selection);

    // ---- Coverage ------------------------------------------------------------------
    void refuseCoverage(const QString &message);
    void startCoverage();
    void failCoverage(const QString &message);
    void coverageStopped();
    // The report, measured against the editor's text of `editorRevision`.
    void finishCoverage(qint64 exitCode, const QList<QuelboCoverageEntry> &entries,
                        const QHash<QString, QuelboCoverageLineData> &lineData, qint64 editorRevision,
                        const QString &output);
    void setShowCoverageInEditor(bool show);

    // ---- Profiler ------------------------------------------------------------------
    void refuseProfiler(const QString &message);
    void startProfiler(const QString &status);
    void failProfiler(const QString &message);
    // The profile, its entries in the table's order.
    void finishProfiler(const QuelboProfilerRunResult &result);
    void clearProfiler();

    bool isRunning(StoppableTool tool) const;
    void setOutput(StoppableTool tool, const QString &text);

    // ---- Problems and project tasks ------------------------------------------------
    void setDiagnostics(const QList<QuelboProjectDiagnostic> &diagnostics);
    void setAnalysisError(const std::optional<QString> &message);
    // The check of a saved file (by its path) begins or ends.
    void beginFileCheck(const QString &path);
    void endFileCheck(const QString &path);
    // Whether a check of this saved file runs now.
    bool isChecking(const QUrl &file) const;
    // False while another task runs.
    bool beginProjectTask(QuelboProjectTask task);
    void finishProjectTask();

Q_SIGNALS:
    void changed();

private:
    State state_;
};
