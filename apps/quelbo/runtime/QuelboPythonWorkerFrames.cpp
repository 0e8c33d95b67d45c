/*
 * Packs one message into a length-prefixed frame and cuts whole frames back out of a growing read
 * buffer, so a reader can append whatever a pipe read gave it and call again.
 */
#include "QuelboPythonWorkerFrames.h"

#include <QtEndian>

namespace QuelboPythonWorkerFrames {

namespace {
constexpr qsizetype kHeaderSize = 5;
} // namespace

QByteArray encode(Kind kind, QByteArrayView payload)
{
    QByteArray frame;
    frame.reserve(kHeaderSize + payload.size());
    frame.append(char(kind));
    char length[4];
    qToLittleEndian<quint32>(quint32(payload.size()), length);
    frame.append(length, 4);
    frame.append(payload.data(), payload.size());
    return frame;
}

QList<Frame> takeFrames(QByteArray &buffer)
{
    QList<Frame> frames;
    qsizetype at = 0;
    while (buffer.size() - at >= kHeaderSize) {
        // A 3-byte payload makes an 8-byte frame; with 7 bytes buffered the test below sees 2 < 3
        // and waits.
        const quint32 length = qFromLittleEndian<quint32>(buffer.constData() + at + 1);
        if (buffer.size() - at - kHeaderSize < qsizetype(length))
            break;
        frames.append(Frame{Kind(buffer.at(at)), buffer.mid(at + kHeaderSize, length)});
        at += kHeaderSize + length;
    }
    // One removal per read, however many frames it held.
    if (at > 0)
        buffer.remove(0, at);
    return frames;
}

} // namespace QuelboPythonWorkerFrames
