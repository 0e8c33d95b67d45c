#pragma once

#include <QList>
#include <QString>

// One line of run output; `id` is its index in the list it was appended to.
struct QuelboRunSegment {
    qint64 id = 0;
    QString text;
    bool isStderr = false;

    // Cuts the text at every "\n" (a last empty piece is dropped; a "\r"
    // before the "\n" stays) and appends one segment per piece, numbered on
    // from the list's length. Empty text adds nothing.
    static void appendSegments(const QString &text, bool isStderr, QList<QuelboRunSegment> &segments);

    bool operator==(const QuelboRunSegment &) const = default;
};
