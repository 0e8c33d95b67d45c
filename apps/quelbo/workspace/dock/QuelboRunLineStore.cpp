#include "QuelboRunLineStore.h"

#include <algorithm>

QuelboRunLineStore::QuelboRunLineStore()
{
    clear();
}

const QuelboRunLineStore::Chunk &QuelboRunLineStore::chunkOf(qint64 line) const
{
    // Most reads are of the newest lines.
    if (chunks_.back().number <= line)
        return chunks_.back();
    const auto after = std::upper_bound(chunks_.begin(), chunks_.end(), line,
                                        [](qint64 wanted, const Chunk &chunk) { return wanted < chunk.number; });
    return *std::prev(after);
}

QuelboRunLineStore::Chunk &QuelboRunLineStore::chunkOf(qint64 line)
{
    return const_cast<Chunk &>(std::as_const(*this).chunkOf(line));
}

QStringView QuelboRunLineStore::text(qint64 line) const
{
    if (line < first_ || line >= endLine())
        return {};
    const Chunk &chunk = chunkOf(line);
    const qsizetype index = line - chunk.number;
    const qsizetype start = chunk.starts[index];
    return QStringView(chunk.text).mid(start, chunk.end(index) - start);
}

QuelboRunLine::Kind QuelboRunLineStore::kind(qint64 line) const
{
    if (line < first_ || line >= endLine())
        return Kind::standard;
    const Chunk &chunk = chunkOf(line);
    return Kind(chunk.kinds[line - chunk.number]);
}

void QuelboRunLineStore::setKind(qint64 line, Kind kind)
{
    if (line < first_ || line >= endLine())
        return;
    Chunk &chunk = chunkOf(line);
    chunk.kinds[line - chunk.number] = quint8(kind);
}

void QuelboRunLineStore::clear()
{
    const qint64 next = chunks_.empty() ? 0 : endLine();
    chunks_.clear();
    Chunk chunk;
    chunk.number = next;
    chunk.starts.append(0);
    chunk.kinds.append(quint8(Kind::standard));
    chunks_.push_back(std::move(chunk));
    first_ = next;
    count_ = 1;
    characters_ = 0;
}

void QuelboRunLineStore::appendLine(QStringView text, Kind kind)
{
    if (chunks_.back().lines() >= chunkLines || chunks_.back().text.size() >= chunkCharacters) {
        Chunk chunk;
        chunk.number = endLine();
        chunks_.push_back(std::move(chunk));
    }
    Chunk &chunk = chunks_.back();
    chunk.starts.append(qint32(chunk.text.size()));
    chunk.kinds.append(quint8(kind));
    chunk.text.append(text);
    ++count_;
    characters_ += text.size() + 1;
}

void QuelboRunLineStore::extendLast(QStringView text)
{
    chunks_.back().text.append(text);
    characters_ += text.size();
}

void QuelboRunLineStore::truncateLast(qsizetype length)
{
    Chunk &chunk = chunks_.back();
    const qsizetype end = std::min(chunk.text.size(), chunk.starts.last() + length);
    characters_ -= chunk.text.size() - end;
    chunk.text.truncate(end);
}

void QuelboRunLineStore::removeLast()
{
    if (count_ <= 1)
        return;
    Chunk &chunk = chunks_.back();
    const qsizetype start = chunk.starts.last();
    characters_ -= chunk.text.size() - start + 1;
    chunk.text.truncate(start);
    chunk.starts.removeLast();
    chunk.kinds.removeLast();
    --count_;
    if (chunk.lines() == chunk.live)
        chunks_.pop_back();
}

void QuelboRunLineStore::prependLine(QStringView text, Kind kind)
{
    // Chunk numbers must rise from the front: the lines the front chunk no
    // longer holds leave it first.
    Chunk &front = chunks_.front();
    if (front.live > 0)
        releaseFront(front);
    Chunk chunk;
    chunk.number = first_ - 1;
    chunk.text = text.toString();
    chunk.starts.append(0);
    chunk.kinds.append(quint8(kind));
    chunks_.push_front(std::move(chunk));
    --first_;
    ++count_;
    characters_ += text.size() + 1;
}

void QuelboRunLineStore::releaseFront(Chunk &chunk)
{
    // Dropping a string's front moves where it starts; appends later move
    // back into that room instead of asking for more.
    const qint32 start = chunk.starts[chunk.live];
    chunk.text.remove(0, start);
    chunk.starts.remove(0, chunk.live);
    chunk.kinds.remove(0, chunk.live);
    for (qint32 &lineStart : chunk.starts)
        lineStart -= start;
    chunk.number += chunk.live;
    chunk.live = 0;
}

