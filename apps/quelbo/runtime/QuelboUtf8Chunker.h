#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Decodes a byte stream that arrives in pieces: a UTF-8 character split
// between two pieces is kept whole, invalid bytes become U+FFFD.
class QuelboUtf8Chunker {
public:
    QString decode(QByteArrayView bytes);
    // The end of the stream: an unfinished character becomes U+FFFD.
    QString finish();

private:
    QByteArray carry_;
};
