#pragma once

#include "QuelboEmbeddedRunTypes.h"
#include "apps/quelbo/project/QuelboProject.h"

struct QuelboProjectStructure;

#include <QFuture>
#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <utility>

// What a directory-path check says of a path text.
enum class QuelboValidatedPathOutcome { empty, notAbsolute, notFound, directory, usable };

struct QuelboValidatedPath {
    QString path;  // trimmed of whitespace and newlines
    QuelboValidatedPathOutcome outcome = QuelboValidatedPathOutcome::empty;
};

QuelboValidatedPath validatedDirectoryPath(const QString &path);

// Why a run of the user's code did not run or failed.
enum class QuelboUserCodeError {
    installFailed,      // the custom interpreter setting is unusable (message says why)
    unavailable,        // the run needs Quelbo Helper and it is not running
    embeddedRunFailed,  // the embedded interpreter could not run the code
    helperRunFailed,    // Quelbo Helper's run failed
};

struct QuelboUserCodeFailure {
    QuelboUserCodeError error = QuelboUserCodeError::unavailable;
    QString message;  // the user-facing text
};

// The project facts the routing reads. The two checks are asked only when
// the decision needs them.
struct QuelboRunProjectContext {
    bool customInterpreterMode = false;
    // The project runs its .venv (through the Helper, when it is usable).
    bool virtualEnvironmentMode = false;
    std::optional<QString> customInterpreterPath;
    // The project folder, else the project package folder, else nothing.
    std::optional<QString> projectRoot;
    std::function<bool(const QString &root)> requiresHelper;
    // Asked only for a script that calls input(); may resolve later, when the
    // answer needs the project's manifests read off the main thread.
    std::function<QFuture<bool>(const QString &root)> declaresDependencies;
};

// What a Helper streaming run is given.
struct QuelboHelperRunRequest {
    QString code;
    QString projectRoot;
    std::optional<QString> fileName;
    std::optional<QuelboRunConfiguration> configuration;
    bool sendsConfigurationTarget = true;
    std::optional<QString> customInterpreterPath;
    std::function<void(const QString &)> onOutput;
    std::function<void()> onIdle;
};

// The Helper client as the runtime uses it; set by the shell. Unset members
// behave as a Helper that is not running.
struct QuelboRunHelperBridge {
    // Resolves to true when the status request answered with ok and authenticated.
    std::function<QFuture<bool>()> statusUsable;
    std::function<QFuture<std::expected<QuelboUserCodeOutput, QString>>(const QuelboHelperRunRequest &)> runPythonStreaming;
    std::function<bool()> hasActiveRunStream;
    std::function<void(const QString &)> sendRunInput;
    std::function<void()> stopActiveRun;
};

namespace QuelboRunRouting {

// True when the code calls input( anywhere, comments and strings included.
bool codeUsesInput(const QString &code);

enum class Step { embedded, embeddedConsole, askHelper };

struct Plan {
    Step step = Step::embedded;
    std::optional<QString> customInterpreterPath;
};

using PlanResult = std::expected<Plan, QuelboUserCodeFailure>;

// The decision before the Helper is asked. Ready at once, unless it waits for
// the project's declared dependencies.
QFuture<PlanResult> plan(const QString &code, const QuelboRunProjectContext &project);

enum class Place { embedded, helper };

// The decision once the Helper's status is known (only for Step::askHelper).
std::expected<Place, QuelboUserCodeFailure> settle(const Plan &plan, bool helperUsable);

QuelboUserCodeFailure helperNotRunning();

// The routing facts of a project: its interpreter choice, its folder (else
// the project package folder) and the two checks on that folder. Whether the
// project declares dependencies comes from `lastScan`, the caller's latest
// scan of `projectRoot`, when there is one; otherwise the folder's manifests
// are read on a worker thread when a run asks.
QuelboRunProjectContext projectContext(const QuelboProject &project, const std::optional<QString> &projectRoot,
                                    const std::optional<QString> &projectPackageFolder,
                                    const QuelboProjectStructure *lastScan = nullptr);

} // namespace QuelboRunRouting
