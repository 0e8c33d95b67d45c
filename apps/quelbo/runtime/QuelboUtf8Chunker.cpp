#include "QuelboUtf8Chunker.h"

#include <algorithm>

QString QuelboUtf8Chunker::decode(QByteArrayView bytes)
{
    QByteArray data = carry_;
    data.append(bytes);
    carry_.clear();

    // Keep back the bytes of a character whose lead byte promises more than
    // what has arrived.
    const qsizetype n = data.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, n); ++back) {
        const auto b = static_cast<unsigned char>(data[n - back]);
        if ((b & 0xC0) == 0x80)
            continue;
        if (b >= 0xC0) {
            const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            if (length > back) {
                carry_ = data.right(back);
                data.chop(back);
            }
        }
        break;
    }
    return QString::fromUtf8(data);
}

QString QuelboUtf8Chunker::finish()
{
    // The carry is at most one unfinished character: one replacement.
    const bool unfinished = !carry_.isEmpty();
    carry_.clear();
    return unfinished ? QString(QChar::ReplacementCharacter) : QString();
}
