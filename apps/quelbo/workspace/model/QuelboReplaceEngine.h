#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

// The text engine of the project-wide replace: literal, case-insensitive
// matching of the user's query and the replacement inserted verbatim.
class QuelboReplaceEngine {
public:
    QuelboReplaceEngine() = delete;

    struct Result {
        QString text;
        qint64 count = 0;
    };

    // The query as escaped literal text, matched ignoring letter case.
    static QRegularExpression literalExpression(const QString &query);

    // Replaces every match, or with a line only the first match on that
    // (1-based) line. Line breaks are LF, CR LF and a lone CR, each counting
    // once. The replacement is plain text: "$1" and "\" stay as typed.
    static Result replaceMatches(const QString &text, const QRegularExpression &expression,
                                 const QString &replacement, std::optional<qint64> line);

    // The 1-based line of each position, for positions in ascending order.
    static QList<qint64> linesOfPositions(const QString &text, const QList<qsizetype> &positions);
};
