/*
 * Merges selections, finds identifiers, and applies or inverts several edits of one text. The
 * functions keep no state of their own, and edit ranges are offsets into the text before the edit.
 * inverseEdits and applySelectionReplacements add up a running length change, so both need pieces
 * sorted by location and not overlapping.
 */
#include "QuelboEditEngine.h"

#include <algorithm>

namespace QuelboEditEngine {

QList<QuelboTextRange> sortedMergedSelections(const QList<QuelboTextRange> &selections)
{
    QList<QuelboTextRange> sorted = selections;
    std::ranges::stable_sort(sorted, {}, &QuelboTextRange::location);
    auto caretInside = [](const QuelboTextRange &caret, const QuelboTextRange &range) {
        return caret.isEmpty() && range.location <= caret.location && caret.location < range.end();
    };
    QList<QuelboTextRange> merged;
    for (const QuelboTextRange &range : std::as_const(sorted)) {
        if (!merged.isEmpty()) {
            QuelboTextRange &last = merged.last();
            // The equality test joins two carets at one place: caretInside misses them, because an
            // empty range holds no position.
            if (last.intersects(range) || caretInside(range, last) || caretInside(last, range) || last == range) {
                const qsizetype start = std::min(last.location, range.location);
                last = {start, std::max(last.end(), range.end()) - start};
                continue;
            }
        }
        merged.append(range);
    }
    return merged;
}

QuelboTextRange identifierRange(qsizetype p, QStringView text)
{
    if (text.isEmpty())
        return {0, 0};
    auto isIdentifier = [](QChar c) {
        return !c.isSurrogate() && (c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'$');
    };
    const qsizetype i = std::clamp<qsizetype>(p, 0, text.size());
    qsizetype start = i;
    while (start > 0 && isIdentifier(text[start - 1]))
        --start;
    qsizetype end = i;
    while (end < text.size() && isIdentifier(text[end]))
        ++end;
    return {start, end - start};
}

QList<QuelboUndoEdit> inverseEdits(const QList<QuelboUndoEdit> &edits, QStringView text)
{
    QList<QuelboUndoEdit> inverse;
    qsizetype delta = 0;
    for (const QuelboUndoEdit &edit : edits) {
        // With "abcdef", replacing {1,2} by "X" and {4,1} by "YZ" gives "aXdYZf"; the inverse is
        // {1,1} to "bc" and {3,2} to "e", the second moved by a delta of -1.
        inverse.append({{edit.range.location + delta, edit.replacement.size()},
                        text.mid(edit.range.location, edit.range.length).toString()});
        delta += edit.replacement.size() - edit.range.length;
    }
    return inverse;
}

Result applySelectionReplacements(const QString &text, const QList<QuelboSelectionReplacement> &pieces)
{
    Result result{text, {}};
    // Going from the last piece to the first keeps the earlier locations valid while the text
    // changes length.
    for (qsizetype i = pieces.size() - 1; i >= 0; --i)
        result.text.replace(pieces[i].range.location, pieces[i].range.length, pieces[i].text);
    qsizetype delta = 0;
    for (const QuelboSelectionReplacement &piece : pieces) {
        result.selections.append({piece.range.location + delta + piece.selectedOffset, piece.selectedLength});
        delta += piece.text.size() - piece.range.length;
    }
    return result;
}

} // namespace QuelboEditEngine
