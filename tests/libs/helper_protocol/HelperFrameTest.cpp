#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray rawFrame(const QByteArray &payload)
{
    const quint32 n = quint32(payload.size());
    return QByteArray(1, char(n >> 24)) + char(n >> 16) + char(n >> 8) + char(n) + payload;
}

TEST(HelperFrame, RequestSurvivesTheWireEvenByteByByte)
{
    QuelboHelperRequestEnvelope request;
    request.id = "42";
    request.method = "POST";
    request.path = "/v1/mcp/enabled";
    request.body = QByteArray("{\"enabled\":true}\0\xff", 18); // any bytes, not only text
    request.headers.insert("Content-Type", "application/json");

    QuelboHelperReplyEnvelope reply{"42", 202, "accepted"};
    const QByteArray stream = QuelboHelperFrame::encode(request.toJson()) + QuelboHelperFrame::encode(reply.toJson());

    QuelboHelperFrameReader reader;
    QList<QJsonObject> objects;
    for (char byte : stream) {
        reader.append(&byte, 1);
        for (auto next = reader.next(); next.status == QuelboHelperFrameReader::Status::frame; next = reader.next())
            objects.append(*next.object);
    }
    ASSERT_EQ(objects.size(), 2);
    auto decoded = QuelboHelperRequestEnvelope::fromJson(objects[0]);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->id, request.id);
    EXPECT_EQ(decoded->method, request.method);
    EXPECT_EQ(decoded->path, request.path);
    EXPECT_EQ(decoded->body, request.body);
    EXPECT_EQ(decoded->headers, request.headers);
    auto decodedReply = QuelboHelperReplyEnvelope::fromJson(objects[1]);
    ASSERT_TRUE(decodedReply.has_value());
    EXPECT_EQ(decodedReply->status, 202);
    EXPECT_EQ(decodedReply->body, QByteArray("accepted"));
    EXPECT_EQ(reader.bufferedBytes(), 0);
}

TEST(HelperFrame, PayloadThatIsNotAnObjectIsSkippedAndTheStreamGoesOn)
{
    QuelboHelperFrameReader reader;
    reader.append(rawFrame("not json") + rawFrame("[1,2]") + QuelboHelperFrame::encode({{"id", "a"}}));
    for (int i = 0; i < 2; ++i) {
        auto next = reader.next();
        EXPECT_EQ(next.status, QuelboHelperFrameReader::Status::frame);
        EXPECT_FALSE(next.object.has_value());
    }
    auto good = reader.next();
    ASSERT_TRUE(good.object.has_value());
    EXPECT_EQ(good.object->value("id").toString(), "a");
    EXPECT_EQ(reader.next().status, QuelboHelperFrameReader::Status::needMoreData);
}

TEST(HelperFrame, ImpossibleLengthMarksTheStreamCorruptForGood)
{
    QuelboHelperFrameReader reader;
    reader.append(QByteArray("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(reader.next().status, QuelboHelperFrameReader::Status::corruptStream);
    reader.append(QuelboHelperFrame::encode({{"id", "a"}}));
    EXPECT_EQ(reader.next().status, QuelboHelperFrameReader::Status::corruptStream);
}

TEST(HelperFrame, MalformedEnvelopesAreRejected)
{
    struct Case {
        const char *json;
        bool request;
    };
    const Case cases[] = {
        {R"({"method":"GET","path":"/v1/status"})", true},                 // no id
        {R"({"id":"1","path":"/v1/status"})", true},                       // no method
        {R"({"id":"1","method":"GET","path":"v1/status"})", true},         // relative path
        {R"({"id":"1","method":"GET","path":"/v1/s","body":"@@"})", true}, // body not Base64
        {R"({"id":"1","method":"GET","path":"/v1/s","headers":{"a":1}})", true},
        {R"({"status":200})", false},
        {R"({"id":"1","status":"200"})", false},
        {R"({"id":"1","status":200.5})", false},
        {R"({"id":"1","status":200,"body":7})", false},
    };
    for (const Case &c : cases) {
        const QJsonObject object = QJsonDocument::fromJson(c.json).object();
        const bool ok = c.request ? QuelboHelperRequestEnvelope::fromJson(object).has_value()
                                  : QuelboHelperReplyEnvelope::fromJson(object).has_value();
        EXPECT_FALSE(ok) << c.json;
    }
    // An absent body is an empty one.
    auto reply = QuelboHelperReplyEnvelope::fromJson(QJsonDocument::fromJson(R"({"id":"1","status":404})").object());
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->body.isEmpty());
}

TEST_F(TempHomeTest, SocketLivesInTheRuntimeFolderOrAPrivateTempFolder)
{
    EXPECT_EQ(QuelboHelperSocket::defaultSocketPath(), QDir(home.runtimeDir()).filePath("com.quelbo.macOS.helper"));

    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString fallback = QuelboHelperSocket::defaultSocketPath();
    qputenv("XDG_RUNTIME_DIR", saved);
    ASSERT_FALSE(fallback.isEmpty());
    EXPECT_TRUE(fallback.endsWith("/com.quelbo.macOS.helper"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(fallback).path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(TempHomeTest, ListeningSocketIsPrivateAndReplacesAStaleOne)
{
    const QString path = QDir(home.runtimeDir()).filePath("helper.sock");
    auto first = QuelboHelperSocket::listenOn(path);
    ASSERT_TRUE(first.has_value());
    ::close(*first); // leaves a stale socket file behind, as a crash would
    auto second = QuelboHelperSocket::listenOn(path);
    ASSERT_TRUE(second.has_value()) << qPrintable(second.error());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);

    auto client = QuelboHelperSocket::connectTo(path);
    ASSERT_TRUE(client.has_value());
    const int server = ::accept(*second, nullptr, nullptr);
    QString reason;
    // Both ends are this very process: same user, same program.
    EXPECT_TRUE(QuelboHelperSocket::peerIsTrusted(server, QString(), &reason)) << qPrintable(reason);
    EXPECT_TRUE(QuelboHelperSocket::peerIsTrusted(*client, "/proc/self/exe", &reason)) << qPrintable(reason);
    EXPECT_FALSE(QuelboHelperSocket::peerIsTrusted(*client, "/usr/bin/env", &reason));
    ::close(server);
    ::close(*client);
    ::close(*second);

    // A regular file in the way is not clobbered.
    QFile file(QDir(home.runtimeDir()).filePath("not-a-socket"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(QuelboHelperSocket::listenOn(file.fileName()).has_value());
}

} // namespace
