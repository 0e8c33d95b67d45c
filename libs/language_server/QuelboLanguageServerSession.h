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
#include <optional>

class QProcess;
class QTimer;

// One warm language server: the request script in its serving mode, with the
// Pyright server it keeps. Requests go in as lines tagged with a number and
// come back in any order with that number. A server that ends while requests
// are open is started once more and asked again; one that stays idle is
// ended. Lives on the pool's thread and is used only there.
class QuelboLanguageServerSession : public QObject {
    Q_OBJECT

public:
    using Answer = std::function<void(std::expected<QByteArray, QuelboLanguageServerFailure>)>;

    QuelboLanguageServerSession(QuelboLanguageServerLaunch launch, std::chrono::milliseconds idleLimit,
                                QObject *parent = nullptr);
    ~QuelboLanguageServerSession() override;

    // Answers with the script's reply (one JSON object and a line feed, as the
    // script prints it when run for a single request) or a failure. The
    // file's text, when given, is the request's "content"; it is sent whole
    // only when the running server was last given no text of that file,
    // as the one edit from the last text when it was, and not at all when
    // that was this very text.
    void ask(const QJsonObject &request, std::optional<QString> content, std::chrono::milliseconds limit,
             Answer answer);
    // Starts the server ahead of the first request.
    void prepare(const QJsonObject &request);
    // Ends the server; open requests fail with the given failure.
    void close(QuelboLanguageServerFailure failure = QuelboLanguageServerFailure::closed);

    const QuelboLanguageServerLaunch &launch() const { return launch_; }
    // The server's process, 0 when none runs.
    qint64 processId() const;

Q_SIGNALS:
    // The session is over (idle, closed, or given up); the pool lets it go.
    void ended();

private:
    struct Pending {
        qint64 id = 0;
        QJsonObject request;
        std::optional<QString> content;
        Answer answer;
        QTimer *deadline = nullptr;
        bool resent = false;
    };

    bool startServer();
    void endServer();
    void write(const QByteArray &line);
    void send(const Pending &pending);
    void readReplies();
    void serverEnded();
    void timedOut(qint64 id);
    void finish(std::list<Pending>::iterator pending, std::expected<QByteArray, QuelboLanguageServerFailure> result);
    void becomeIdleIfDone();

    QuelboLanguageServerLaunch launch_;
    QProcess *process_ = nullptr;
    QTimer *idle_ = nullptr;
    QByteArray buffer_;
    std::list<Pending> pending_;
    qint64 nextId_ = 1;
    bool closed_ = false;
    // The file text the running server was last sent, and for which file.
    struct SentText {
        QString key;
        QString content;
    };
    std::optional<SentText> sentText_;
};
