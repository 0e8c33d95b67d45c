#pragma once

#include "QuelboTextRange.h"

#include <QList>
#include <QString>

// A file with very long lines is shown with each such line cut into pieces
// of a few thousand characters, each piece a line of the shown text: the
// text widget lays out and shapes a line whole, which on a line of megabytes
// takes seconds. The cuts are soft: they exist only on screen. This map
// holds where they are and converts between the file's offsets and the
// shown text's positions, so that what leaves the editor (the saved text,
// find, line and column) never carries a cut.
//
// A cut is one character of the shown text (a line break there). A file
// offset at a cut has two shown positions: the end of the piece before it
// and the start of the piece after it.
class QuelboPieceMap {
public:
    using Range = QuelboTextRange;

    // Lines longer than this are cut; a piece is at most this long.
    static constexpr qsizetype defaultPieceLength = 3000;

    struct Cut;
    // The shown text of `fileText` ("\n" between lines) and its map: every
    // line longer than `pieceLength` is cut, preferably after a comma, a
    // space or a closing bracket near the end of a piece, never inside a
    // surrogate pair.
    static Cut cut(QStringView fileText, qsizetype pieceLength = defaultPieceLength);

    QuelboPieceMap() = default;
    explicit QuelboPieceMap(QList<qsizetype> cuts) : cuts_(std::move(cuts)) {}

    bool isEmpty() const { return cuts_.isEmpty(); }
    // The shown positions of the cuts, ascending.
    const QList<qsizetype> &cuts() const { return cuts_; }
    bool isCut(qsizetype shownPosition) const;
    // How many cuts lie before a shown position.
    qsizetype cutsBefore(qsizetype shownPosition) const;

    qsizetype fileOffset(qsizetype shownPosition) const;
    enum class Side { beforeCut, afterCut };
    // At a cut, `side` chooses the end of the piece before it or the start
    // of the piece after it.
    qsizetype shownPosition(qsizetype fileOffset, Side side = Side::afterCut) const;
    Range fileRange(Range shown) const;
    // The shown range of a file range: it starts after a cut and ends
    // before one, so an empty range stays empty.
    Range shownRange(Range file) const;

    // The file's text of a stretch of the shown text (the cuts left out);
    // `shown` is the whole shown text.
    QString fileText(QStringView shown, Range range) const;
    QString fileText(QStringView shown) const { return fileText(shown, {0, shown.size()}); }

    // The shown text changed at `position`: `removed` characters went (the
    // cuts among them with them), `added` came, among them the cuts at
    // `addedCuts` (shown positions after the change, inside the new text).
    void noteEdit(qsizetype position, qsizetype removed, qsizetype added, const QList<qsizetype> &addedCuts = {});

    bool operator==(const QuelboPieceMap &) const = default;

private:
    QList<qsizetype> cuts_;
};

struct QuelboPieceMap::Cut {
    QString shown;
    QuelboPieceMap map;
};
