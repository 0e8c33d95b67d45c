#pragma once

#include <QList>
#include <QStringView>

// The words that differ between a line and its changed form: both lines cut
// into words, runs of spaces and single signs, a shortest word difference
// between them, and the removed and inserted words as character spans.
// Nothing is marked when the lines share no word (the whole line changed).
// Worked out for the rows on screen only: a long rewritten file pays for
// the lines it shows.
struct QuelboChangedWords {
    // Characters of a line (UTF-16 offsets) that differ from the other.
    struct Span {
        qsizetype start = 0;
        qsizetype length = 0;
        bool operator==(const Span &) const = default;
    };
    QList<Span> original;
    QList<Span> working;

    static QuelboChangedWords between(QStringView original, QStringView working);
    // How alike two lines are, from 0 (nothing shared at either end) to 1
    // (equal once the indentation is set aside): the share of both lines
    // that their common start and end make up.
    static double likeness(QStringView original, QStringView working);
};
