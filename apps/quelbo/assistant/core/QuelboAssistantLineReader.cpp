/*
 * Keeps the unfinished line and a preceding CR between calls, so the lines do not depend on where
 * the stream was cut.
 */
#include "QuelboAssistantLineReader.h"

QList<QByteArray> QuelboAssistantLineReader::push(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    for (const char byte : bytes) {
        if (afterCR_) {
            afterCR_ = false;
            // The CR has already ended the line, even if it came in an earlier push.
            if (byte == '\n')
                continue;
        }
        if (byte == '\n' || byte == '\r') {
            lines.append(pending_);
            pending_.clear();
            afterCR_ = byte == '\r';
            continue;
        }
        pending_.append(byte);
    }
    return lines;
}

std::optional<QByteArray> QuelboAssistantLineReader::finish()
{
    afterCR_ = false;
    // After "a\n" nothing is left, so no extra empty line is reported.
    if (pending_.isEmpty())
        return std::nullopt;
    QByteArray last = pending_;
    pending_.clear();
    return last;
}
