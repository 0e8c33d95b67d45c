#pragma once

#include "apps/quelbo/helper_client/QuelboExternalHelperError.h"
#include "libs/helper_protocol/QuelboGitChange.h"
#include "libs/helper_protocol/QuelboGitHubAccountTypes.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvelope.h"
#include "libs/helper_protocol/QuelboHelperMaintenanceTypes.h"
#include "libs/helper_protocol/QuelboHelperReleaseTypes.h"
#include "libs/helper_protocol/QuelboHelperStatusTypes.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
// --- Family types: hreqa (begin)
#include "apps/quelbo/helper_client/QuelboHelperCancellation.h"
#include "apps/quelbo/helper_client/QuelboHelperCloseGate.h"
#include "libs/helper_protocol/QuelboHelperDebugTypes.h"
#include "libs/helper_protocol/QuelboHelperEnvironmentTypes.h"
#include "libs/helper_protocol/QuelboHelperLanguageTypes.h"
#include "libs/helper_protocol/QuelboHelperRunTypes.h"
#include "libs/helper_protocol/QuelboHelperTerminalTypes.h"
// --- Family types: hreqa (end)
// --- Family types: hreqb (begin)
#include "libs/helper_protocol/QuelboHelperAWSAzureTypes.h"
#include "apps/quelbo/helper_client/QuelboHelperCancellation.h"
#include "libs/helper_protocol/QuelboHelperDockerTypes.h"
#include "libs/helper_protocol/QuelboHelperGCloudTypes.h"
#include "libs/helper_protocol/QuelboHelperGitTypes.h"
#include "libs/helper_protocol/QuelboHelperPipTypes.h"
// --- Family types: hreqb (end)

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <expected>
#include <memory>
#include <mutex>
#include <optional>

class QThreadPool;

// An output buffer that keeps its UTF-8 size as it grows, so the cap is
// checked without re-encoding the whole text on every append, and where each
// appended chunk began, so a trim finds its cut by walking one chunk rather
// than everything it keeps.
struct QuelboTrimmedOutput {
    // A chunk's start: its UTF-16 offset and the UTF-8 size before it, both
    // counted from the first character the buffer ever held.
    struct Mark {
        qint64 offset = 0;
        qint64 utf8Offset = 0;
    };
    QString text;
    qint64 utf8Size = 0;
    QList<Mark> marks;
    Mark origin; // where `text` begins
};

// The fields of a run configuration that a run request carries.
struct QuelboRunRequestConfiguration {
    QList<QString> arguments;
    std::optional<QString> workingDirectoryPath;
    QMap<QString, QString> environmentVariables;
    std::optional<QString> scriptRelativePath;
    std::optional<QString> moduleName;
};

// The application's one client of Quelbo Helper. Request families live in
// files of their own (QuelboHelperClient<Family>.cpp); this header
// declares them all.
//
// Requests block the calling thread until the Helper answers, so call them
// from a worker (or wrap them with async()); they never need the main
// thread's event loop. The release feed is the exception: it uses the
// network stack and answers through a future.
class QuelboHelperClient final {
public:
    using Error = QuelboExternalHelperError;
    template <typename T>
    using Result = std::expected<T, QuelboExternalHelperError>;

    using HelperStatus = QuelboHelperWire::HelperStatus;
    using HelperTechnicalStatus = QuelboHelperWire::HelperTechnicalStatus;
    using HelperRelease = QuelboHelperWire::HelperRelease;
    using HelperUninstallResponse = QuelboHelperWire::HelperUninstallResponse;
    using HelperRestartResponse = QuelboHelperWire::HelperRestartResponse;
    using MCPEnabledPayload = QuelboHelperWire::MCPEnabledPayload;
    using MCPControlResponse = QuelboHelperWire::MCPControlResponse;
    using GitHubAccount = QuelboHelperWire::GitHubAccount;
    using GitHubAccountsStatus = QuelboHelperWire::GitHubAccountsStatus;
    using GitChange = QuelboHelperWire::GitChange;

