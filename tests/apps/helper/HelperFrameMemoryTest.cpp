#include "StandInHelper.h"

#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboLanguageDocumentLimit.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

#include <unistd.h>

namespace {

struct Exchange {
    qint64 grownBytes = 0; // the Helper's peak over what it held before
    std::optional<QJsonObject> reply;
};

// Sends one frame on a connection of its own and reads the reply, measuring
// how much the Helper grew meanwhile.
Exchange exchange(StandInHelper &helper, const QByteArray &frame)
{
    resetPeakMemoryOf(helper.pid());
    const qint64 before = peakMemoryOf(helper.pid());
    EXPECT_GT(before, 0);
    auto fd = QuelboHelperSocket::connectTo(helper.socketPath());
    if (!fd || !QuelboHelperSocket::writeAll(*fd, frame)) {
        ADD_FAILURE() << "the Helper took no frame";
        return {};
    }
    QuelboHelperFrameReader reader(*fd, QuelboHelperFrame::maximumReplyPayloadSize);
    const auto reply = reader.next();
    ::close(*fd);
    EXPECT_EQ(reply.status, QuelboHelperFrameReader::Status::frame);
    return {peakMemoryOf(helper.pid()) - before, reply.object};
}

// A request as large as a frame may be, to a route that takes no such body,
// costs the Helper little more than the frame itself: it is refused by its
// method, path and size before its body is decoded or parsed. Once answered,
// the Helper gives the memory back.
TEST(HelperFrameMemory, ALargeBodyIsRefusedByItsRouteBeforeItIsParsedAndItsMemoryGoesBack)
{
    const struct {
        const char *method;
        const char *path;
        int status;
    } cases[] = {
        {"POST", "/v1/mcp/enabled", 413},
        {"POST", "/v1/git/command", 413},
        {"POST", "/v1/python/run", 413},
        {"GET", "/v1/status", 413},
        {"POST", "/v1/status", 405},
        {"DELETE", "/v1/terminal/write", 405},
        {"POST", "/v1/no/such/route", 404},
    };
    StandInHelper helper;
    ASSERT_TRUE(helper.start());
    const qint64 idleAtStart = residentMemoryOf(helper.pid());
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        // A JSON object with one huge member, as a real request would carry it.
        const QJsonObject body{{QStringLiteral("projectPath"), helper.home.path()},
                               {QStringLiteral("code"), QString(40 << 20, QLatin1Char('x'))}};
        QuelboHelperRequestEnvelope request{QStringLiteral("big"), QString::fromLatin1(c.method), QString::fromLatin1(c.path),
                                            QJsonDocument(body).toJson(QJsonDocument::Compact), {}};
        const QByteArray frame = QuelboHelperFrame::encode(request.toJson());
        request.body.clear();
        ASSERT_LE(frame.size() - QuelboHelperFrame::headerSize, qsizetype(QuelboHelperFrame::maximumRequestPayloadSize));

        const Exchange sent = exchange(helper, frame);
        ASSERT_TRUE(sent.reply.has_value());
        const auto envelope = QuelboHelperReplyEnvelope::fromJson(*sent.reply);
        ASSERT_TRUE(envelope.has_value());
        EXPECT_EQ(envelope->id, QStringLiteral("big"));
        EXPECT_EQ(envelope->status, c.status) << envelope->body.toStdString();
        EXPECT_LT(sent.grownBytes, frame.size() * 3 / 2) << "the Helper grew by " << (sent.grownBytes >> 20) << " MiB for a frame of "
                                                         << (frame.size() >> 20) << " MiB";
    }
    EXPECT_TRUE(helper.client().status().has_value());
    // What the big frames took is released once they are answered.
    EXPECT_TRUE(waitUntil([&] { return residentMemoryOf(helper.pid()) < idleAtStart + (16 << 20); }))
        << "the idle Helper holds " << (residentMemoryOf(helper.pid()) >> 20) << " MiB, " << (idleAtStart >> 20) << " MiB at start";
}

// A language request whose document is over the limit is refused from the
// document's escaped text before the body is parsed, so the Helper holds
// little more than the frame; a body long only by its escapes is not refused
// for its length.
TEST(HelperFrameMemory, AnOversizedDocumentIsRefusedBeforeItsBodyIsParsed)
{
    constexpr qint64 limit = QuelboLanguageDocumentLimit::largestDocumentBytes;
    const struct {
        const char *name;
        QString content;
        bool tooLarge;
    } cases[] = {
        {"forty MiB", QString(40 << 20, QLatin1Char('#')), true},
        {"escaped lines at the limit", QString(limit, QLatin1Char('\n')), false},
        {"escaped control characters at the limit", QString(limit, QChar(0x01)), false}, // a body six times as long
        {"wide characters over the limit", QString(limit, QChar(0x20AC)), true}, // three times the limit in UTF-8
    };
    StandInHelper helper;
    ASSERT_TRUE(helper.start());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject body{{QStringLiteral("feature"), QStringLiteral("diagnostics")},
                               {QStringLiteral("projectPath"), helper.home.path()},
                               {QStringLiteral("filePath"), QStringLiteral("main.py")},
                               {QStringLiteral("content"), c.content}};
        QuelboHelperRequestEnvelope request{QStringLiteral("doc"), QStringLiteral("POST"),
                                            QStringLiteral("/v1/project/language-feature"),
                                            QJsonDocument(body).toJson(QJsonDocument::Compact), {}};
        const QByteArray frame = QuelboHelperFrame::encode(request.toJson());
        request.body.clear();

        const Exchange sent = exchange(helper, frame);
        ASSERT_TRUE(sent.reply.has_value());
        const auto envelope = QuelboHelperReplyEnvelope::fromJson(*sent.reply);
        ASSERT_TRUE(envelope.has_value());
        const QString stderrText = QJsonDocument::fromJson(envelope->body).object().value(QStringLiteral("stderr")).toString();
        EXPECT_EQ(stderrText.contains(QStringLiteral("too large for language features")), c.tooLarge) << stderrText.toStdString();
        if (c.tooLarge) {
            EXPECT_LT(sent.grownBytes, frame.size() * 3 / 2) << "the Helper grew by " << (sent.grownBytes >> 20)
                                                             << " MiB for a frame of " << (frame.size() >> 20) << " MiB";
        }
    }
}

} // namespace
