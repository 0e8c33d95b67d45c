#pragma once

#include "apps/quelbo/helper_client/QuelboExternalHelperError.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvelope.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "libs/helper_protocol/QuelboHelperInterpreterChoice.h"
#include "libs/helper_protocol/QuelboHelperStatusTypes.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThreadPool;
class QuelboHelperAccountClient;
class QuelboHelperCloudClient;
class QuelboHelperDebugClient;
class QuelboHelperDockerClient;
class QuelboHelperEnvironmentClient;
class QuelboHelperGitClient;
class QuelboHelperLanguageClient;
class QuelboHelperMaintenanceClient;
class QuelboHelperPackageClient;
class QuelboHelperRunClient;
class QuelboHelperTerminalClient;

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

// The application's one client of Quelbo Helper. It owns the connection and
// the request envelope; each request family is a small client of its own
// (QuelboHelper<Family>Client) on this one, handed out by the accessors
// below, so every family shares the transport.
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

    // A client of the user's Helper: the application makes one and hands
    // it to every window and sheet.
    QuelboHelperClient();
    // A client on a transport of the caller's choosing (tests point it at a fake).
    explicit QuelboHelperClient(std::shared_ptr<QuelboHelperSocketTransport> transport);
    ~QuelboHelperClient();
    QuelboHelperClient(const QuelboHelperClient &) = delete;
    QuelboHelperClient &operator=(const QuelboHelperClient &) = delete;

    const QUrl &baseURL() const { return baseURL_; }
    QuelboHelperSocketTransport &transport() const { return *transport_; }
    double timeout() const { return timeout_; }

    // --- Request families ---------------------------------------------------
    QuelboHelperGitClient &git() { return *git_; }
    const QuelboHelperGitClient &git() const { return *git_; }
    QuelboHelperRunClient &runs() { return *runs_; }
    const QuelboHelperRunClient &runs() const { return *runs_; }
    QuelboHelperTerminalClient &terminals() { return *terminals_; }
    const QuelboHelperTerminalClient &terminals() const { return *terminals_; }
    QuelboHelperDebugClient &debug() { return *debug_; }
    const QuelboHelperDebugClient &debug() const { return *debug_; }
    QuelboHelperEnvironmentClient &environment() { return *environment_; }
    const QuelboHelperEnvironmentClient &environment() const { return *environment_; }
    QuelboHelperPackageClient &packages() { return *packages_; }
    const QuelboHelperPackageClient &packages() const { return *packages_; }
    QuelboHelperDockerClient &docker() { return *docker_; }
    const QuelboHelperDockerClient &docker() const { return *docker_; }
    QuelboHelperCloudClient &clouds() { return *clouds_; }
    const QuelboHelperCloudClient &clouds() const { return *clouds_; }
    QuelboHelperAccountClient &accounts() { return *accounts_; }
    const QuelboHelperAccountClient &accounts() const { return *accounts_; }
    QuelboHelperLanguageClient &language() { return *language_; }
    const QuelboHelperLanguageClient &language() const { return *language_; }
    QuelboHelperMaintenanceClient &maintenance() { return *maintenance_; }
    const QuelboHelperMaintenanceClient &maintenance() const { return *maintenance_; }

    // Runs a blocking request on the client's own pool and gives a future.
    template <typename Function>
    auto async(Function function) const
    {
        return QtConcurrent::run(requestPool(), std::move(function));
    }

    // The client's own pool, which runs its blocking requests and background
    // closes (waiting on it tells that none is still to be sent). The client
    // waits for it when it goes, before any of its parts.
    QThreadPool *requestPool() const { return requestPool_.get(); }

    // --- Project interpreters ----------------------------------------------
    // The interpreter the user chose for a project, kept by the project's
    // window as its record changes. Every request whose body names that
    // project ("projectPath") carries it, so that every road of the Helper
    // runs what the window names; nothing forgets the choice.
    void setProjectInterpreter(const QString &projectPath, const std::optional<QuelboHelperWire::InterpreterChoice> &choice);
    std::optional<QuelboHelperWire::InterpreterChoice> projectInterpreter(const QString &projectPath) const;
    // The body with the project's interpreter added, when it names a
    // project with one and no interpreter of its own.
    QJsonObject withProjectInterpreter(const QJsonObject &body) const;

    // --- Request envelope -------------------------------------------------
    // The request for a path under the base URL ("v1/status"); no body.
    QuelboHelperRequest makeRequest(const QString &path, const QString &method, double timeout) const;
    // The same carrying a JSON body (with the project's interpreter, see
    // above) and "Content-Type: application/json".
    QuelboHelperRequest makeJsonRequest(const QString &path, const QString &method, const QJsonObject &body,
                                        double timeout) const;
    QuelboHelperTransportResult send(const QuelboHelperRequest &request) const;
    // Fails with unavailable when the Helper is not connected, with
    // updateRequired when it is older than minimum or reports no version.
    Result<void> requireHelperVersion(const QString &minimum) const;

    // --- Status -----------------------------------------------------------
    std::optional<HelperStatus> status() const;

    // --- Reply readers ----------------------------------------------------
    // The text of a Base64 reply member; nothing unless it is a non-empty
    // string of standard Base64.
    static std::optional<QString> decodedBase64Text(const QJsonValue &value);
    // Appends a chunk; past 8 MiB of UTF-8 the buffer keeps only its newest part
    // behind a notice.
    static void appendTrimmedOutput(const QString &chunk, QuelboTrimmedOutput &buffer);

    static constexpr qint64 outputCapBytes = 8'388'608;
    static constexpr qint64 outputKeptCharacters = 4'194'304;
    static inline const QString outputDroppedNotice = QStringLiteral("\u2026 earlier output was dropped \u2026\n");

    // --- Run bookkeeping (kept by the run family) ---------------------------
    std::optional<QString> activeRunID() const;
    void setActiveRunID(std::optional<QString> id);
    std::optional<QString> activeRunStreamID() const;
    QSet<QString> stoppedRunIDs() const;

