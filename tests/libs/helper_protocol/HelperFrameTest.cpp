/*
 * Exercises the helper's wire format and its Unix socket from both ends. The frame tests write
 * bytes into one end of a socket pair and let a frame reader on the other end report a status and,
 * where the payload parses, a JSON object. That object then goes through the envelope parsers,
 * which accept or reject it. The last two tests run in a temporary home and cover where the socket
 * lives, who may open it and which peers are accepted.
 */
#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <thread>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a frame by hand so that a test can send payloads which encode() would not produce. The
// length goes first as four bytes, highest byte first: the 8 bytes of "not json" are preceded by
// 00 00 00 08.
QByteArray rawFrame(const QByteArray &payload)
{
    const quint32 n = quint32(payload.size());
    // Starting from a QByteArray makes each + append a byte; adding plain chars would sum them as
    // integers.
    return QByteArray(1, char(n >> 24)) + char(n >> 16) + char(n >> 8) + char(n) + payload;
}

// Two connected ends; what is written to one is read from the other.
struct SocketPair {
    SocketPair() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds); }
    // An end that was never opened or is already closed holds -1 and is skipped.
    ~SocketPair()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    // A failed ASSERT leaves only this function, so the calling test is marked as failed but keeps
    // running.
    void write(const QByteArray &bytes) { ASSERT_TRUE(QuelboHelperSocket::writeAll(fds[1], bytes)); }
    void closeWriter()
    {
        ::close(fds[1]);
        // Without this the destructor would close the same number again, which may by then belong
        // to another descriptor.
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

TEST(HelperFrame, RequestSurvivesTheWireEvenByteByByte)
{
    QuelboHelperRequestEnvelope request;
    request.id = "42";
    request.method = "POST";
    request.path = "/v1/mcp/enabled";
    // The explicit length of 18 is 16 characters of JSON plus the two bytes after them. Without it
    // the array would end at the NUL.
    request.body = QByteArray("{\"enabled\":true}\0\xff", 18); // any bytes, not only text
    request.headers.insert("Content-Type", "application/json");

    QuelboHelperReplyEnvelope reply{"42", 202, "accepted"};
    const QByteArray stream = QuelboHelperFrame::encode(request.toJson()) + QuelboHelperFrame::encode(reply.toJson());

    SocketPair pair;
    // Writing from a second thread lets the reader meet headers and payloads in pieces, so it has
    // to keep collecting bytes until a frame is complete.
    std::thread writer([&] {
        for (char byte : stream)
            QuelboHelperSocket::writeAll(pair.fds[1], QByteArray(1, byte));
    });
    QuelboHelperFrameReader reader(pair.fds[0], QuelboHelperFrame::maximumRequestPayloadSize);
    QList<QJsonObject> objects;
    // Both frames sit back to back in one stream, so reading a byte too many for the first would
    // spoil the second.
    for (int i = 0; i < 2; ++i) {
        auto next = reader.next();
        ASSERT_EQ(next.status, QuelboHelperFrameReader::Status::frame);
        objects.append(*next.object);
    }
    // The thread still uses the writing end until it is joined, so this must come before
    // closeWriter().
    writer.join();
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
    pair.closeWriter();
    // An end of stream exactly between two frames is an orderly close, unlike one in the middle of
    // a frame.
    EXPECT_EQ(reader.next().status, QuelboHelperFrameReader::Status::closed);
}

TEST(HelperFrame, PayloadThatIsNotAnObjectIsSkippedAndTheStreamGoesOn)
{
    SocketPair pair;
    pair.write(rawFrame("not json") + rawFrame("[1,2]") + QuelboHelperFrame::encode({{"id", "a"}}));
    QuelboHelperFrameReader reader(pair.fds[0], QuelboHelperFrame::maximumRequestPayloadSize);
    for (int i = 0; i < 2; ++i) {
        auto next = reader.next();
        // The length was valid, so the reader knows where the next frame starts and can report a
        // frame without an object. The array "[1,2]" is valid JSON but is treated the same way.
        EXPECT_EQ(next.status, QuelboHelperFrameReader::Status::frame);
        EXPECT_FALSE(next.object.has_value());
    }
    auto good = reader.next();
    ASSERT_TRUE(good.object.has_value());
    EXPECT_EQ(good.object->value("id").toString(), "a");
}

TEST(HelperFrame, ImpossibleLengthOrAHalfFrameMarksTheStreamCorruptForGood)
{
    SocketPair pair;
    // Read as a length, the letters "HTTP" are 0x48545450, about 1.2 billion, far above the cap of
    // 67108864.
    pair.write(QByteArray("HTTP/1.1 200 OK\r\n"));
    QuelboHelperFrameReader reader(pair.fds[0], QuelboHelperFrame::maximumRequestPayloadSize);
    EXPECT_EQ(reader.next().status, QuelboHelperFrameReader::Status::corruptStream);
    pair.write(QuelboHelperFrame::encode({{"id", "a"}}));
    // Even a well-formed frame does not revive the reader: after a bad length it cannot tell where
    // a frame begins.
    EXPECT_EQ(reader.next().status, QuelboHelperFrameReader::Status::corruptStream);

    SocketPair half;
    // Seven bytes are the four of the header and three of the payload, so the stream ends inside a
    // frame.
    half.write(QuelboHelperFrame::encode({{"id", "a"}}).left(7));
    half.closeWriter();
    QuelboHelperFrameReader halfReader(half.fds[0], QuelboHelperFrame::maximumRequestPayloadSize);
    EXPECT_EQ(halfReader.next().status, QuelboHelperFrameReader::Status::corruptStream);
}

TEST(HelperFrame, FramesAboveTheCapOrRefusedAreNeverRead)
{
    // Requests carry at most a whole edited file; replies may carry more.
    EXPECT_EQ(QuelboHelperFrame::maximumRequestPayloadSize, 64u * 1024u * 1024u);
    const quint32 overCap = QuelboHelperFrame::maximumRequestPayloadSize + 1;
    SocketPair pair;
    // Just the header 04 00 00 01 is sent and the writing end stays open. A reader that waited for
    // the payload would hang here instead of failing.
    pair.write(QByteArray(1, char(overCap >> 24)) + char(overCap >> 16) + char(overCap >> 8) + char(overCap));
    QuelboHelperFrameReader reader(pair.fds[0], QuelboHelperFrame::maximumRequestPayloadSize);
    auto over = reader.next();
    EXPECT_EQ(over.status, QuelboHelperFrameReader::Status::corruptStream);
    // The refused length is still reported, so a caller can say how large the frame claimed to be.
    EXPECT_EQ(over.payloadSize, overCap);

    // A frame its reader does not admit stays in the socket, unread.
    SocketPair refused;
    const QByteArray frame = QuelboHelperFrame::encode({{"id", "big"}});
    refused.write(frame);
    QuelboHelperFrameReader refusing(refused.fds[0], QuelboHelperFrame::maximumRequestPayloadSize);
    std::uint32_t asked = 0;
    // The callback runs once the header is read and gets the payload's size without the header.
    // Returning false gives the status refused, which is distinct from corruptStream.
    auto result = refusing.next([&](std::uint32_t size) {
        asked = size;
        return false;
    });
    EXPECT_EQ(result.status, QuelboHelperFrameReader::Status::refused);
    EXPECT_EQ(asked, std::uint32_t(frame.size() - QuelboHelperFrame::headerSize));
    int unread = 0;
    ::ioctl(refused.fds[0], FIONREAD, &unread);
    // FIONREAD counts the bytes still waiting: all but the header.
    EXPECT_EQ(unread, frame.size() - QuelboHelperFrame::headerSize);
}

TEST(HelperFrame, MalformedEnvelopesAreRejected)
{
    struct Case {
        // The flag below picks the parser, since requests and replies have different required
        // members.
        const char *json;
        bool request;
    };
    // Each row breaks one rule. A status must be a whole number, so both the string "200" and
    // 200.5 fail, and a header value must be a string.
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

// A request read straight from its payload (its body decoded in the
// payload's own buffer) comes out as the whole parse of the same payload.
TEST(HelperFrame, RequestsFromAPayloadMatchTheWholeParse)
{
    // One unit is 19 bytes, the literal's closing NUL included, so the body has 95000 bytes and
    // its Base64 126668 characters. The NUL and the bytes above 0x7f show that it is handled as
    // binary.
    const QByteArray body = QByteArray("{\"content\":\"x\"}\0\xff\xfe", 19).repeated(5000);
    const QByteArray encoded = body.toBase64();
    struct Case {
        const char *name;
        QByteArray payload;
        QByteArray body;       // expected when it succeeds
        const char *failedId;  // expected id when it fails; nullptr: it succeeds
    };
    // The awkward rows try to mislead a search for the body: the key appears in the headers, or
    // inside the id's text. In "escaped slashes" the value must be unescaped to "Pz8/" before it
    // decodes to three question marks. A bad body still yields the id "7", but a payload cut short
    // yields an empty id.
    const Case cases[] = {
        {"plain", R"({"id":"1","method":"POST","path":"/v1/x","body":")" + encoded + R"("})", body, nullptr},
        {"body first, spaces", "{ \"body\" : \"" + encoded + R"(" , "id":"1","method":"POST","path":"/v1/x"} )", body, nullptr},
        {"a body inside another value",
         R"({"id":"1","method":"POST","path":"/v1/x","headers":{"body":"QUJD"},"body":")" + encoded + R"("})", body, nullptr},
        {"a body key inside a string", R"({"id":"1 \"body\":\"QUJD","method":"POST","path":"/v1/x","body":"QUJD"})", "ABC", nullptr},
        {"escaped slashes", R"({"id":"1","method":"POST","path":"/v1/x","body":"Pz8\/"})", "??\x3f", nullptr},
        {"no body", R"({"id":"1","method":"GET","path":"/v1/status"})", "", nullptr},
        {"not Base64", R"({"id":"7","method":"POST","path":"/v1/x","body":"@@@@"})", {}, "7"},
        {"padding inside", R"({"id":"7","method":"POST","path":"/v1/x","body":"QQ==QQ=="})", {}, "7"},
        {"no id", R"({"method":"POST","path":"/v1/x","body":"QUJD"})", {}, ""},
        {"not an object", R"(["body","QUJD"])", {}, ""},
        {"cut short", R"({"id":"7","method":"POST","path":"/v1/x","body":"QUJD")", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto whole = QuelboHelperRequestEnvelope::fromJson(QJsonDocument::fromJson(c.payload).object());
        // Starting from "unset" proves that a failure without a usable id really writes an empty
        // string.
        QString failedId = QStringLiteral("unset");
        const auto read = QuelboHelperRequestEnvelope::fromPayload(c.payload, &failedId);
        // This tests the pointer, not the text: an empty expected id still means failure.
        if (c.failedId) {
            EXPECT_FALSE(read.has_value());
            EXPECT_EQ(failedId, QString::fromLatin1(c.failedId));
            continue;
        }
        ASSERT_TRUE(read.has_value()) << qPrintable(read.error());
        ASSERT_TRUE(whole.has_value());
        EXPECT_EQ(read->body, c.body);
        EXPECT_EQ(read->body, whole->body);
        EXPECT_EQ(read->id, whole->id);
        EXPECT_EQ(read->path, whole->path);
        // Asked before the body is decoded, with the size it decodes to; a
        // refusal leaves it undecoded.
        qsizetype told = -1;
        // The callback already sees the parsed head, so it can decide by path as well as by size.
        // In the "no body" row the size must change from -1 to 0, which shows that it is asked
        // even then.
        const auto refused = QuelboHelperRequestEnvelope::fromPayload(c.payload, nullptr, [&](const QuelboHelperRequestEnvelope &head, qsizetype size) {
            EXPECT_EQ(head.path, whole->path);
            told = size;
            return false;
        });
        // A refusal is not a parse error: the envelope comes back with its id, so the caller can
        // still answer that request.
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(told, c.body.size());
        EXPECT_TRUE(refused->body.isEmpty());
        EXPECT_EQ(refused->id, whole->id);
    }
}

TEST_F(TempHomeTest, SocketLivesInTheRuntimeFolderOrAPrivateTempFolder)
{
    EXPECT_EQ(QuelboHelperSocket::defaultSocketPath(), QDir(home.runtimeDir()).filePath("com.quelbo.macOS.helper"));

    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString fallback = QuelboHelperSocket::defaultSocketPath();
    // Restored before the assertions below, because a failing ASSERT returns at once and would
    // leave the variable unset.
    qputenv("XDG_RUNTIME_DIR", saved);
    ASSERT_FALSE(fallback.isEmpty());
    EXPECT_TRUE(fallback.endsWith("/com.quelbo.macOS.helper"));
    struct stat info {};
    // The folder must exist once the path has been asked for, with access for its owner alone.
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
    // The mask 0077 picks the group and other bits, all of which must be clear.
    EXPECT_EQ(info.st_mode & 0077, 0u);

    auto client = QuelboHelperSocket::connectTo(path);
    ASSERT_TRUE(client.has_value());
    // The connection already waits in the listening socket's queue, so one thread can connect
    // first and accept afterwards.
    const int server = ::accept(*second, nullptr, nullptr);
    QString reason;
    // Both ends are this very process: same user, same program.
    EXPECT_TRUE(QuelboHelperSocket::peerIsTrusted(server, QString(), &reason)) << qPrintable(reason);
    // /proc/self/exe leads to the running test program, which is also the peer. With /usr/bin/env
    // the user still matches but the program does not, so the peer is turned down.
    EXPECT_TRUE(QuelboHelperSocket::peerIsTrusted(*client, "/proc/self/exe", &reason)) << qPrintable(reason);
    EXPECT_FALSE(QuelboHelperSocket::peerIsTrusted(*client, "/usr/bin/env", &reason));
    ::close(server);
    ::close(*client);
    ::close(*second);

    // A regular file in the way is not clobbered.
    QFile file(QDir(home.runtimeDir()).filePath("not-a-socket"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Unlike the stale socket above, this path holds a plain file, so listening must fail.
    EXPECT_FALSE(QuelboHelperSocket::listenOn(file.fileName()).has_value());
}

} // namespace
