/*
 * Cuts text into numbered line segments; blank lines inside count, so "a\n\nb\n" gives "a", "" and
 * "b".
 */
#include "QuelboRunSegment.h"

void QuelboRunSegment::appendSegments(const QString &text, bool isStderr, QList<QuelboRunSegment> &segments)
{
    if (text.isEmpty())
        return;
    QStringList pieces = text.split(u'\n');
    if (pieces.last().isEmpty())
        pieces.removeLast();
    for (const QString &piece : pieces)
        segments.append(QuelboRunSegment{segments.size(), piece, isStderr});
}