private:
    friend class QuelboHelperGitClient;
    friend class QuelboHelperRunClient;
    friend class QuelboHelperTerminalClient;

    // A task that POSTs the body by the transport alone, so it may run after
    // this client is gone; onReply gets the reply.
    std::function<void()> detachedPost(const QString &path, const QJsonObject &body, double timeout,
                                       std::function<void(const QuelboHelperTransportResult &)> onReply = {}) const;

    void setActiveRunStreamID(std::optional<QString> id);
    // Marks the active run stopped, in one step, and gives its ID.
    std::optional<QString> markActiveRunStopped();
    // Marks the run with this request ID stopped, whether or not it is the
    // active one.
    void markRunStopped(const QString &requestID);
    // Removes the ID and says whether the run had been stopped by the user.
    bool takeStoppedRun(const QString &requestID);
    // Compare-and-clear of the run bookkeeping, each one step under runLock_.
    void clearActiveRunIfEquals(const QString &requestID);
    void clearActiveRunStreamIfEquals(const QString &runID);

    QUrl baseURL_;
    std::shared_ptr<QuelboHelperSocketTransport> transport_;
    double timeout_ = 3.0;

    mutable std::mutex interpretersLock_; // guards projectInterpreters_
    QMap<QString, QuelboHelperWire::InterpreterChoice> projectInterpreters_; // by cleaned project path

    mutable std::mutex runLock_; // guards the run bookkeeping
    std::optional<QString> activeRunID_;
    std::optional<QString> activeRunStreamID_;
    QSet<QString> stoppedRunIDs_;

    // After the state they use, so they go first; the run family last of
    // all, so its background closes finish (or never start) while the rest
    // of the client still exists.
    std::unique_ptr<QuelboHelperGitClient> git_;
    std::unique_ptr<QuelboHelperTerminalClient> terminals_;
    std::unique_ptr<QuelboHelperDebugClient> debug_;
    std::unique_ptr<QuelboHelperEnvironmentClient> environment_;
    std::unique_ptr<QuelboHelperPackageClient> packages_;
    std::unique_ptr<QuelboHelperDockerClient> docker_;
    std::unique_ptr<QuelboHelperCloudClient> clouds_;
    std::unique_ptr<QuelboHelperAccountClient> accounts_;
    std::unique_ptr<QuelboHelperLanguageClient> language_;
    std::unique_ptr<QuelboHelperMaintenanceClient> maintenance_;
    std::unique_ptr<QuelboHelperRunClient> runs_;
    // Last of all, so it goes first: the work still queued or running on it
    // finishes while every part of the client exists.
    std::unique_ptr<QThreadPool> requestPool_;
};
