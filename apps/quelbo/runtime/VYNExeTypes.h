#pragma once

#include "apps/quelbo/project/QuelboRunConfiguration.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Failures of an embedded run.
enum class VYNExeError {
    replNotInitialized,  // the interpreter or its namespace was never set up
    workerStillRunning,  // a stopped run's worker has not ended yet
    outputFileFailed,    // a non-interactive run's output file could not be replaced or read
    pipeFailed,          // the capture pipes could not be made
    pythonFailed,        // the interpreter refused a set-up step of the run
};

struct VYNExeFailure {
    VYNExeError error = VYNExeError::pythonFailed;
    QString detail;
};

// The text shown to the user for a failure.
QString vynExeErrorMessage(const VYNExeFailure &failure);

// What a run returns: standard output, standard error, and whether either
// holds anything.
struct VYNExeRunOutput {
    QString stdoutText;
    QString stderrText;
    bool hadOutput = false;
};

// The folders the runner reads, asked when they are needed. By default they
// are the application foundation's (KelUrlUtility); tests point them elsewhere.
// An unset provider counts as "not configured".
struct VYNExeFolders {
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
enum class VYNExePipError {
    userSitePackagesNotFound,
    pipBundleNotFound,
    fileOperationFailed,
};

struct VYNExePipFailure {
    VYNExePipError error = VYNExePipError::fileOperationFailed;
    QString detail;
};

QString vynExePipErrorMessage(const VYNExePipFailure &failure);
