#pragma once

// A local server at Ollama's own address, 127.0.0.1:11434, that answers as
// Ollama does: its version, the installed models, and chat replies streamed
// as JSON lines cut across lines the way a network hands them over. Each
// turn's reply is chosen from the conversation the request carries.
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <functional>
#include <memory>

namespace LocalOllama {

inline constexpr quint16 port = 11434;

// The pieces of the reply to a conversation (its messages as sent).
using Replier = std::function<QStringList(const QJsonArray &messages)>;

inline QByteArray chatLine(const QString &model, const QString &content, bool done)
{
    QJsonObject line{{"model", model},
                     {"created_at", "2026-12-18T09:00:00Z"},
                     {"message", QJsonObject{{"role", "assistant"}, {"content", content}}},
                     {"done", done}};
    if (done)
        line.insert(QStringLiteral("done_reason"), QStringLiteral("stop"));
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

inline TestHttpServer::Response streamed(const QString &model, const QStringList &pieces)
{
    QByteArray body;
    for (const QString &piece : pieces)
        body += chatLine(model, piece, false);
    body += chatLine(model, QString(), true);
    TestHttpServer::Response response;
    response.headers = {{"Content-Type", "application/x-ndjson"}};
    for (qsizetype at = 0; at < body.size(); at += 37)
        response.chunks.append(body.mid(at, 37));
    response.chunkDelayMs = 3;
    return response;
}

// The last message of a conversation as sent.
inline QString lastContent(const QJsonArray &messages)
{
    return messages.isEmpty() ? QString() : messages.last().toObject().value(QStringLiteral("content")).toString();
}

// Starts the server, waiting while another run holds the port; none when it
// stays taken.
inline std::unique_ptr<TestHttpServer> start(const QStringList &models, Replier replier, int waitMilliseconds = 60000)
{
    QElapsedTimer waited;
    waited.start();
    std::unique_ptr<TestHttpServer> server;
    for (;;) {
        server = std::make_unique<TestHttpServer>();
        if (server->listen(port))
            break;
        server.reset();
        if (waited.elapsed() > waitMilliseconds)
            return nullptr;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(250);
    }
    server->route("GET", "/api/version", TestHttpServer::Response{200, {{"Content-Type", "application/json"}}, R"({"version":"0.5.7"})"});
    QJsonArray installed;
    for (const QString &name : models)
        installed.append(QJsonObject{{"name", name},
                                     {"model", name},
                                     {"size", 4661224676LL},
                                     {"digest", "365c0bd3c000a25d28ddbf732fe1c6add414de7275464c4e4d1c3b5fcb5d8ad1"},
                                     {"modified_at", "2026-12-01T10:00:00Z"},
                                     {"details", QJsonObject{{"family", "llama"}, {"parameter_size", "8B"}}}});
    server->route("GET", "/api/tags",
                  TestHttpServer::Response{200, {{"Content-Type", "application/json"}},
                                           QJsonDocument(QJsonObject{{"models", installed}}).toJson(QJsonDocument::Compact)});
    server->route("POST", "/api/chat", [replier](const TestHttpServer::Request &request) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        return streamed(body.value(QStringLiteral("model")).toString(), replier(body.value(QStringLiteral("messages")).toArray()));
    });
    return server;
}

} // namespace LocalOllama
