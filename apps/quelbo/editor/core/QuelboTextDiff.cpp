/*
 * Computes the edits that turn one text into another, and applies such edits. smallestEdits strips
 * the common lines at both ends, has lineHunks compare the middle, and then narrows each hunk to
 * the characters that differ. Edits come out in ascending order with ranges that refer to the old
 * text, and applied relies on exactly that. The split lines are views, so both texts must outlive
 * the comparison.
 */
#include "QuelboTextDiff.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Each line with its line feed; the last one may have none.
struct Lines {
    std::vector<QStringView> items;
    std::vector<qsizetype> starts;
    qsizetype size() const { return qsizetype(items.size()); }
};

// Line feeds stay with their lines, so "a" and "a" plus a line feed compare as different. Empty
// text gives no lines, and a final line feed adds no empty line after it.
Lines splitLines(QStringView text)
{
    Lines lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype feed = text.indexOf(u'\n', start);
        const qsizetype end = feed < 0 ? text.size() : feed + 1;
        lines.starts.push_back(start);
        lines.items.push_back(text.mid(start, end - start));
        start = end;
    }
    return lines;
}

// Line ranges [aStart, aEnd) of the old text replaced by [bStart, bEnd) of the new.
struct Hunk {
    qsizetype aStart, aEnd, bStart, bEnd;
};

// The differing runs between a[aFrom, aTo) and b[bFrom, bTo) by the greedy
// shortest-edit search; nothing when more than `limit` lines differ.
std::optional<std::vector<Hunk>> lineHunks(const Lines &a, qsizetype aFrom, qsizetype aTo, const Lines &b, qsizetype bFrom,
                                           qsizetype bTo, qsizetype limit)
{
    const qsizetype n = aTo - aFrom;
    const qsizetype m = bTo - bFrom;
    // The search counts removed and inserted lines separately, so one replaced line uses up two of
    // the limit.
    const qsizetype most = std::min(n + m, limit);
    // trace[d] holds the furthest x of each diagonal k in [-d-1, d+1] as round d found them.
    std::vector<std::vector<qsizetype>> trace;
    // Diagonals run from -most - 1 to most + 1, one beyond those a round can write, so reading
    // both neighbours of k needs no bounds check.
    std::vector<qsizetype> v(2 * (most + 1) + 1, 0);
    const qsizetype offset = most + 1;
    const auto same = [&](qsizetype x, qsizetype y) { return a.items[aFrom + x] == b.items[bFrom + y]; };
    qsizetype found = -1;
    for (qsizetype d = 0; d <= most && found < 0; ++d) {
        // The slice is saved before the round writes to v, because the walk back has to repeat
        // each choice from the same values. Row d has 2d + 3 entries, so memory grows with the
        // square of the rounds; the limit is what bounds it.
        trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
        for (qsizetype k = -d; k <= d; k += 2) {
            // Coming from diagonal k + 1 keeps x and inserts a line of b; coming from k - 1 raises
            // x by one and removes a line of a. The neighbour that got further is taken.
            qsizetype x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                         : v[offset + k - 1] + 1;
            qsizetype y = x - k;
            while (x < n && y < m && same(x, y)) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0)
        return std::nullopt;

    // Walk back, collecting the equal pairs; the hunks are the gaps between them.
    std::vector<std::pair<qsizetype, qsizetype>> equal;
    qsizetype x = n;
    qsizetype y = m;
    for (qsizetype d = found; d >= 0; --d) {
        const std::vector<qsizetype> &row = trace[size_t(d)];
        const auto at = [&](qsizetype k) { return row[size_t(k + d + 1)]; };
        const qsizetype k = x - y;
        // This must stay the same choice, ties included, as in the forward search, or the walk
        // leaves the path that was found.
        const qsizetype previousK = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
        const qsizetype previousX = d == 0 ? 0 : at(previousK);
        const qsizetype previousY = d == 0 ? 0 : previousX - previousK;
        while (x > previousX && y > previousY) {
            --x;
            --y;
            equal.emplace_back(x, y);
        }
        x = previousX;
        y = previousY;
    }
    std::reverse(equal.begin(), equal.end());
    std::vector<Hunk> hunks;
    qsizetype ax = 0;
    qsizetype by = 0;
    const auto close = [&](qsizetype toA, qsizetype toB) {
        if (toA > ax || toB > by)
            hunks.push_back({aFrom + ax, aFrom + toA, bFrom + by, bFrom + toB});
    };
    for (const auto &[ex, ey] : equal) {
        close(ex, ey);
        ax = ex + 1;
        by = ey + 1;
    }
    close(n, m);
    return hunks;
}

// A hunk may begin or end just past the last line, where the end of the text is the offset.
qsizetype offsetOf(const Lines &lines, qsizetype line, qsizetype textSize)
{
    return line < lines.size() ? lines.starts[size_t(line)] : textSize;
}

} // namespace

namespace QuelboTextDiff {

QList<QuelboUndoEdit> smallestEdits(QStringView before, QStringView after, qsizetype maxChangedLines)
{
    if (before == after)
        return {};
    const Lines a = splitLines(before);
    const Lines b = splitLines(after);
    qsizetype prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a.items[size_t(prefix)] == b.items[size_t(prefix)])
        ++prefix;
    qsizetype suffix = 0;
    // Lines already in the prefix are excluded, so none is counted twice. Going from one "x" line
    // to two gives prefix 1 and suffix 0, which leaves a plain insertion at the end.
    while (suffix < a.size() - prefix && suffix < b.size() - prefix
           && a.items[size_t(a.size() - 1 - suffix)] == b.items[size_t(b.size() - 1 - suffix)])
        ++suffix;
    auto hunks = lineHunks(a, prefix, a.size() - suffix, b, prefix, b.size() - suffix, maxChangedLines);
    // Past the limit, the whole middle becomes one hunk: the result is still correct, only
    // coarser.
    if (!hunks)
        hunks = std::vector<Hunk>{{prefix, a.size() - suffix, prefix, b.size() - suffix}};

    QList<QuelboUndoEdit> edits;
    for (const Hunk &hunk : *hunks) {
        qsizetype from = offsetOf(a, hunk.aStart, before.size());
        qsizetype to = offsetOf(a, hunk.aEnd, before.size());
        qsizetype newFrom = offsetOf(b, hunk.bStart, after.size());
        qsizetype newTo = offsetOf(b, hunk.bEnd, after.size());
        // Only the characters that differ; a surrogate pair is never cut.
        while (from < to && newFrom < newTo && before[from] == after[newFrom]
               && !(before[from].isHighSurrogate()))
            ++from, ++newFrom;
        // For "cat" to "cut" the loop above moves both starts to 1 and this one moves both ends to
        // 2, leaving the range {1, 1} and the replacement "u".
        while (to > from && newTo > newFrom && before[to - 1] == after[newTo - 1] && !before[to - 1].isLowSurrogate())
            --to, --newTo;
        if (to == from && newTo == newFrom)
            continue;
        edits.append({{from, to - from}, after.mid(newFrom, newTo - newFrom).toString()});
    }
    return edits;
}

// Copies the text between the edits and puts each replacement in place of its range. The edits
// must be ascending and must not overlap; since their ranges refer to the original text, no offset
// is adjusted for earlier replacements.
QString applied(QStringView text, const QList<QuelboUndoEdit> &edits)
{
    QString result;
    qsizetype at = 0;
    for (const QuelboUndoEdit &edit : edits) {
        result += text.mid(at, edit.range.location - at);
        result += edit.replacement;
        at = edit.range.end();
    }
    result += text.mid(at);
    return result;
}

} // namespace QuelboTextDiff
