#include "QuelboGitWorkingTreeDiff.h"

#include "QuelboChangedWords.h"
#include "QuelboLineDifference.h"

#include <QHash>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace {

// An empty text has no lines; otherwise n line feeds give n + 1 lines. A
// carriage return stays part of its line.
QList<QString> splitLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}

// Below U+0300 every character is its own grapheme cluster and is unchanged by
// canonical normalization; only lines with later characters need the slow path.
bool isSimple(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x300; });
}

qint64 characterCount(const QString &line)
{
    if (isSimple(line))
        return line.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qint64 count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Gives equal lines one identifier; lines are equal when they are canonically
// equivalent (the same text in composed or decomposed form).
class LineIdentifiers {
public:
    std::vector<int> identify(const QList<QString> &lines)
    {
        std::vector<int> ids;
        ids.reserve(std::size_t(lines.size()));
        for (const QString &line : lines) {
            const QString key = isSimple(line) ? line : line.normalized(QString::NormalizationForm_C);
            auto it = ids_.constFind(key);
            if (it == ids_.constEnd())
                it = ids_.insert(key, int(ids_.size()));
            ids.push_back(it.value());
        }
        return ids;
    }

private:
    QHash<QString, int> ids_;
};

// A line with no letter or digit (blank, a lone bracket or colon) says
// nothing about where two versions correspond.
bool isWeak(QStringView line)
{
    return std::none_of(line.begin(), line.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// A run of equal lines (`equal`) or a change: `originalCount` lines removed
// where `workingCount` lines are inserted.
struct Segment {
    bool equal;
    qsizetype originalStart;
    qsizetype originalCount;
    qsizetype workingStart;
    qsizetype workingCount;
};

std::vector<Segment> segmentsOf(const QuelboLineDifference &difference, const std::vector<int> &o, const std::vector<int> &w)
{
    std::vector<Segment> segments;
    const qsizetype nO = qsizetype(o.size());
    const qsizetype nW = qsizetype(w.size());
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < nO || j < nW) {
        if (i < nO && j < nW && !difference.removed[i] && !difference.inserted[j] && o[i] == w[j]) {
            if (!segments.empty() && segments.back().equal)
                ++segments.back().originalCount, ++segments.back().workingCount;
            else
                segments.push_back({true, i, 1, j, 1});
            ++i;
            ++j;
            continue;
        }
        const qsizetype removedStart = i;
        while (i < nO && difference.removed[i])
            ++i;
        const qsizetype insertedStart = j;
        while (j < nW && difference.inserted[j])
            ++j;
        // Never stall, whatever the script: take one line from each side.
        if (i == removedStart && j == insertedStart) {
            if (i < nO)
                ++i;
            if (j < nW)
                ++j;
        }
        if (!segments.empty() && !segments.back().equal) {
            segments.back().originalCount += i - removedStart;
            segments.back().workingCount += j - insertedStart;
        } else {
            segments.push_back({false, removedStart, i - removedStart, insertedStart, j - insertedStart});
        }
    }
    return segments;
}

// A shortest script happily keeps a blank line of a rewritten block as
// "unchanged" and pairs it with a blank line far away, which splits the block
// and leaves its old and new lines on rows of their own. Such a run of weak
// lines, no longer than the changes on either side of it, joins them.
std::vector<Segment> joinAcrossWeakLines(const std::vector<Segment> &segments, const QList<QString> &original)
{
    std::vector<Segment> joined;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const Segment &segment = segments[k];
        if (segment.equal && k + 1 < segments.size() && !joined.empty() && !joined.back().equal) {
            const Segment &before = joined.back();
            const Segment &after = segments[k + 1];
            const qsizetype length = segment.originalCount;
            bool weak = length <= std::max(before.originalCount, before.workingCount)
                        && length <= std::max(after.originalCount, after.workingCount);
            for (qsizetype line = segment.originalStart; weak && line < segment.originalStart + length; ++line)
                weak = isWeak(original[line]);
            if (weak) {
                joined.back().originalCount += length + after.originalCount;
                joined.back().workingCount += length + after.workingCount;
                ++k;
                continue;
            }
        }
        joined.push_back(segment);
    }
    return joined;
}

// Lines of a change that are alike enough to stand beside each other.
constexpr double pairingLikeness = 0.5;
// A change larger than this many line pairs is paired in order: the search
// below grows with the product of its sides.
constexpr qsizetype largestSearch = 40'000;

// The pairs of a change (offsets into its two sides) that correspond: the
// ordered pairing of alike lines with the greatest total likeness.
std::vector<std::pair<qsizetype, qsizetype>> correspondingLines(const QList<QString> &original, qsizetype originalStart,
                                                                 qsizetype originalCount, const QList<QString> &working,
                                                                 qsizetype workingStart, qsizetype workingCount)
{
    const qsizetype columns = workingCount + 1;
    std::vector<double> best(std::size_t((originalCount + 1) * columns), 0.0);
    std::vector<double> likeness(std::size_t(originalCount * workingCount), 0.0);
    for (qsizetype i = 1; i <= originalCount; ++i) {
        for (qsizetype j = 1; j <= workingCount; ++j) {
            const double alike = QuelboChangedWords::likeness(original[originalStart + i - 1], working[workingStart + j - 1]);
            likeness[std::size_t((i - 1) * workingCount + j - 1)] = alike;
            double score = std::max(best[std::size_t((i - 1) * columns + j)], best[std::size_t(i * columns + j - 1)]);
            if (alike >= pairingLikeness)
                score = std::max(score, best[std::size_t((i - 1) * columns + j - 1)] + alike);
            best[std::size_t(i * columns + j)] = score;
        }
    }
    std::vector<std::pair<qsizetype, qsizetype>> pairs;
    qsizetype i = originalCount;
    qsizetype j = workingCount;
    while (i > 0 && j > 0) {
        const double here = best[std::size_t(i * columns + j)];
        const double alike = likeness[std::size_t((i - 1) * workingCount + j - 1)];
        // Of equal pairings the one that pairs earlier lines: "print(1)"
        // stands beside "print(2)", not the "print(3)" after it.
        if (here == best[std::size_t(i * columns + j - 1)]) {
            --j;
        } else if (here == best[std::size_t((i - 1) * columns + j)]) {
            --i;
        } else {
            pairs.emplace_back(i - 1, j - 1);
            --i;
            --j;
        }
    }
    std::reverse(pairs.begin(), pairs.end());
    return pairs;
}

} // namespace

