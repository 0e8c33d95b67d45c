#pragma once

#include "QuelboRunLine.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <deque>

// The lines of the run output with their kinds, in chunks of a few hundred
// lines that each keep their text in one string. Lines carry numbers that
// never change while they are held: a front cut or a new run only moves
// where the numbers start, so a position in the text (a selection, the
// scroll position) stays valid for as long as its line is kept. Appending
// costs the appended text, a front cut the chunks it drops, and clearing
// costs nothing that grows with the output.
class QuelboRunLineStore {
public:
    using Kind = QuelboRunLine::Kind;

    // A place in the text: a line's number and a column in it.
    struct Position {
        qint64 line = 0;
        qsizetype column = 0;
        auto operator<=>(const Position &) const = default;
    };
    // What a front cut took: whole lines, and characters from the start of
    // the line that is now the first.
    struct FrontCut {
        qint64 lines = 0;
        qsizetype columns = 0;
    };

    // Lines in a chunk before the next one starts (a long line may end one early).
    static constexpr qsizetype chunkLines = 256;
    static constexpr qsizetype chunkCharacters = 16384;

    QuelboRunLineStore();

    // Number of the first line held, and one past the last.
    qint64 firstLine() const { return first_; }
    qint64 endLine() const { return first_ + count_; }
    qint64 lastLine() const { return endLine() - 1; }
    qsizetype count() const { return count_; }
    // Characters of the text, a line feed between each two lines.
    qsizetype characterCount() const { return characters_; }

    QStringView text(qint64 line) const;
    Kind kind(qint64 line) const;
    void setKind(qint64 line, Kind kind);

    // Drops every line and starts again with one empty line, numbered after the last.
    void clear();
    void appendLine(QStringView text, Kind kind);
    void extendLast(QStringView text);
    void truncateLast(qsizetype length);
    // Removes the last line (never the only one).
    void removeLast();
    // Adds a line before the first, numbered before it.
    void prependLine(QStringView text, Kind kind);
    // Drops `characters` from the front (a line feed counts as one), whole
    // lines first; the line left first keeps at least its empty self.
    FrontCut dropFront(qsizetype characters);
    // The character at an offset of the text ('\n' between lines); walks
    // chunks, so meant for offsets near the front.
    QChar characterAt(qsizetype offset) const;
    // The text from one position to another, lines joined by '\n'.
    QString text(Position from, Position to) const;
    // The whole text.
    QString plainText() const;

private:
    struct Chunk {
        qint64 number = 0;        // number of the chunk's line at index 0
        qsizetype live = 0;       // index of its first line still held
        QString text;             // its lines' texts back to back
        QList<qint32> starts;     // where each line starts in `text`
        QList<quint8> kinds;
        qsizetype lines() const { return starts.size(); }
        qsizetype end(qsizetype index) const { return index + 1 < starts.size() ? starts[index + 1] : text.size(); }
        // Characters of its held lines, counting a line feed after each.
        qsizetype characters() const { return text.size() - starts[live] + (lines() - live); }
    };
    const Chunk &chunkOf(qint64 line) const;
    Chunk &chunkOf(qint64 line);
    void dropFirstLine();
    // Lets go of the text of the chunk's lines that left it and of what a cut took from its first held line.
    static void releaseFront(Chunk &chunk);

    std::deque<Chunk> chunks_;
    qint64 first_ = 0;
    qsizetype count_ = 0;
    qsizetype characters_ = 0;
};

// The arithmetic of the run output's view, apart from any widget.
namespace QuelboRunTextGeometry {

// Which of the lines shown from the top a point `y` below the text's top
// edge falls on, and which of that line's rows: `rows` are the wrapped rows
// of the lines from the top one on, of which `topRow` rows are scrolled out
// of sight. A point below the last line is on its last row.
struct RowHit {
    qsizetype line = 0;
    int row = 0;
    bool operator==(const RowHit &) const = default;
};
RowHit rowAt(const QList<int> &rows, int topRow, double y, double rowHeight);

// Where a position stands once the front was cut up to `firstLine`, `cut`
// columns taken from that line's start: lines that left put it at the start
// of the text, a trimmed first line shifts it left.
QuelboRunLineStore::Position afterFrontCut(QuelboRunLineStore::Position position, qint64 firstLine, qsizetype cut);

// The word around a column (letters, digits and '_'; else the single
// character there), as [start, end).
std::pair<qsizetype, qsizetype> wordAt(QStringView text, qsizetype column);

// The scroll position at the tail: the line at the top and the rows of it
// out of sight when the last row of the last line is at the bottom of
// `visibleRows` rows; `rowsFromEnd` gives the rows of the lines from the
// last backwards, and is asked only until the rows are filled.
struct TopPosition {
    qint64 line = 0; // lines back from the last (0: the last line is at the top)
    int row = 0;
    bool operator==(const TopPosition &) const = default;
};
template <typename RowsFromEnd>
TopPosition tailPosition(qint64 lines, int visibleRows, RowsFromEnd rowsFromEnd)
{
    int filled = 0;
    for (qint64 back = 0; back < lines; ++back) {
        filled += rowsFromEnd(back);
        if (filled >= visibleRows)
            return {back, filled - visibleRows};
    }
    return {std::max<qint64>(lines - 1, 0), 0};
}

} // namespace QuelboRunTextGeometry
