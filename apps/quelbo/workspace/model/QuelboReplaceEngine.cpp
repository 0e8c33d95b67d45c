/*
 * Finds all matches in the unchanged text, picks the ones to replace, then edits a copy by
 * position. With a line given, the match starts are first turned into line numbers and at most one
 * match is picked. When nothing is picked, the text comes back as it was with a count of 0.
 */
#include "QuelboReplaceEngine.h"

QRegularExpression QuelboReplaceEngine::literalExpression(const QString &query)
{
    return QRegularExpression(QRegularExpression::escape(query), QRegularExpression::CaseInsensitiveOption);
}

QList<qint64> QuelboReplaceEngine::linesOfPositions(const QString &text, const QList<qsizetype> &positions)
{
    QList<qint64> lines;
    lines.reserve(positions.size());
    qint64 line = 1;
    qsizetype scanned = 0;
    for (const qsizetype position : positions) {
        for (const qsizetype end = qMin(position, text.size()); scanned < end; ++scanned) {
            const QChar c = text.at(scanned);
            // Every CR is a break, and every LF except the one completing a CR LF.
            if (c == u'\r' || (c == u'\n' && (scanned == 0 || text.at(scanned - 1) != u'\r')))
                ++line;
        }
        lines.append(line);
    }
    return lines;
}

QuelboReplaceEngine::Result QuelboReplaceEngine::replaceMatches(const QString &text,
                                                                const QRegularExpression &expression,
                                                                const QString &replacement,
                                                                std::optional<qint64> line)
{
    QList<qsizetype> starts;
    QList<qsizetype> lengths;
    for (auto it = expression.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        starts.append(match.capturedStart());
        lengths.append(match.capturedLength());
    }

    QList<qsizetype> taken;
    if (line) {
        const QList<qint64> lines = linesOfPositions(text, starts);
        for (qsizetype i = 0; i < starts.size(); ++i) {
            if (lines.at(i) == *line) {
                taken.append(i);
                break;
            }
        }
    } else {
        for (qsizetype i = 0; i < starts.size(); ++i)
            taken.append(i);
    }
    if (taken.isEmpty())
        return {text, 0};

    QString result = text;
    // Going from last to first keeps the earlier starts valid: with matches at 0 and 4, a longer
    // text put in at 4 does not move the one at 0.
    for (auto it = taken.crbegin(); it != taken.crend(); ++it)
        result.replace(starts.at(*it), lengths.at(*it), replacement);
    return {result, qint64(taken.size())};
}