    // The process-wide client, created on first use.
    static QuelboHelperClient &shared();

    QuelboHelperClient();
    // A client on a transport of the caller's choosing (tests point it at a fake).
    explicit QuelboHelperClient(std::shared_ptr<QuelboHelperSocketTransport> transport);
    QuelboHelperClient(const QuelboHelperClient &) = delete;
    QuelboHelperClient &operator=(const QuelboHelperClient &) = delete;

    const QUrl &baseURL() const { return baseURL_; }
    QuelboHelperSocketTransport &transport() const { return *transport_; }
    double timeout() const { return timeout_; }

    // Runs a blocking request on the client's own pool and gives a future.
    template <typename Function>
    auto async(Function function) const
    {
        return QtConcurrent::run(requestPool(), std::move(function));
    }

    // --- Request envelope -------------------------------------------------
    // The request for a path under the base URL ("v1/status"); no body.
    QuelboHelperRequest makeRequest(const QString &path, const QString &method, double timeout) const;
    // The same carrying a JSON body and "Content-Type: application/json".
    QuelboHelperRequest makeJsonRequest(const QString &path, const QString &method, const QJsonObject &body,
                                        double timeout) const;
    QuelboHelperTransportResult send(const QuelboHelperRequest &request) const;
    // Fails with unavailable when the Helper is not connected, with
    // updateRequired when it is older than minimum or reports no version.
    Result<void> requireHelperVersion(const QString &minimum) const;

    // --- Status -----------------------------------------------------------
    std::optional<HelperStatus> status() const;
    Result<HelperTechnicalStatus> technicalStatus() const;
    Result<HelperTechnicalStatus> technicalStatusWithRetry() const;

    // --- Release feed -----------------------------------------------------
    // The stable channel's document on the release bucket (https).
    static QUrl stableReleaseFeedURL();
    // The accepted release of the feed, or nothing on any failure. Plain
    // http is accepted only for a loopback feed (tests play the feed there).
    static QFuture<std::optional<HelperRelease>> latestRelease(const QUrl &feedURL = stableReleaseFeedURL());
    // The checks a fetched release must pass to be offered.
    static bool isAcceptableRelease(const HelperRelease &release, const QUrl &feedURL);

    // --- Maintenance ------------------------------------------------------
    Result<HelperUninstallResponse> uninstallHelper() const;
    Result<HelperRestartResponse> restartHelper() const;
    Result<MCPControlResponse> setMCPEnabled(bool enabled) const;

    // --- GitHub accounts and git identity ---------------------------------
    Result<GitHubAccountsStatus> githubRequest(const QString &path, const QString &method,
                                               const QMap<QString, QString> &body,
                                               std::optional<double> timeout = std::nullopt) const;
    Result<GitHubAccountsStatus> switchGitHubAccount(const QString &login) const;
    Result<GitHubAccountsStatus> logOutGitHubAccount(const QString &login) const;
    Result<GitHubAccountsStatus> setGitIdentity(const QString &name, const QString &email) const;
    // " --extra-index-url '<url>'" for an acceptable http(s) index URL.
    static std::optional<QString> extraIndexURLArgument(const QString &url);

    // --- Request building blocks and reply readers --------------------------
    static QJsonObject runRequestBody(const QString &code, const QString &projectPath,
                                      const std::optional<QString> &filename,
                                      const std::optional<QuelboRunRequestConfiguration> &configuration,
                                      bool includesEntryPoint, const std::optional<QString> &customInterpreterPath);
    static QJsonObject awsRequestBody(const std::optional<QString> &profile, const std::optional<QString> &region);
    // The text of a Base64 reply member; nothing unless it is a non-empty
    // string of standard Base64.
    static std::optional<QString> decodedBase64Text(const QJsonValue &value);
    // Appends a chunk; past 8 MiB of UTF-8 the buffer keeps only its newest part
    // behind a notice.
    static void appendTrimmedOutput(const QString &chunk, QuelboTrimmedOutput &buffer);
    static std::optional<qint32> terminalExitStatus(const QByteArray &output, const QString &endMarker);
    static std::optional<QByteArray> terminalBase64Payload(const QByteArray &output, const QString &beginMarker,
                                                           const QString &endMarker);
    static QList<GitChange> parseGitStatusEntries(const QByteArray &output);
    static Result<void> checkGCloudStatusCode(qint64 statusCode);
    // Package names beginning with the query, from the process-wide name index,
    // as placeholder results linking to each package's page.
    Result<QList<QuelboHelperWire::PythonPackageSearchResult>> searchPythonPackages(const QString &query, int limit) const;

