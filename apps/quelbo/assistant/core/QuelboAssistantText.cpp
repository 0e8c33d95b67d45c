/*
 * Counts and cuts text by what a reader sees as one character, and extracts a fenced block from a
 * model's reply by plain searches for the marker and the fence. The functions keep no state, and
 * an unusable reply gives an empty optional, not an error text.
 */
#include "QuelboAssistantText.h"

#include <QTextBoundaryFinder>

namespace QuelboAssistantText {

qsizetype characterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at 0, so each boundary it returns closes one cluster: "e" plus a combining
    // accent is two units but counts as 1. It returns -1 past the end.
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString prefix(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    // No cluster is shorter than one unit, so a short text is whole.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        position = next;
        ++seen;
    }
    return text.left(position);
}

QString trimmed(const QString &text)
{
    // QString::trimmed covers Unicode white space, line breaks included.
    return text.trimmed();
}

std::optional<QString> fencedBody(const QString &marker, const QString &reply, bool strict)
{
    const qsizetype first = reply.indexOf(marker);
    if (first < 0)
        return std::nullopt;
    // With marker "```json" and reply "```json\n{}\n```", markerEnd and lineEnd are 7, bodyStart
    // is 8 and close is 10, so the body is "{}".
    const qsizetype markerEnd = first + marker.size();
    if (reply.indexOf(marker, markerEnd) >= 0)
        return std::nullopt;
    const qsizetype lineEnd = reply.indexOf(QLatin1Char('\n'), markerEnd);
    if (lineEnd < 0 || (strict && !trimmed(reply.mid(markerEnd, lineEnd - markerEnd)).isEmpty()))
        return std::nullopt;
    const qsizetype bodyStart = lineEnd + 1;
    const qsizetype close = reply.indexOf(QStringLiteral("\n```"), bodyStart);
    if (close < 0)
        return std::nullopt;
    if (strict) {
        // Skips the line break and the three backticks that were matched.
        const qsizetype afterFence = close + 4;
        qsizetype closingLineEnd = reply.indexOf(QLatin1Char('\n'), afterFence);
        if (closingLineEnd < 0)
            closingLineEnd = reply.size();
        if (!trimmed(reply.mid(afterFence, closingLineEnd - afterFence)).isEmpty())
            return std::nullopt;
    }
    return reply.mid(bodyStart, close - bodyStart);
}

QString counted(qsizetype count, const QString &noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace QuelboAssistantText
