/*
 * Appends text to a transcript and, past the byte limit, cuts it from the front at a grapheme
 * boundary, so no visible character is split. The byte count is worked out without encoding the
 * text.
 */
#include "QuelboTranscript.h"

#include <QTextBoundaryFinder>

namespace QuelboTranscript {

qsizetype utf8Length(const QString &text)
{
    qsizetype bytes = 0;
    const qsizetype n = text.size();
    const QChar *data = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            // Two bytes reach up to U+07FF: "é" (U+00E9) counts 2, "€" (U+20AC) falls through to
            // 3.
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(data[i + 1].unicode())) {
            bytes += 4;
            // The pair is one code point of four bytes, so its second half is skipped.
            ++i;
        } else if (QChar::isSurrogate(c)) {
            bytes += 1; // the encoder writes a lone surrogate as "?"
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

QString lastCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    for (qsizetype kept = 0; kept < count; ++kept) {
        // For "abc" and a count of 2 the finder stops at 1, giving "bc"; with a count of 3 it
        // reaches 0 and the whole text is returned.
        if (finder.toPreviousBoundary() <= 0)
            return text;
    }
    return text.mid(finder.position());
}

void appendCapped(QString &transcript, const QString &text)
{
    transcript.append(text);
    // A UTF-16 unit is at most three UTF-8 bytes: short transcripts need no count.
    if (transcript.size() * 3 <= byteLimit || utf8Length(transcript) <= byteLimit)
        return;
    transcript = lastCharacters(transcript, keptCharacters);
}

} // namespace QuelboTranscript
