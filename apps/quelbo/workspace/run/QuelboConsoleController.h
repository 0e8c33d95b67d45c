#pragma once

#include "apps/quelbo/workspace/model/QuelboWorkspaceModelParts.h"
#include "QuelboTerminalSessions.h"

#include "apps/quelbo/project/QuelboRunConfiguration.h"
#include "apps/quelbo/workspace/model/QuelboConsoleVariable.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QuelboTerminalModeState;
class QuelboTerminalsModel;
class QuelboWorkspaceModel;

// The project's Python Console on the console surface: running a file in
// it, stopping it, and asking for and changing its variables. Everything
// travels in-band through the console's Helper terminal session, in whose
// shell it launches the console. Main thread only.
class QuelboConsoleController : public QObject {
    Q_OBJECT
public:
    // Launches the console in each new shell of the console surface.
    QuelboConsoleController(QuelboWorkspaceModel &model, const QuelboWorkspaceModelParts &parts, QuelboTerminalSessions &sessions,
                            QuelboTerminalSessions::ConfiguredExecution configuredExecution, QObject *parent = nullptr);

    void runSelectedFileInConsole();
    void runActiveConfigurationInConsole();
    void runInConsole(const QUrl &fileURL, const QuelboRunConfiguration &configuration);
    bool isPythonConsoleRunning() const;
    void stopPythonConsole();
    void refreshConsoleVariables();
    void setConsoleVariable(const QuelboConsoleVariable &variable, const QString &expression);

    // The console runs the project's interpreter in the project's folder, so
    // it starts only in a folder the user has trusted. How the window asks.
    void setTrustQuestion(std::function<void()> askToTrustFolder) { askToTrustFolder_ = std::move(askToTrustFolder); }
    // Asks the user whether to trust the folder (the Trust button of a
    // console that did not start).
    void askToTrustFolder();
    // The user has just trusted the folder: a console that was refused
    // starts now, and the run that asked goes on in it.
    void folderWasTrusted();
    // The answer was Don't Trust: the run that asked is dropped.
    void folderTrustRefused() { runAfterTrust_.reset(); }
    // What the console says when the folder is not trusted.
    static QString untrustedFolderMessage();

private:
    QuelboTerminalsModel &terminals() const;
    void launchConsole(const QuelboShellStart &start);
    void waitForConsoleShell(const QString &sessionID, std::function<void(bool)> done);
    void waitForStartTask(std::function<void()> next);
    void waitForConsoleReady(const QString &sessionID, std::function<void(bool)> done);
    void performConsoleRun(const QUrl &fileURL, const QuelboRunConfiguration &configuration);
    void writeConsoleCommand(const QUrl &fileURL, const QuelboRunConfiguration &configuration);
    void setConsoleStatus(const QString &status);
    bool folderIsTrusted() const;
    // False, after telling the user why and asking, when the folder is not trusted.
    bool mayRunInFolder();

    QuelboWorkspaceModel &model_;
    // The window's sub-models it drives, handed on by the window's composition.
    QuelboWorkspaceModelParts parts_;
    QuelboTerminalSessions &sessions_;
    QuelboTerminalSessions::ConfiguredExecution configuredExecution_;
    std::function<void()> askToTrustFolder_;
    bool refusedUntrusted_ = false;
    struct PendingRun {
        QUrl fileURL;
        QuelboRunConfiguration configuration;
    };
    std::optional<PendingRun> runAfterTrust_;
};
