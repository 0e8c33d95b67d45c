#pragma once

#include "apps/quelbo/project/QuelboRunConfiguration.h"
#include "libs/utilities/QuelboExitStatus.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// Failures of an embedded run.
enum class QuelboEmbeddedPythonError {
    replNotInitialized,  // the interpreter or its namespace was never set up
    busyWithProgram,     // a tool was asked for while the user's program runs
    outputFileFailed,    // a non-interactive run's output file could not be replaced or read
    pipeFailed,          // the capture pipes could not be made
    pythonFailed,        // the interpreter refused a set-up step of the run
    supportMissing,      // a Python file of the run support could not be read
};

struct QuelboEmbeddedPythonFailure {
    QuelboEmbeddedPythonError error = QuelboEmbeddedPythonError::pythonFailed;
    QString detail;
};

// The text shown to the user for a failure.
QString embeddedPythonErrorMessage(const QuelboEmbeddedPythonFailure &failure);

// What a run returns: standard output, standard error, and whether either
// holds anything; the program's exit status (absent when it was stopped).
struct QuelboEmbeddedRunOutput {
    QString stdoutText;
    QString stderrText;
    bool hadOutput = false;
    std::optional<int> exitStatus;
    bool stopped = false;
    // The signal that ended the process running the program (a crash), as
    // against an exit status the program chose, which may be negative too.
    std::optional<int> endedBySignal{};
};

// What a run of the user's code returns: its standard output and standard
// error (first and second), and how the program ended when that is known
// (not for a stopped run).
struct QuelboUserCodeOutput : std::pair<QString, QString> {
    QuelboUserCodeOutput() = default;
    QuelboUserCodeOutput(std::pair<QString, QString> texts, std::optional<QuelboExitStatus> status = std::nullopt)
        : std::pair<QString, QString>(std::move(texts)), exitStatus(status)
    {
    }
    std::optional<QuelboExitStatus> exitStatus;
};

// The folders the runner reads, asked when they are needed. By default they
// are the application foundation's (QuelboAppFolders); tests point them elsewhere.
// An unset provider counts as "not configured".
struct QuelboEmbeddedPythonFolders {
    std::function<std::optional<QString>()> userSitePackages;
    std::function<std::optional<QString>()> projectSitePackages;
    std::function<std::optional<QString>()> projectPackageFolder;
    std::function<std::optional<QString>()> projectVenvSitePackages;
};

// An optional presenter of output and prompts; the runner holds it weakly.
class QuelboConsolePresenting {
public:
    virtual ~QuelboConsolePresenting() = default;
    virtual void appendOutput(const QString &text, bool presentationFlag) = 0;
    virtual void promptForInput(const QString &prompt, bool presentationFlag) = 0;
};

// Failures of the pip bootstrap.
enum class QuelboPipError {
    userSitePackagesNotFound,
    pipBundleNotFound,
    fileOperationFailed,
};

struct QuelboPipFailure {
    QuelboPipError error = QuelboPipError::fileOperationFailed;
    QString detail;
};

QString pipErrorMessage(const QuelboPipFailure &failure);
