#pragma once

#include <QJsonObject>
#include <QString>

// The one edit that turns a document's text into its next text: the part
// between the common start and the common end, replaced. Offsets count UTF-16
// units of the old text; the positions are the language server protocol's
// (0-based line, UTF-16 column), where "\n", "\r\n" and a lone "\r" each end a
// line. An edit never starts or ends between the halves of a character or
// between the "\r" and "\n" of one line break, so its positions mean the same
// to every reader.
struct QuelboLanguageTextEdit {
    struct Position {
        qsizetype line = 0;
        qsizetype character = 0;
        bool operator==(const Position &) const = default;
    };

    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
    Position startPosition;
    Position endPosition;

    static QuelboLanguageTextEdit between(const QString &before, const QString &after);

    // The old text with the edit made.
    QString appliedTo(const QString &before) const;

    // {"start": offset, "end": offset, "text": …, "range": LSP range}.
    QJsonObject toJson() const;
};