void QuelboRunLineStore::dropFirstLine()
{
    Chunk &chunk = chunks_.front();
    characters_ -= chunk.end(chunk.live) - chunk.starts[chunk.live] + 1;
    ++chunk.live;
    ++first_;
    --count_;
    if (chunk.live == chunk.lines())
        chunks_.pop_front();
}

QuelboRunLineStore::FrontCut QuelboRunLineStore::dropFront(qsizetype characters)
{
    FrontCut cut;
    characters = std::min(characters, characters_);
    while (characters > 0 && count_ > 1) {
        const Chunk &chunk = chunks_.front();
        const qsizetype whole = chunk.characters();
        if (chunks_.size() > 1 && characters >= whole) {
            // Every held line of the chunk goes, with the line feed after it.
            const qsizetype lines = chunk.lines() - chunk.live;
            characters -= whole;
            characters_ -= whole;
            cut.lines += lines;
            first_ += lines;
            count_ -= lines;
            chunks_.pop_front();
            continue;
        }
        const qsizetype length = chunk.end(chunk.live) - chunk.starts[chunk.live];
        if (characters < length + 1)
            break;
        characters -= length + 1;
        dropFirstLine();
        ++cut.lines;
    }
    if (characters > 0) {
        // The rest comes from the start of the line now first.
        Chunk &chunk = chunks_.front();
        const qsizetype length = chunk.end(chunk.live) - chunk.starts[chunk.live];
        cut.columns = std::min(characters, length);
        chunk.starts[chunk.live] += qint32(cut.columns);
        characters_ -= cut.columns;
        // One endless line is cut again and again at its front: what left
        // it is let go of once it is most of the chunk, or it would grow
        // without end.
        if (chunk.starts[chunk.live] > chunkCharacters && chunk.starts[chunk.live] > chunk.text.size() / 2)
            releaseFront(chunk);
    }
    return cut;
}

QChar QuelboRunLineStore::characterAt(qsizetype offset) const
{
    for (const Chunk &chunk : chunks_) {
        const qsizetype whole = chunk.characters();
        if (offset >= whole) {
            offset -= whole;
            continue;
        }
        for (qsizetype index = chunk.live; index < chunk.lines(); ++index) {
            const qsizetype length = chunk.end(index) - chunk.starts[index];
            if (offset < length)
                return chunk.text.at(chunk.starts[index] + offset);
            if (offset == length)
                return u'\n';
            offset -= length + 1;
        }
    }
    return {};
}

QString QuelboRunLineStore::text(Position from, Position to) const
{
    from = std::max(from, Position{first_, 0});
    to = std::min(to, Position{lastLine(), text(lastLine()).size()});
    QString result;
    if (to <= from)
        return result;
    if (from.line == first_ && to.line == lastLine())
        result.reserve(characters_);
    for (qint64 line = from.line; line <= to.line; ++line) {
        const QStringView whole = text(line);
        const qsizetype start = line == from.line ? std::min(from.column, whole.size()) : 0;
        const qsizetype end = line == to.line ? std::min(to.column, whole.size()) : whole.size();
        if (line > from.line)
            result += u'\n';
        result += whole.mid(start, std::max<qsizetype>(end - start, 0));
    }
    return result;
}

QString QuelboRunLineStore::plainText() const
{
    return text(Position{first_, 0}, Position{lastLine(), text(lastLine()).size()});
}

namespace QuelboRunTextGeometry {

RowHit rowAt(const QList<int> &rows, int topRow, double y, double rowHeight)
{
    if (rows.isEmpty())
        return {};
    int row = (y < 0 ? 0 : int(y / rowHeight)) + topRow;
    for (qsizetype line = 0; line < rows.size(); ++line) {
        if (row < rows[line])
            return {line, row};
        row -= rows[line];
    }
    return {rows.size() - 1, std::max(rows.last() - 1, 0)};
}

QuelboRunLineStore::Position afterFrontCut(QuelboRunLineStore::Position position, qint64 firstLine, qsizetype cut)
{
    if (position.line < firstLine)
        return {firstLine, 0};
    if (position.line == firstLine)
        position.column = std::max<qsizetype>(position.column - cut, 0);
    return position;
}

std::pair<qsizetype, qsizetype> wordAt(QStringView text, qsizetype column)
{
    if (text.isEmpty())
        return {0, 0};
    column = std::clamp<qsizetype>(column, 0, text.size() - 1);
    const auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    if (!isWord(text[column]))
        return {column, column + 1};
    qsizetype start = column, end = column;
    while (start > 0 && isWord(text[start - 1]))
        --start;
    while (end < text.size() && isWord(text[end]))
        ++end;
    return {start, end};
}

} // namespace QuelboRunTextGeometry
