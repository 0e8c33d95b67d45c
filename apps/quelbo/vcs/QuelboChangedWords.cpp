/*
 * Marks what changed inside a line and measures how alike two lines are. For the marks, both lines
 * are cut into words, the equal words at both ends are set aside, and the middle goes as numbers
 * to the line difference, whose flags are turned back into character spans. The words are views
 * into the caller's text, so they serve only during the call, while the spans hold offsets alone.
 * The likeness is a separate, cheaper measure that compares characters from both ends and cuts no
 * words.
 */
#include "QuelboChangedWords.h"

#include "QuelboLineDifference.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

struct Word {
    qsizetype start;
    QStringView text;
    bool space;
};

// Marks count, so a letter followed by a combining accent is not split, and the underscore keeps a
// name like "file_name" in one piece.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.isMark();
}

// The words cover the line without gaps or overlaps, which the joining in spans() relies on: "a +=
// 1" gives "a", " ", "+", "=", " ", "1". Each pass takes at least one character, so the loop ends.
std::vector<Word> words(QStringView line)
{
    std::vector<Word> result;
    qsizetype k = 0;
    const qsizetype n = line.size();
    while (k < n) {
        const qsizetype start = k;
        const QChar c = line[k];
        if (c.isSpace()) {
            while (k < n && line[k].isSpace())
                ++k;
        } else if (isWordCharacter(c)) {
            while (k < n && isWordCharacter(line[k]))
                ++k;
        } else {
            // A sign is a word of its own; a surrogate pair stays whole.
            ++k;
            if (c.isHighSurrogate() && k < n && line[k].isLowSurrogate())
                ++k;
        }
        result.push_back({start, line.mid(start, k - start), c.isSpace()});
    }
    return result;
}

// Past this many differing words on a side the middle is marked whole: a
// line that long is rewritten, not touched up.
constexpr std::size_t longestSearch = 400;

// Needs one flag per word. With "foo bar" where both names changed and the space did not, "foo"
// opens the span 0 to 3; at "bar" the space starts at 3, where that span ends, so it grows to
// length 7 instead of a second span being added.
QList<QuelboChangedWords::Span> spans(const std::vector<Word> &line, const std::vector<bool> &changed)
{
    QList<QuelboChangedWords::Span> result;
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (!changed[k])
            continue;
        const qsizetype start = line[k].start;
        const qsizetype end = start + line[k].text.size();
        // A space between two changed words joins them into one mark.
        if (!result.isEmpty()) {
            QuelboChangedWords::Span &last = result.last();
            const bool spaceBetween = k >= 2 && changed[k - 2] && !changed[k - 1] && line[k - 1].space
                                      && last.start + last.length == line[k - 1].start;
            if (last.start + last.length == start || spaceBetween) {
                last.length = end - last.start;
                continue;
            }
        }
        result.append({start, end - start});
    }
    return result;
}

} // namespace

QuelboChangedWords QuelboChangedWords::between(QStringView original, QStringView working)
{
    const std::vector<Word> a = words(original);
    const std::vector<Word> b = words(working);
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix].text == b[prefix].text)
        ++prefix;
    // The suffix may use only what the prefix left, or a repeated word would count twice. "a a"
    // against "a a a" has a prefix of 3 words and so a suffix of 0, which leaves " a" as inserted.
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix
           && a[a.size() - 1 - suffix].text == b[b.size() - 1 - suffix].text)
        ++suffix;

    std::vector<bool> removed(a.size(), false);
    std::vector<bool> inserted(b.size(), false);
    const std::size_t aMiddle = a.size() - prefix - suffix;
    const std::size_t bMiddle = b.size() - prefix - suffix;
    // Words only added or only taken away, or too many to search: the middle is marked whole.
    if (aMiddle == 0 || bMiddle == 0 || aMiddle > longestSearch || bMiddle > longestSearch) {
        // A side whose middle is empty gets an empty range here, so only the other side is marked.
        std::fill(removed.begin() + std::ptrdiff_t(prefix), removed.end() - std::ptrdiff_t(suffix), true);
        std::fill(inserted.begin() + std::ptrdiff_t(prefix), inserted.end() - std::ptrdiff_t(suffix), true);
    } else {
        // One table serves both lines, so equal words get equal numbers on either side. Its keys
        // are views into the two texts, which outlive it.
        QHash<QStringView, int> ids;
        const auto identify = [&ids](const std::vector<Word> &line, std::size_t from, std::size_t count) {
            std::vector<int> result;
            result.reserve(count);
            for (std::size_t k = from; k < from + count; ++k) {
                auto it = ids.constFind(line[k].text);
                if (it == ids.constEnd())
                    it = ids.insert(line[k].text, int(ids.size()));
                result.push_back(it.value());
            }
            return result;
        };
        const std::vector<int> aIds = identify(a, prefix, aMiddle);
        const std::vector<int> bIds = identify(b, prefix, bMiddle);
        const QuelboLineDifference difference = QuelboLineDifference::between(aIds, bIds);
        for (std::size_t k = 0; k < aMiddle; ++k)
            removed[prefix + k] = difference.removed[k];
        for (std::size_t k = 0; k < bMiddle; ++k)
            inserted[prefix + k] = difference.inserted[k];
    }

    // Lines that keep nothing but spaces are different lines, not edited ones.
    bool shared = false;
    // One side is enough, as a word kept in the original has its equal in the working line. A kept
    // sign such as "(" counts as shared too.
    for (std::size_t k = 0; k < a.size() && !shared; ++k)
        shared = !removed[k] && !a[k].space;
    if (!shared)
        return {};
    return {spans(a, removed), spans(b, inserted)};
}

double QuelboChangedWords::likeness(QStringView original, QStringView working)
{
    const QStringView a = original.trimmed();
    const QStringView b = working.trimmed();
    // Two blank lines are alike, a blank and a filled one are not; leaving here also keeps the
    // division below from a zero total.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty() ? 1.0 : 0.0;
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype prefix = 0;
    while (prefix < shorter && a[prefix] == b[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // Bounded by what the prefix left of the shorter line, so no character counts twice and the
    // result stays at or below 1: "aa" and "aaa" give 2 * 2 / 5 = 0.8.
    while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    // "print(1)" and "print(2)" share 6 characters at the start and 1 at the end: 2 * 7 / 16 =
    // 0.875.
    return 2.0 * double(prefix + suffix) / double(a.size() + b.size());
}
