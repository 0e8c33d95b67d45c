#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>

// Length of the longest prefix of bytes that does not end inside a UTF-8
// sequence.
qsizetype quelboUtf8CompletePrefix(const QByteArray &bytes);

// Output of one stream, addressed by absolute byte offsets (the cursors the
// client sends back). Only the newest `limit` bytes are kept; a reader whose
// cursor fell behind the kept part gets what is left and is told so.
// Not thread-safe: the owner guards it.
class QuelboOutputBuffer {
public:
    explicit QuelboOutputBuffer(qint64 limit) : limit_(limit) {}

    struct Slice {
        QByteArray bytes;
        qint64 nextCursor = 0;
        bool truncated = false;
    };

    void append(const QByteArray &bytes);
    // Up to maxBytes from cursor on. With keepCharactersWhole, an incomplete
    // UTF-8 sequence at the end stays for the next read, so a reader that
    // decodes each slice on its own never splits a character.
    Slice read(qint64 cursor, qint64 maxBytes, bool keepCharactersWhole) const;

    qint64 end() const { return start_ + data_.size(); }
    // The end without a half-written character at the tail.
    qint64 completeEnd() const { return start_ + quelboUtf8CompletePrefix(data_.right(4)) + std::max<qint64>(data_.size() - 4, 0); }
    qint64 start() const { return start_; }
    // Everything still kept, as one block (for buffered replies).
    QByteArray all() const { return data_; }
    bool droppedAny() const { return start_ > 0; }

private:
    qint64 limit_;
    qint64 start_ = 0;
    QByteArray data_;
};
