#pragma once

#include "QuelboLanguageServerActivity.h"
#include "QuelboLanguageServerLaunch.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QThread;
class QObject;

// The warm language servers of a process: one per project and interpreter,
// started on the first request (or ahead of it), fed request after request,
// started once more when one dies, ended after an idle while (a long one,
// with the project's window unused; see QuelboLanguageServerIdlePolicy),
// when its project closes and when the pool shuts down. The servers live on a thread
// of the pool's own with its own event loop, so callers need none.
class QuelboLanguageServerPool {
public:
    static constexpr std::chrono::minutes defaultIdleLimit{20};
    // Idle this long while memory runs short, a server goes, window or not.
    static constexpr std::chrono::minutes pressureIdleLimit{1};

    QuelboLanguageServerPool();
    ~QuelboLanguageServerPool();  // shuts down
    QuelboLanguageServerPool(const QuelboLanguageServerPool &) = delete;
    QuelboLanguageServerPool &operator=(const QuelboLanguageServerPool &) = delete;

    // The process's pool; shut down when the application object goes.
    static QuelboLanguageServerPool &shared();

    // Whether a request script offers the serving mode: it declares it on
    // one of its first lines. Other scripts are run once per request.
    static bool scriptServes(const QString &scriptPath);

    // Sends one request (the script's JSON request object) to the launch's
    // server and waits for its reply: one JSON object and a line feed, the
    // bytes the script prints for that request when run on its own.
    // Blocking; call it from any thread but the pool's.
    // The request's "content" (the file's text) goes to the server only when
    // it differs from what that server was last given for the file, and
    // then as the edit from that text when it has one.
    std::expected<QByteArray, QuelboLanguageServerFailure> send(const QuelboLanguageServerLaunch &launch,
                                                                const QJsonObject &request,
                                                                std::chrono::milliseconds limit);
    // The same with the file's text given apart from the request, which
    // then carries no "content": the text is not copied on the way.
    std::expected<QByteArray, QuelboLanguageServerFailure> send(const QuelboLanguageServerLaunch &launch,
                                                                const QJsonObject &request, const QString &content,
                                                                std::chrono::milliseconds limit);
    // The same without waiting: `answer` is called once, on the pool's
    // thread, with the reply or the failure (on the calling thread, with
    // `closed`, once the pool is shut down). It must return quickly; what
    // blocks goes elsewhere. Callable from any thread.
    using Answer = std::function<void(std::expected<QByteArray, QuelboLanguageServerFailure>)>;
    void ask(const QuelboLanguageServerLaunch &launch, const QJsonObject &request, const QString &content,
             std::chrono::milliseconds limit, Answer answer);
    // Starts the launch's server now, with the settings of the request, so
    // that the first real request finds it warm. Returns at once.
    void prepare(const QuelboLanguageServerLaunch &launch, const QJsonObject &request);

    // Ends the servers of one project folder (any interpreter); their open
    // requests fail with `closed`. Returns when they are gone.
    void closeProject(const QString &projectPath);
    // Ends every server and stops the pool's thread; later requests fail
    // with `closed`. Returns when they are gone.
    void shutdown();

    // Whether shutdown() was called: requests are answered `closed` and
    // nothing is answered any more.
    bool isShutDown() const;

    // Applies to servers started afterwards: idle this long, and the
    // project's window unused as long, a server is ended.
    void setIdleLimit(std::chrono::milliseconds limit);
    // Whether a window of the project is in use (active). A server of a
    // project in use is kept however long it idles; one not in use since
    // the idle limit, idle that long too, goes. Callable from any thread.
    void setProjectInUse(const QString &projectPath, bool inUse);
    // The project is in use now and for `lapse` more, unless told again: for
    // a user in another process, which says so now and then and may end
    // without saying it no longer is. Callable from any thread.
    void setProjectInUseFor(const QString &projectPath, std::chrono::milliseconds lapse);
    // What tells memory pressure (the system's memory by default); for tests.
    void setMemoryPressureProbe(std::function<bool()> probe);

    // What the servers of a project folder are doing. Callable from any thread.
    QuelboLanguageServerActivity activity(const QString &projectPath) const;
    // `watcher` is called on the pool's thread, with the project folder,
    // whenever the activity of that project's servers changed. It must
    // return quickly. Gives the number to stop watching with.
    using ActivityWatcher = std::function<void(const QString &projectPath)>;
    int watchActivity(ActivityWatcher watcher);
    void stopWatchingActivity(int watch);

    // The process ids of the running servers (the request scripts).
    QList<qint64> serverProcessIds() const;

private:
    std::expected<QByteArray, QuelboLanguageServerFailure> sendRequest(const QuelboLanguageServerLaunch &launch,
                                                                       const QJsonObject &request,
                                                                       const std::optional<QString> &content,
                                                                       std::chrono::milliseconds limit);
    void askRequest(const QuelboLanguageServerLaunch &launch, const QJsonObject &request,
                    const std::optional<QString> &content, std::chrono::milliseconds limit, Answer answer);

    struct State;
    std::unique_ptr<State> state_;
};