    static constexpr qint64 outputCapBytes = 8'388'608;
    static constexpr qint64 outputKeptCharacters = 4'194'304;
    static inline const QString outputDroppedNotice = QStringLiteral("\u2026 earlier output was dropped \u2026\n");

    // --- Run bookkeeping (used by the run families) ---------------------------
    std::optional<QString> activeRunID() const;
    void setActiveRunID(std::optional<QString> id);
    std::optional<QString> activeRunStreamID() const;
    void setActiveRunStreamID(std::optional<QString> id);
    QSet<QString> stoppedRunIDs() const;
    void markRunStopped(const QString &requestID);
    // Removes the ID and says whether the run had been stopped by the user.
    bool takeStoppedRun(const QString &requestID);

    // --- Families: hreqb (begin)
    using GitBranch = QuelboHelperWire::GitBranch;
    using GitCommit = QuelboHelperWire::GitCommit;
    using GitMergePayload = QuelboHelperWire::GitMergePayload;
    using GitCommandRequest = QuelboHelperWire::GitCommandRequest;
    using GitCommandResponse = QuelboHelperWire::GitCommandResponse;
    // The caller's task; cancelling it while a git command is pending asks
    // the Helper to stop that command.
    using GitCancellation = std::shared_ptr<QuelboHelperCancellation>;

    // --- Git command channel ------------------------------------------------
    // POSTs "v1/git/command"; git's standard output when the Helper ran it.
    // The time-out is the command's deadline: past it the command is stopped.
    Result<QByteArray> gitCommand(const GitCommandRequest &request, double timeout) const;
    // Asks the Helper to stop a pending git command; failures are logged.
    void cancelGitRequest(const QString &requestID) const;

