#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// Splits a byte stream into lines as it arrives. Bytes are kept until a line
// break, so a character or a line split across network reads comes out whole.
// LF, CR and CR LF end a line; the break is not part of the line.
class QuelboAssistantLineReader {
public:
    QList<QByteArray> push(const QByteArray &bytes);
    // The last line when the stream ended without a break after it.
    std::optional<QByteArray> finish();

private:
    QByteArray pending_;
    bool afterCR_ = false; // an LF right after a CR belongs to that CR
};
