#pragma once

#include "QuelboAssistantFailure.h"
#include "QuelboAssistantLineReader.h"
#include "QuelboAssistantSession.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QNetworkReply;
class QTimer;

// One HTTP request of a provider, read either whole or as lines while the
// body arrives. Exactly one of the handlers ends it (none after cancel()),
// and it deletes itself afterwards. Lives on the session's thread.
class QuelboAssistantTransfer final : public QObject {
    Q_OBJECT
public:
    struct Response {
        std::optional<int> status; // absent when the answer was not HTTP
        QByteArray body;
    };
    struct Handlers {
        // Whole mode: the complete answer. Line mode: the answer of a head
        // that onHead refused, with at most `errorBodyLimit` bytes of its body.
        std::function<void(const Response &)> onResponse;
        // Line mode: the response head; true reads the body as lines.
        std::function<bool(std::optional<int> status)> onHead;
        // Line mode: one line; false stops reading and ends the transfer.
        std::function<bool(const QByteArray &line)> onLine;
        // Line mode: the body ended after its last line.
        std::function<void()> onEnd;
        std::function<void(const QuelboAssistantTransportError &)> onTransportError;
    };
    enum class Mode { whole, lines };

    // Sends the request; must be called on the session's thread.
    static QuelboAssistantTransfer *start(const QuelboAssistantSessionPtr &session, const QNetworkRequest &request,
                                          const QByteArray &verb, const QByteArray &body, Mode mode,
                                          qsizetype errorBodyLimit, Handlers handlers);

    // Stops the transfer without reporting anything.
    void cancel();

private:
    QuelboAssistantTransfer(QuelboAssistantSessionPtr session, Mode mode, qsizetype errorBodyLimit, Handlers handlers);

    void readyRead();
    void finished();
    void handleHead(std::optional<int> status);
    void feed(const QByteArray &bytes);
    void collectErrorBody(const QByteArray &bytes);
    void timedOut();
    // Ends the transfer; the handler (if any) runs afterwards.
    void end(const std::function<void()> &report);
    std::optional<int> status() const;

    QuelboAssistantSessionPtr session_;
    Mode mode_;
    qsizetype errorBodyLimit_;
    Handlers handlers_;
    QPointer<QNetworkReply> reply_;
    QTimer *idleTimer_ = nullptr;
    QTimer *totalTimer_ = nullptr;
    QuelboAssistantLineReader reader_;
    QByteArray errorBody_;
    bool headHandled_ = false;
    bool streaming_ = false;
    bool done_ = false;
};
