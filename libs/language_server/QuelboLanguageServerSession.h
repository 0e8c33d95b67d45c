#pragma once

#include "QuelboLanguageServerLaunch.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

class QProcess;
class QSocketNotifier;
class QTimer;

// One warm language server: the request script in its serving mode, with the
// Pyright server it keeps. Requests go in as lines tagged with a number and
// come back in any order with that number. A server that ends while requests
// are open is started once more and asked again; one that stays idle is
// ended when its keeper says so. Lives on the pool's thread; only its input (see Input) is used from
// other threads.
class QuelboLanguageServerSession : public QObject {
    Q_OBJECT

public:
    using Answer = std::function<void(std::expected<QByteArray, QuelboLanguageServerFailure>)>;

    // The running server's standard input and the requests open on it,
    // shared with the threads that ask: a request to a running server is
    // written by the asking thread itself, without waiting for a turn of the
    // pool's thread. The session's thread is told afterwards (it times the
    // request out and writes what the script did not take at once).
    class Input {
    public:
        enum class Sent {
            no,          // the server does not run or the session is closed; `answer` is as it was
            yes,         // written, and the session's deadline comes before the request's
            tellSession, // written; the session must look (inputUsed()) to time it out or write the rest
        };
        // Writes the request when the server runs and the session is open;
        // then `answer` is taken, to be called later on the pool's thread.
        Sent sendNow(const QJsonObject &request, std::optional<QString> &content, std::chrono::milliseconds limit,
                     Answer &answer);

    private:
        friend class QuelboLanguageServerSession;
        struct Pending {
            qint64 id = 0;
            QJsonObject request;
            std::optional<QString> content;
            Answer answer;
            std::chrono::steady_clock::time_point deadline;
            bool resent = false;
        };
        // The file text the running server was last sent, and for which file.
        struct SentText {
            QString key;
            QString content;
        };

        // All with `lock` held.
        void send(const Pending &pending);
        void write(const QByteArray &line);
        Pending &add(const QJsonObject &request, std::optional<QString> content, std::chrono::milliseconds limit,
                     Answer answer);

        std::mutex lock;
        int fd = -1;             // ours of the script's standard input; -1 while no server runs
        QByteArray unwritten;    // what the script did not take yet
        std::list<Pending> pending;
        qint64 nextId = 1;
        std::optional<SentText> sentText;
        // When the session's deadline timer goes off, while it is set: a
        // request due later is looked at then, without telling the session.
        std::optional<std::chrono::steady_clock::time_point> deadlineSetFor;
        bool closed = false;
    };

    // Asked when the session has been idle a while (for how long): absent to
    // end it, else how long until it is asked again.
    using IdleKeeper = std::function<std::optional<std::chrono::milliseconds>(std::chrono::milliseconds idleFor)>;

    QuelboLanguageServerSession(QuelboLanguageServerLaunch launch, std::chrono::milliseconds idleLimit,
                                IdleKeeper keeper = {}, QObject *parent = nullptr);
    ~QuelboLanguageServerSession() override;

    // Answers with the script's reply (one JSON object and a line feed, as the
    // script prints it when run for a single request) or a failure. The
    // file's text, when given, is the request's "content"; it is sent whole
    // only when the running server was last given no text of that file,
    // as the one edit from the last text when it was, and not at all when
    // that was this very text.
    void ask(const QJsonObject &request, std::optional<QString> content, std::chrono::milliseconds limit,
             Answer answer);
    // Starts the server ahead of the first request; one that runs is given
    // the request's file to check when the request names one.
    void prepare(const QJsonObject &request);
    // Ends the server; open requests fail with the given failure.
    void close(QuelboLanguageServerFailure failure = QuelboLanguageServerFailure::closed);

    // Shared with the threads that ask.
    const std::shared_ptr<Input> &input() const { return input_; }
    // Takes in what other threads did through the input: their deadlines,
    // and what is still to be written.
    void inputUsed();

    const QuelboLanguageServerLaunch &launch() const { return launch_; }
    // The server's process, 0 when none runs.
    qint64 processId() const;
    // Whether its server starts, reads the project or checks a file.
    bool analysing() const { return analysing_; }

Q_SIGNALS:
    // The session is over (idle, closed, or given up); the pool lets it go.
    void ended();
    // analysing() changed.
    void analysingChanged();

private:
    using Pending = Input::Pending;

    bool startServer();
    void endServer();
    void readReplies();
    void serverEnded();
    void expire();
    void armDeadline();
    void writeWhenReady();
    // Takes the request out of the open ones and answers it.
    void finish(qint64 id, std::expected<QByteArray, QuelboLanguageServerFailure> result);
    void becomeIdleIfDone();
    void idleReached();
    void setAnalysing(bool analysing);
    // Ends a session already marked closed: the server, then its open requests.
    void end(QuelboLanguageServerFailure failure);

    QuelboLanguageServerLaunch launch_;
    std::shared_ptr<Input> input_ = std::make_shared<Input>();
    QProcess *process_ = nullptr;
    QSocketNotifier *writable_ = nullptr;
    QTimer *idle_ = nullptr;
    QTimer *deadline_ = nullptr;
    QByteArray buffer_;
    IdleKeeper keeper_;
    std::chrono::milliseconds idleLimit_;
    std::chrono::steady_clock::time_point idleSince_;
    bool analysing_ = false;
};