    // --- Git operations (a task cancelled before the start sends nothing) ---
    Result<void> gitInitialize(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<QList<GitChange>> gitStatus(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<QString> gitCommit(const QUrl &projectURL, const QString &message, bool amend,
                              const GitCancellation &cancellation = {}) const;
    Result<void> gitStage(const QUrl &projectURL, const QList<QString> &paths, bool stage,
                          const GitCancellation &cancellation = {}) const;
    Result<void> gitMarkConflictResolved(const QUrl &projectURL, const QString &path,
                                         const GitCancellation &cancellation = {}) const;
    Result<void> gitDiscard(const QUrl &projectURL, const QList<QString> &paths,
                            const GitCancellation &cancellation = {}) const;
    Result<QString> gitPush(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<QString> gitFetch(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<QString> gitPull(const QUrl &projectURL, bool rebase, const GitCancellation &cancellation = {}) const;
    Result<QList<GitBranch>> gitBranches(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<QString> gitCheckout(const QUrl &projectURL, const GitBranch &branch,
                                const GitCancellation &cancellation = {}) const;
    Result<QString> gitCreateBranch(const QUrl &projectURL, const QString &name,
                                    const GitCancellation &cancellation = {}) const;
    Result<GitMergePayload> gitMerge(const QUrl &projectURL, const GitBranch &branch,
                                     const GitCancellation &cancellation = {}) const;
    Result<QString> gitMergeAbort(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<QString> gitRebaseAbort(const QUrl &projectURL, const GitCancellation &cancellation = {}) const;
    Result<QList<GitCommit>> gitHistory(const QUrl &projectURL, qint64 limit,
                                        const GitCancellation &cancellation = {}) const;
    Result<QString> gitCommitDiff(const QUrl &projectURL, const QString &hash,
                                  const GitCancellation &cancellation = {}) const;
    // The file as committed at HEAD; a file holding a zero byte is refused.
    Result<QString> gitFileAtHead(const QUrl &projectURL, const QString &path,
                                  const GitCancellation &cancellation = {}) const;
    // Clones into destinationURL; parentURL is the folder that receives it.
    Result<void> gitClone(const QUrl &parentURL, const QString &repositoryAddress, const QUrl &destinationURL,
                          const GitCancellation &cancellation = {}) const;

    // --- Docker ---------------------------------------------------------------
    using DockerContainer = QuelboHelperWire::DockerContainer;
    using DockerImage = QuelboHelperWire::DockerImage;
    using DockerNetwork = QuelboHelperWire::DockerNetwork;
    using DockerVolume = QuelboHelperWire::DockerVolume;
    using DockerSnapshot = QuelboHelperWire::DockerSnapshot;
    using DockerCommandResponse = QuelboHelperWire::DockerCommandResponse;
    using DockerContainerOperation = QuelboHelperWire::DockerContainerOperation;

    Result<DockerCommandResponse> dockerRequest(const QString &path, const QJsonObject &body, double timeout) const;
    Result<DockerSnapshot> dockerStatus(const QUrl &projectURL) const;
    Result<void> dockerContainerAction(DockerContainerOperation operation, const QString &containerID,
                                       const QUrl &projectURL) const;
    // The snapshot in the marker-sectioned output of a Docker status reply.
    static Result<DockerSnapshot> parseDockerSnapshot(const DockerCommandResponse &reply);

    // --- Google Cloud ---------------------------------------------------------
    using GCloudStatus = QuelboHelperWire::GCloudStatus;
    using GCloudProject = QuelboHelperWire::GCloudProject;
    using GCloudRunService = QuelboHelperWire::GCloudRunService;
    using GCloudComputeInstance = QuelboHelperWire::GCloudComputeInstance;
    using GCloudSQLInstance = QuelboHelperWire::GCloudSQLInstance;

    Result<GCloudStatus> gcloudStatus() const;
    // The command reply when it succeeded (sign-in and sign-out go through it).
    Result<DockerCommandResponse> gcloudRequest(const QString &method, const QString &path,
                                                const std::optional<QJsonObject> &body, double timeout) const;
    Result<QList<GCloudProject>> gcloudProjects() const;
    Result<void> selectGCloudProject(const QString &projectID) const;
    Result<QList<GCloudRunService>> gcloudRunServices() const;
    Result<QList<GCloudComputeInstance>> gcloudComputeInstances() const;
    Result<QList<GCloudSQLInstance>> gcloudSQLInstances() const;

    // --- AWS and Azure --------------------------------------------------------
    using AWSStatus = QuelboHelperWire::AWSStatus;
    using AzureStatus = QuelboHelperWire::AzureStatus;
    using AzureSubscription = QuelboHelperWire::AzureSubscription;
    using CloudResource = QuelboHelperWire::CloudResource;

    Result<AWSStatus> awsStatus(const std::optional<QString> &profile, const std::optional<QString> &region) const;
    Result<AzureStatus> azureStatus() const;
    // provider is "AWS" or "Azure"; it picks the failure case and update text.
    Result<QList<CloudResource>> cloudResources(const QString &method, const QString &path,
                                                const std::optional<QJsonObject> &body,
                                                const QString &provider) const;
    Result<void> azureRequest(const QString &method, const QString &path, const std::optional<QJsonObject> &body,
                              double timeout, const QString &provider) const;
    Result<void> selectAzureSubscription(const QString &subscriptionID) const;

    // --- Pip command channel, pip operations and the package index -----------
    using PythonPackage = QuelboHelperWire::PythonPackage;
    using PythonPackageLink = QuelboHelperWire::PythonPackageLink;
    using PythonPackageSearchResult = QuelboHelperWire::PythonPackageSearchResult;
    struct TerminalCommandResult {
        qint32 exitStatus = 0;
        QByteArray output; // standard output and error as the command wrote them
    };
    // Read budgets: each read waits up to 500 ms while there is no output.
    static constexpr int pipReads = 120;
    static constexpr int pipInstallReads = 3600; // the 1800 s of a package install

    // The shell line that runs the command with its output framed in Base64.
    static QString terminalCommandLine(const QString &command);
    // Runs one shell command in a fresh Helper terminal, which is closed in
    // the background on every way out. A non-zero exit status is a result.
    Result<TerminalCommandResult> runTerminalCommand(const QUrl &projectURL, const QString &command, int maxReads) const;
    // " --extra-index-url '<url>'" for each acceptable URL, in order.
    static QString extraIndexArguments(const QList<QString> &additionalIndexURLs);

    Result<QList<PythonPackage>> listInstalledPackages(const QUrl &projectURL, bool includeLatestVersions,
                                                       const std::optional<QString> &customInterpreterPath) const;
    Result<QString> upgradePackage(const QString &name, const QUrl &projectURL,
                                   const std::optional<QString> &customInterpreterPath,
                                   const QList<QString> &additionalIndexURLs) const;
    Result<QString> installPackageSource(const QString &source, const QUrl &projectURL,
                                         const std::optional<QString> &customInterpreterPath,
                                         const QList<QString> &additionalIndexURLs) const;
    Result<PythonPackageSearchResult> installedPackageDetails(const QString &name, const QUrl &projectURL,
                                                              const std::optional<QString> &customInterpreterPath) const;
    // The details in pip's "show" output; only http(s) links are kept.
    static PythonPackageSearchResult parsePipShowOutput(const QString &output, const QString &requestedName,
                                                        const QUrl &packageIndexURL);

    // The package index ("https://pypi.org/" unless set otherwise) and the
    // time-out of its metadata requests.
    QUrl packageIndexURL() const;
    void setPackageIndexURL(const QUrl &url, int timeoutMilliseconds = 30000);
    // Blocks the calling thread (it runs a loop of its own): call it off the
    // main thread.
    Result<PythonPackageSearchResult> fetchPyPIMetadata(const QString &name) const;
    Result<PythonPackageSearchResult> lookUpPyPIPackage(const QString &name, const QUrl &projectURL,
                                                        const std::optional<QString> &customInterpreterPath,
                                                        const QList<QString> &additionalIndexURLs) const;
    static PythonPackageSearchResult packageSearchResult(const QuelboHelperWire::PyPIPackageInfo &info,
                                                         const QUrl &packageIndexURL);
    // --- Families: hreqb (end)

    // --- Families: hreqa (begin)
    using TerminalSession = QuelboHelperWire::TerminalSession;
    using TerminalOutput = QuelboHelperWire::TerminalOutput;

    // --- Terminal sessions (each request waits at most 3 s) ----------------
    // POSTs a terminal request; the reply object when "ok" is true. A reply
    // that is not JSON, a time-out or a lost connection is unavailable.
    Result<QJsonObject> terminalRequest(const QString &path, const QJsonObject &body) const;
    Result<TerminalSession> startTerminal(const QUrl &projectFolder, const std::optional<QUrl> &workingDirectory,
                                          int columns, int rows, bool loginShell) const;
    // Asks the Helper to wait up to 500 ms for output past the cursor; pass
    // the reply's cursor to the next read.
    Result<TerminalOutput> readTerminal(const QString &sessionID, qint64 cursor) const;
    Result<void> resizeTerminal(const QString &sessionID, int columns, int rows) const;
    Result<void> interruptTerminal(const QString &sessionID) const;
    // Never fails: a session the Helper no longer knows is closed already.
    void closeTerminal(const QString &sessionID) const;
    // The body of "v1/terminal/write" (send it with terminalRequest).
    static QJsonObject terminalWriteBody(const QString &sessionID, const QString &input);

    // --- Project environment and package installs -------------------------
    using ProjectEnvironment = QuelboHelperWire::ProjectEnvironment;
    using InstallResponse = QuelboHelperWire::InstallResponse;
    // Receives one line before an install and one after; called on the
    // caller's thread.
    using ProgressHandler = std::function<void(const QString &)>;

    // Reads the environment (3 s), or creates the virtual environment first
    // (600 s, never with a custom interpreter in the body).
    Result<ProjectEnvironment> projectEnvironment(const QUrl &projectFolder, bool createVirtualEnvironment,
                                                  const std::optional<QString> &customInterpreterPath) const;
    // (standard output, error output) of the install.
    Result<std::pair<QString, QString>> installPackage(const QString &name, const QUrl &projectFolder,
                                                       const std::optional<QString> &customInterpreterPath,
                                                       const ProgressHandler &onProgress = {}) const;
    Result<std::pair<QString, QString>> installProjectDependencies(const QUrl &projectFolder,
                                                                   const std::optional<QString> &customInterpreterPath,
                                                                   const ProgressHandler &onProgress = {}) const;
    // The environment with the editor tools (pytest, coverage, pyright) in it.
    Result<ProjectEnvironment> prepareProjectEnvironment(const QUrl &projectFolder,
                                                         const std::optional<QString> &customInterpreterPath,
                                                         const ProgressHandler &onProgress = {}) const;

    // --- Python runs ----------------------------------------------------------
    using RunResponse = QuelboHelperWire::RunResponse;
    using StopResponse = QuelboHelperWire::StopResponse;
    using RunCancellation = std::shared_ptr<QuelboHelperCancellation>;
    // (standard output, error text)
    using RunOutput = std::pair<QString, QString>;

    // Streams the run: onOutput gets new output (at most every 0.1 s) and
    // onIdle a call after two quiet reads, both on the main thread while this
    // waits; so a caller on another thread must not block the main thread on
    // it. Cancelling stops before the next read; the run is then closed in
    // the background. A Helper without streaming gets the buffered run.
    Result<RunOutput> runPythonStreaming(const QString &code, const QUrl &projectFolder,
                                         const std::optional<QString> &filename,
                                         const std::optional<QuelboRunRequestConfiguration> &configuration,
                                         bool includesEntryPoint, const std::optional<QString> &customInterpreterPath,
                                         const std::function<void(const QString &)> &onOutput,
                                         const std::function<void()> &onIdle = {},
                                         const RunCancellation &cancellation = {});
    // One request that returns when the program has ended (up to 1800 s).
    Result<RunOutput> runPythonBuffered(const QString &code, const QUrl &projectFolder,
                                        const std::optional<QString> &filename,
                                        const std::optional<QuelboRunRequestConfiguration> &configuration,
                                        bool includesEntryPoint, const std::optional<QString> &customInterpreterPath);
    Result<QJsonObject> runStreamRequest(const QString &path, const QJsonObject &body) const;
    // Types a line into the streaming run; false when there is none or the
    // Helper refused it.
    bool sendRunInput(const QString &text);
    void closeRun(const QString &runID) const;
    // Sends the close from a pool thread, only while this client lives.
    void closeRunInBackground(const QString &runID);
    // Stops whatever activeRunID names; the Helper's "stopped" answer.
    bool stopActiveRun();

    // --- Project tasks ----------------------------------------------------------
    using ProjectTaskResult = QuelboHelperWire::ProjectTaskResult;
    // A tracked task is the active run while it is pending, so stopActiveRun
    // reaches it.
    Result<ProjectTaskResult> runProjectTask(const QString &task, const QUrl &projectFolder,
                                             const QList<QString> &arguments, bool tracked,
                                             const std::optional<QString> &customInterpreterPath);

    // --- Debug sessions (Helper 0.5.0 or later) -------------------------------
    using DebugSessionStart = QuelboHelperWire::DebugSessionStart;
    using DebugOutput = QuelboHelperWire::DebugOutput;
    Result<QJsonObject> debugRequest(const QString &path, const QJsonObject &body) const;
    Result<DebugSessionStart> startDebugSession(const QUrl &projectFolder, const QUrl &workingDirectory,
                                                const std::optional<QString> &customInterpreterPath,
                                                const QString &bundledDebugpyPath) const;
    // Reads adapter messages past cursor and error output past stderrCursor.
    Result<DebugOutput> readDebugOutput(const QString &sessionID, qint64 cursor, qint64 stderrCursor) const;
    void closeDebugSession(const QString &sessionID) const;
    // The body of "v1/debug/write" for one encoded protocol message.
    static QJsonObject debugWriteBody(const QString &sessionID, const QByteArray &message);

    // --- Coverage ---------------------------------------------------------------
    using CoverageRunResult = QuelboHelperWire::CoverageRunResult;
    // Tests under pytest, or the current file alone, under coverage.py.
    Result<CoverageRunResult> runCoverage(const QUrl &projectFolder, const std::optional<QUrl> &currentFile,
                                          bool usePytest, const std::optional<QString> &customInterpreterPath);

    // --- Language features (the editors send the request themselves) ----------
    using LanguageFeatureRequest = QuelboHelperWire::LanguageFeatureRequest;
    using LanguageFeatureResult = QuelboHelperWire::LanguageFeatureResult;
    using LanguageDefinition = QuelboHelperWire::LanguageDefinition;
    using LanguageCompletion = QuelboHelperWire::LanguageCompletion;
    using LanguageChangedFile = QuelboHelperWire::LanguageChangedFile;
    QuelboHelperRequest languageFeatureRequest(const LanguageFeatureRequest &request) const;
    static Result<LanguageFeatureResult> languageFeatureResult(const QuelboHelperTransportResult &reply);
    // --- Families: hreqa (end)

    // The pool that runs every client's blocking requests and background
    // closes (waiting on it tells that none is still to be sent).
    static QThreadPool *requestPool();

private:
    QUrl baseURL_;
    std::shared_ptr<QuelboHelperSocketTransport> transport_;
    double timeout_ = 3.0;

    mutable std::mutex runLock_; // guards the run bookkeeping
    std::optional<QString> activeRunID_;
    std::optional<QString> activeRunStreamID_;
    QSet<QString> stoppedRunIDs_;
    // --- Private state: hreqb (begin)
    Result<QByteArray> runGitOperation(GitCommandRequest request, const std::optional<QString> &minimumVersion,
                                       double timeout, const GitCancellation &cancellation,
                                       const std::function<std::optional<Error>()> &check = {}) const;
    Result<QString> gitTextOperation(const QUrl &projectURL, const char *operation,
                                     const std::optional<QString> &minimumVersion, double timeout,
                                     const GitCancellation &cancellation) const;
    // The interpreter of the project's Helper environment.
    Result<QString> pipInterpreter(const QUrl &projectURL, const std::optional<QString> &customInterpreterPath) const;
    Result<TerminalCommandResult> runPipCommand(const QUrl &projectURL, const std::optional<QString> &customInterpreterPath,
                                                const QString &arguments, int maxReads) const;
    // The start of a terminal; the command channel asks for a plain POSIX
    // shell without start-up files ("commandShell").
    Result<TerminalSession> startTerminalSession(const QUrl &projectFolder, const std::optional<QUrl> &workingDirectory,
                                                 int columns, int rows, bool loginShell, bool commandShell) const;
    Result<QList<PythonPackage>> listInstalledPackagesOnce(const QUrl &projectURL, bool includeLatestVersions,
                                                           const std::optional<QString> &customInterpreterPath) const;
    mutable std::mutex packageIndexLock_;
    QUrl packageIndexURL_{QStringLiteral("https://pypi.org/")};
    int packageIndexTimeoutMilliseconds_ = 30000;
    // --- Private state: hreqb (end)

    // --- Private state: hreqa (begin)
    // Compare-and-clear of the run bookkeeping, each one step under runLock_.
    void clearActiveRunIfEquals(const QString &requestID);
    void clearActiveRunStreamIfEquals(const QString &runID);
    // Last member: the first to go, so background closes finish (or never
    // start) while the rest of the client still exists.
    QuelboHelperCloseGate closeGate_;
    // --- Private state: hreqa (end)
};
