#include "StandInHelper.h"

#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"

#include <QFile>

#include <unistd.h>

namespace {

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

    const qint64 before = peakMemoryOf(helper.pid());
    ASSERT_GT(before, 0);
    auto fd = QuelboHelperSocket::connectTo(helper.socketPath());
    ASSERT_TRUE(fd.has_value());
    ASSERT_TRUE(QuelboHelperSocket::writeAll(*fd, frame));
    QuelboHelperFrameReader reader(*fd, QuelboHelperFrame::maximumReplyPayloadSize);
    const auto reply = reader.next();
    ::close(*fd);
    ASSERT_EQ(reply.status, QuelboHelperFrameReader::Status::frame);
    ASSERT_TRUE(reply.object.has_value());
    EXPECT_EQ(reply.object->value(QStringLiteral("id")).toString(), QStringLiteral("big"));

    const qint64 grown = peakMemoryOf(helper.pid()) - before;
    EXPECT_LT(grown, frame.size() * 3 / 2) << "the Helper grew by " << (grown >> 20) << " MiB for a frame of "
                                           << (frame.size() >> 20) << " MiB";
    EXPECT_TRUE(helper.client().status().has_value());
}

} // namespace
