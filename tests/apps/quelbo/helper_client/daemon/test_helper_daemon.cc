// Listens on $QUELBO_TEST_HELPER_SOCKET and answers every request with
// 200 {"ok":true,"startedOnDemand":true}; exits when idle for a few seconds.
#include "libs/helper_protocol/QuelboHelperFrame.h"
#include "libs/helper_protocol/QuelboHelperSocket.h"

#include <QByteArray>
#include <QFile>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

int main()
{
    const QString path = QString::fromLocal8Bit(qgetenv("QUELBO_TEST_HELPER_SOCKET"));
    auto listener = QuelboHelperSocket::listenOn(path);
    if (!listener)
        return 1;
    for (;;) {
        pollfd waiting{*listener, POLLIN, 0};
        if (::poll(&waiting, 1, 5000) <= 0)
            break;
        const int fd = ::accept(*listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        QuelboHelperFrameReader reader(fd, QuelboHelperFrame::maximumRequestPayloadSize);
        for (auto next = reader.next(); next.status == QuelboHelperFrameReader::Status::frame; next = reader.next()) {
            if (!next.object)
                continue;
            auto request = QuelboHelperRequestEnvelope::fromJson(*next.object);
            if (!request)
                continue;
            QuelboHelperReplyEnvelope reply{request->id, 200, QByteArray("{\"ok\":true,\"startedOnDemand\":true}")};
            QuelboHelperSocket::writeAll(fd, QuelboHelperFrame::encode(reply.toJson()));
        }
        ::close(fd);
    }
    ::unlink(QFile::encodeName(path).constData());
    return 0;
}
