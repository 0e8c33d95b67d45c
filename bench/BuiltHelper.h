#pragma once

// The built Helper on a socket of its own, with a temporary home, spoken to
// frame by frame as a client would.
#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "support/TempHome.h"
#include "support/TestProcesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <unistd.h>

inline QByteArray helperFrameOf(const QString &method, const QString &path, const QByteArray &body)
{
    return QuelboHelperFrame::encode(QuelboHelperRequestEnvelope{QStringLiteral("bench"), method, path, body, {}}.toJson());
}

struct BuiltHelper {
    BuiltHelper()
    {
        socket = QDir(home.runtimeDir()).filePath(QStringLiteral("sock"));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo-helper"), {QStringLiteral("--socket"), socket});
        process.waitForStarted(10000);
        waitUntil([this] {
            auto fd = QuelboHelperSocket::connectTo(socket);
            if (fd)
                ::close(*fd);
            return fd.has_value();
        });
    }
    ~BuiltHelper()
    {
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Sends one frame on a connection of its own and waits for the reply.
    bool ask(const QByteArray &frame) { return replyTo(frame).has_value(); }
    // The same, giving the reply's envelope.
    std::optional<QJsonObject> replyTo(const QByteArray &frame)
    {
        auto fd = QuelboHelperSocket::connectTo(socket);
        if (!fd)
            return std::nullopt;
        const bool written = QuelboHelperSocket::writeAll(*fd, frame);
        QuelboHelperFrameReader reader(*fd, QuelboHelperFrame::maximumReplyPayloadSize);
        const auto reply = written ? reader.next() : QuelboHelperFrameReader::Result{};
        ::close(*fd);
        if (reply.status != QuelboHelperFrameReader::Status::frame)
            return std::nullopt;
        return reply.object;
    }
    // The body of the reply to a request, when it came.
    std::optional<QJsonObject> bodyOfReplyTo(const QString &method, const QString &path, const QJsonObject &body)
    {
        const auto envelope = replyTo(helperFrameOf(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact)));
        if (!envelope)
            return std::nullopt;
        const auto reply = QuelboHelperReplyEnvelope::fromJson(*envelope);
        if (!reply)
            return std::nullopt;
        return QJsonDocument::fromJson(reply->body).object();
    }
    qint64 pid() const { return process.processId(); }

    TempHome home;
    QString socket;
    QProcess process;
};

// A benchmark program's main: the benchmarks run with `helper` set to a built
// Helper started for them.
inline int runBesideBuiltHelper(int argc, char **argv, BuiltHelper *&helper)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BuiltHelper running;
    helper = &running;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    helper = nullptr;
    return 0;
}
