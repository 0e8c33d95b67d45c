#include "libs/utilities/QuelboOutputBuffer.h"

#include <algorithm>

void QuelboOutputBuffer::append(const QByteArray &bytes)
{
    data_.append(bytes);
    // Trim once the buffer is a quarter over its limit, not on every append.
    if (data_.size() > limit_ + limit_ / 4) {
        const qsizetype drop = data_.size() - limit_;
        data_.remove(0, drop);
        start_ += drop;
    }
}

QuelboOutputBuffer::Slice QuelboOutputBuffer::read(qint64 cursor, qint64 maxBytes, bool keepCharactersWhole) const
{
    Slice slice;
    qint64 from = std::clamp(cursor, qint64(0), end());
    if (from < start_) {
        from = start_;
        slice.truncated = true;
    }
    const qint64 available = end() - from;
    const qint64 take = std::min(available, std::max<qint64>(maxBytes, 0));
    slice.bytes = data_.mid(from - start_, take);
    if (keepCharactersWhole)
        slice.bytes.truncate(quelboUtf8CompletePrefix(slice.bytes));
    slice.nextCursor = from + slice.bytes.size();
    return slice;
}

qsizetype quelboUtf8CompletePrefix(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    // Look back at most three bytes for the lead byte of the last sequence.
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // continuation byte: keep looking for its lead
        int length = 1;
        if ((byte & 0xE0) == 0xC0)
            length = 2;
        else if ((byte & 0xF0) == 0xE0)
            length = 3;
        else if ((byte & 0xF8) == 0xF0)
            length = 4;
        return back < length ? size - back : size;
    }
    return size; // not UTF-8 at the end: nothing to hold back
}
