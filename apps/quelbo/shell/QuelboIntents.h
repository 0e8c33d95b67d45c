#pragma once

#include "QuelboIntentError.h"
#include "QuelboProjectEntity.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QuelboApplicationController;
class QuelboWorkspaceSession;
class QuelboWorkspaceRegistry;

// What the intents reach outside themselves; empty members are the
// process-wide ones.
struct QuelboAppIntentEnvironment {
    QuelboProjectEntitySources entities;
    QuelboWorkspaceRegistry *registry = nullptr;
    // The application's delegate, which opens projects; none: appUnavailable.
    std::function<QuelboApplicationController *()> delegate;
    // Brings the application forward with its project window.
    std::function<void()> activateApplication;
    std::function<void(const QUrl &projectURL, const std::optional<QUrl> &selectedFileURL)> writeMCPState;
    // How long to wait for a project window that was asked to open: that
    // many pauses, the model looked for after each but the last.
    int waitIntervalMs = 100;
    int waitLimit = 50;
};

// The intents of the application: each brings Quelbo forward, finds the
// chosen project's window or opens it, calls one operation of its
// workspace model and answers with a short dialog. They run on the main
// thread; the returned future finishes there.
namespace QuelboIntents {

using WorkspaceResult = std::expected<QuelboWorkspaceSession *, QuelboIntentError>;
// The project's window model: an open window's, or one opened through the
// delegate and waited for. `done` may run before this returns.
void openWorkspace(const QuelboProjectEntity &project, const QuelboAppIntentEnvironment &environment,
                   std::function<void(WorkspaceResult)> done);

// The trimmed file name with ".py" added when missing, or invalidFileName.
std::expected<QString, QuelboIntentError> pythonFileName(const QString &requested);

} // namespace QuelboIntents

struct QuelboOpenProjectIntent {
    static inline const QString title = QStringLiteral("Open Python Project");
    QuelboProjectEntity target;
    QFuture<QuelboAppIntentResult> perform(const QuelboAppIntentEnvironment &environment = {}) const;
};

struct QuelboOpenLastProjectIntent {
    static inline const QString title = QStringLiteral("Open Last Python Project");
    QFuture<QuelboAppIntentResult> perform(const QuelboAppIntentEnvironment &environment = {}) const;
};

struct QuelboCreatePythonFileIntent {
    static inline const QString title = QStringLiteral("Create Python File");
    static inline const QString fileNameTitle = QStringLiteral("File Name");
    static inline const QString fileNamePrompt = QStringLiteral("What should the Python file be called?");
    QuelboProjectEntity project;
    QString fileName;
    QFuture<QuelboAppIntentResult> perform(const QuelboAppIntentEnvironment &environment = {}) const;
};

struct QuelboRunCurrentFileIntent {
    static inline const QString title = QStringLiteral("Run Current Python File");
    QuelboProjectEntity project;
    QFuture<QuelboAppIntentResult> perform(const QuelboAppIntentEnvironment &environment = {}) const;
};

struct QuelboRunTestsIntent {
    static inline const QString title = QStringLiteral("Run Python Project Tests");
    QuelboProjectEntity project;
    QFuture<QuelboAppIntentResult> perform(const QuelboAppIntentEnvironment &environment = {}) const;
};

struct QuelboAnalyzeProjectIntent {
    static inline const QString title = QStringLiteral("Analyze Python Project");
    QuelboProjectEntity project;
    QFuture<QuelboAppIntentResult> perform(const QuelboAppIntentEnvironment &environment = {}) const;
};