QuelboGitWorkingTreeDiff::QuelboGitWorkingTreeDiff(const QUrl &fileURL, const QString &path, const QString &originalPath,
                                                   const QString &originalText, const QString &workingText)
    : fileURL(fileURL), path(path), originalPath(originalPath)
{
    const QList<QString> original = splitLines(originalText);
    const QList<QString> working = splitLines(workingText);
    LineIdentifiers identifiers;
    const std::vector<int> o = identifiers.identify(original);
    const std::vector<int> w = identifiers.identify(working);
    const QuelboLineDifference difference = QuelboLineDifference::between(o, w);

    rows.reserve(std::max(original.size(), working.size()));
    const auto equalRows = [&](qsizetype i, qsizetype j, qsizetype count) {
        for (qsizetype k = 0; k < count; ++k)
            rows.append(QuelboGitDiffRow{rows.size(), i + k + 1, original[i + k], j + k + 1, working[j + k], false, false});
    };
    // Old and new lines side by side, in order, until the shorter side ends.
    const auto changedRows = [&](qsizetype i, qsizetype removedCount, qsizetype j, qsizetype insertedCount) {
        removedLines += removedCount;
        addedLines += insertedCount;
        for (qsizetype k = 0; k < std::max(removedCount, insertedCount); ++k) {
            QuelboGitDiffRow row;
            row.id = rows.size();
            if (k < removedCount) {
                row.originalLine = i + k + 1;
                row.originalText = original[i + k];
                row.originalChanged = true;
            }
            if (k < insertedCount) {
                row.workingLine = j + k + 1;
                row.workingText = working[j + k];
                row.workingChanged = true;
            }
            rows.append(std::move(row));
        }
    };

    for (Segment segment : joinAcrossWeakLines(segmentsOf(difference, o, w), original)) {
        if (segment.equal) {
            equalRows(segment.originalStart, segment.workingStart, segment.originalCount);
            continue;
        }
        // A joined change may begin or end with lines that are equal after all.
        qsizetype head = 0;
        while (head < std::min(segment.originalCount, segment.workingCount)
               && o[std::size_t(segment.originalStart + head)] == w[std::size_t(segment.workingStart + head)])
            ++head;
        equalRows(segment.originalStart, segment.workingStart, head);
        segment.originalStart += head, segment.originalCount -= head;
        segment.workingStart += head, segment.workingCount -= head;
        qsizetype tail = 0;
        while (tail < std::min(segment.originalCount, segment.workingCount)
               && o[std::size_t(segment.originalStart + segment.originalCount - 1 - tail)]
                      == w[std::size_t(segment.workingStart + segment.workingCount - 1 - tail)])
            ++tail;
        segment.originalCount -= tail;
        segment.workingCount -= tail;

        qsizetype i = segment.originalStart;
        qsizetype j = segment.workingStart;
        if (segment.originalCount > 0 && segment.workingCount > 0 && segment.originalCount * segment.workingCount <= largestSearch) {
            // Each alike pair on a row of its own; what lies between two
            // pairs stands side by side in order.
            for (const auto &[a, b] : correspondingLines(original, i, segment.originalCount, working, j, segment.workingCount)) {
                const qsizetype pairedI = segment.originalStart + a;
                const qsizetype pairedJ = segment.workingStart + b;
                changedRows(i, pairedI - i, j, pairedJ - j);
                if (o[std::size_t(pairedI)] == w[std::size_t(pairedJ)])
                    equalRows(pairedI, pairedJ, 1);
                else
                    changedRows(pairedI, 1, pairedJ, 1);
                i = pairedI + 1;
                j = pairedJ + 1;
            }
        }
        changedRows(i, segment.originalStart + segment.originalCount - i, j, segment.workingStart + segment.workingCount - j);
        equalRows(segment.originalStart + segment.originalCount, segment.workingStart + segment.workingCount, tail);
    }

    for (const QString &line : original)
        longestLineLength = std::max(longestLineLength, characterCount(line));
    for (const QString &line : working)
        longestLineLength = std::max(longestLineLength, characterCount(line));
}
