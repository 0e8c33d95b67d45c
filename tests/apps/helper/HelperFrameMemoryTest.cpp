#include "StandInHelper.h"

#include "libs/helper_protocol/QuelboHelperFrame.h"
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

// A request as large as a frame may be costs the Helper little more than
// the frame itself while it is read, decoded and answered: its body is
// decoded in the frame's own buffer, not copied as text and again as bytes.
TEST(HelperFrameMemory, ALargeRequestIsHeldAboutOnce)
{
    StandInHelper helper;
    ASSERT_TRUE(helper.start());
    // A body that is not JSON: the Helper answers it without parsing it.
    QuelboHelperRequestEnvelope request{QStringLiteral("big"), QStringLiteral("POST"), QStringLiteral("/v1/status"),
                                        QByteArray(47 << 20, 'x'), {}};
    const QByteArray frame = QuelboHelperFrame::encode(request.toJson());
    request.body.clear();
    ASSERT_LE(frame.size() - QuelboHelperFrame::headerSize, qsizetype(QuelboHelperFrame::maximumRequestPayloadSize));

    const Exchange sent = exchange(helper, frame);
    ASSERT_TRUE(sent.reply.has_value());
    EXPECT_EQ(sent.reply->value(QStringLiteral("id")).toString(), QStringLiteral("big"));
    EXPECT_LT(sent.grownBytes, frame.size() * 3 / 2) << "the Helper grew by " << (sent.grownBytes >> 20) << " MiB for a frame of "
                                                     << (frame.size() >> 20) << " MiB";
    EXPECT_TRUE(helper.client().status().has_value());
}

// A language request whose document is over the limit is refused from the
// document's escaped text before the body is parsed, so the Helper holds
// little more than the frame; a body long only by its escapes is not refused
// for its length.
TEST(HelperFrameMemory, AnOversizedDocumentIsRefusedBeforeItsBodyIsParsed)
{
    const struct {
        const char *name;
        QString content;
        bool tooLarge;
    } cases[] = {
        {"forty MiB", QString(40 << 20, QLatin1Char('#')), true},
        {"escaped lines under the limit", QString(3 << 20, QLatin1Char('\n')), false},
        {"escaped control characters under the limit", QString(1 << 20, QChar(0x01)), false},
        {"wide characters over the limit", QString(3 << 20, QChar(0x20AC)), true}, // 9 MiB in UTF-8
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
