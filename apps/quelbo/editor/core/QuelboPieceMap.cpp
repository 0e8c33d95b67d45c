/*
 * Breaks long lines into pieces and keeps one ascending list of the break positions, which the
 * conversions search instead of scanning the text. The list holds shown positions, so the cut at
 * index i has i breaks in front of it and lies at file offset cuts_[i] - i. After the shown text
 * changes, noteEdit has to run before the next conversion, because the list knows nothing of the
 * text itself.
 */
#include "QuelboPieceMap.h"

#include <algorithm>

namespace {

// How far back from a piece's end a friendlier place to cut is looked for.
constexpr qsizetype friendlyCutReach = 200;

bool isFriendlyCut(QChar c)
{
    switch (c.unicode()) {
    case u',':
    case u' ':
    case u';':
    case u'}':
    case u']':
    case u')':
        return true;
    default:
        return false;
    }
}

} // namespace

QuelboPieceMap::Cut QuelboPieceMap::cut(QStringView fileText, qsizetype pieceLength)
{
    // Two is the least length that works: the cut may step back by one to keep a surrogate pair
    // whole, and a piece of one character would then be empty and the loop would never advance.
    pieceLength = std::max<qsizetype>(pieceLength, 2);
    Cut result;
    result.shown.reserve(fileText.size() + fileText.size() / pieceLength + 16);
    QList<qsizetype> cuts;
    qsizetype lineStart = 0;
    while (lineStart <= fileText.size()) {
        qsizetype lineEnd = fileText.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = fileText.size();
        qsizetype start = lineStart;
        while (lineEnd - start > pieceLength) {
            qsizetype end = start + pieceLength;
            const qsizetype reachEnd = std::max(start + 1, end - friendlyCutReach);
            // The friendly character stays as the last one of its piece. With a piece length of 4,
            // "ab,def" is cut at 3, giving "ab," and "def" with 3 in the list; with no such
            // character in reach the piece keeps its full length.
            for (qsizetype at = end; at > reachEnd; --at) {
                if (isFriendlyCut(fileText[at - 1])) {
                    end = at;
                    break;
                }
            }
            // A surrogate pair stays in one piece.
            if (fileText[end - 1].isHighSurrogate() && fileText[end].isLowSurrogate())
                --end;
            result.shown.append(fileText.mid(start, end - start));
            cuts.append(result.shown.size());
            result.shown.append(u'\n');
            start = end;
        }
        result.shown.append(fileText.mid(start, lineEnd - start));
        // A real line feed enters the shown text but not the list, which is how isCut tells it
        // from a soft break.
        if (lineEnd < fileText.size())
            result.shown.append(u'\n');
        lineStart = lineEnd + 1;
    }
    result.map = QuelboPieceMap(std::move(cuts));
    return result;
}

bool QuelboPieceMap::isCut(qsizetype shownPosition) const
{
    return std::binary_search(cuts_.begin(), cuts_.end(), shownPosition);
}

qsizetype QuelboPieceMap::cutsBefore(qsizetype shownPosition) const
{
    return std::lower_bound(cuts_.begin(), cuts_.end(), shownPosition) - cuts_.begin();
}

// With a single cut at 3, positions 3 and 4 both give offset 3: the cut is not yet counted at 3
// and is counted at 4.
qsizetype QuelboPieceMap::fileOffset(qsizetype shownPosition) const
{
    return shownPosition - cutsBefore(shownPosition);
}

qsizetype QuelboPieceMap::shownPosition(qsizetype fileOffset, Side side) const
{
    // The cut at index i sits at file offset cuts_[i] - i, which never
    // decreases along the list: the cuts before the offset are counted by a
    // binary search over it.
    qsizetype low = 0;
    qsizetype high = cuts_.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        const qsizetype at = cuts_[middle] - middle;
        if (at < fileOffset || (side == Side::afterCut && at == fileOffset))
            low = middle + 1;
        else
            high = middle;
    }
    return fileOffset + low;
}

QuelboTextRange QuelboPieceMap::fileRange(Range shown) const
{
    const qsizetype start = fileOffset(shown.location);
    return {start, fileOffset(shown.end()) - start};
}

QuelboTextRange QuelboPieceMap::shownRange(Range file) const
{
    const qsizetype start = shownPosition(file.location, Side::afterCut);
    // At a cut, the beforeCut position of the same offset is one less than start, so computing the
    // end as below would give an empty range the length -1.
    if (file.isEmpty())
        return {start, 0};
    return {start, shownPosition(file.end(), Side::beforeCut) - start};
}

QString QuelboPieceMap::fileText(QStringView shown, Range range) const
{
    range.location = std::clamp<qsizetype>(range.location, 0, shown.size());
    range.length = std::clamp<qsizetype>(range.length, 0, shown.size() - range.location);
    QString text;
    text.reserve(range.length);
    qsizetype from = range.location;
    for (auto at = std::lower_bound(cuts_.begin(), cuts_.end(), range.location);
         at != cuts_.end() && *at < range.end(); ++at) {
        text.append(shown.mid(from, *at - from));
        from = *at + 1;
    }
    text.append(shown.mid(from, range.end() - from));
    return text;
}

// Cuts in [position, position + removed) go and the later ones move by delta. With cuts 3 and 8,
// replacing three characters at 2 by one leaves only 6. On a pure insertion a cut exactly at
// position survives and moves behind the new text.
void QuelboPieceMap::noteEdit(qsizetype position, qsizetype removed, qsizetype added, const QList<qsizetype> &addedCuts)
{
    const auto first = std::lower_bound(cuts_.begin(), cuts_.end(), position);
    const auto last = std::lower_bound(first, cuts_.end(), position + removed);
    const qsizetype delta = added - removed;
    // Shifting has to precede the erase, which invalidates last; the insertion point is kept as an
    // index for the same reason.
    for (auto at = last; at != cuts_.end(); ++at)
        *at += delta;
    const qsizetype index = first - cuts_.begin();
    cuts_.erase(first, last);
    QList<qsizetype> inserted;
    for (const qsizetype cut : addedCuts) {
        if (cut >= position && cut < position + added)
            inserted.append(cut);
    }
    std::sort(inserted.begin(), inserted.end());
    // The new cuts go between the untouched and the shifted ones, keeping the list ascending as
    // the binary searches require.
    cuts_.insert(index, inserted.size(), 0);
    std::copy(inserted.begin(), inserted.end(), cuts_.begin() + index);
}
