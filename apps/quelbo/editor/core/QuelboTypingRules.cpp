/*
 * Turns one keystroke into a QuelboTypingAction that describes the edit and leaves the text itself
 * untouched. The key handlers clamp the selections first and then branch on their number: a single
 * one mostly yields one change with its selection in text coordinates, several are sorted, merged
 * and given a replacement piece each, whose cursor counts from the start of that piece. Tab over
 * selected text and Backtab share a line shifter that yields pieces even for one selection.
 * Stepping over an existing closer only moves cursors, and plain deletion at a single cursor is
 * handed back to the view.
 */
#include "QuelboTypingRules.h"

#include "QuelboEditorRegex.h"
#include "QuelboEditorText.h"

namespace {

using Action = QuelboTypingAction;
using Piece = QuelboSelectionReplacement;
using Range = QuelboTextRange;

// Fits every range to the text and returns at least one, which is why callers may use first()
// unchecked. The location is clamped before the length, whose limit depends on it: in 10 units {8,
// 5} becomes {8, 2} and {12, 5} becomes {10, 0}.
QList<Range> clampedSelections(const QString &text, const QList<Range> &selections)
{
    QList<Range> result;
    for (Range range : selections) {
        range.location = std::clamp<qsizetype>(range.location, 0, text.size());
        range.length = std::clamp<qsizetype>(range.length, 0, text.size() - range.location);
        result.append(range);
    }
    if (result.isEmpty())
        result.append({0, 0});
    return result;
}

// A piece counts its selection from its own start, so the location is added here. Wrapping three
// characters at 10 in brackets has offset 1 and length 3, hence the selection {11, 3}.
Action changeAction(const Piece &piece)
{
    Action action;
    action.kind = Action::Kind::change;
    action.change = {piece.range, piece.text, {piece.range.location + piece.selectedOffset, piece.selectedLength}};
    return action;
}

Action changeAction(Range range, const QString &text)
{
    return changeAction(Piece{range, text, text.size(), 0});
}

Action replacementsAction(QList<Piece> pieces)
{
    Action action;
    if (pieces.isEmpty())
        return action;
    action.kind = Action::Kind::replacements;
    action.replacements = std::move(pieces);
    return action;
}

QString spaces(qsizetype count)
{
    return QString(count, u' ');
}

// Gives 1 to tabWidth, never 0: with width 4, column 5 needs 3 spaces and column 4 needs 4, so Tab
// on a stop goes on to the next.
qsizetype spacesToNextTabStop(const QString &text, qsizetype location, int tabWidth)
{
    const qsizetype column = location - QuelboEditorText::lineRange(text, location).location;
    return tabWidth - column % tabWidth;
}

// Backspace in a line's leading indentation takes the spaces back to the
// previous indent stop, as Tab put them there; anywhere else (or over a tab
// character) it takes one character. Gives the spaces to delete, or nothing.
std::optional<Range> indentToPreviousStop(const QString &text, qsizetype caret, int tabWidth)
{
    if (caret <= 0 || text[caret - 1] != u' ')
        return std::nullopt;
    const qsizetype lineStart = QuelboEditorText::lineRange(text, caret).location;
    qsizetype column = 0;
    // A tab advances the column to the next stop; any character other than a tab or space means
    // the caret is past the indentation.
    for (qsizetype i = lineStart; i < caret; ++i) {
        if (text[i] == u'\t')
            column += tabWidth - column % tabWidth;
        else if (text[i] == u' ')
            ++column;
        else
            return std::nullopt;
    }
    // The 1 taken off sends a caret already on a stop back a whole stop: with width 4, columns 8
    // and 6 both give 4, deleting four spaces or two.
    const qsizetype stop = (column - 1) / tabWidth * tabWidth;
    qsizetype start = caret;
    while (column > stop && start > lineStart && text[start - 1] == u' ') {
        --start;
        --column;
    }
    return Range{start, caret - start};
}

} // namespace

// The width is kept at 1 or more because the tab stop arithmetic divides by it.
QuelboTypingRules::QuelboTypingRules(QuelboEditorLanguage language, int tabWidth)
    : m_language(language), m_tabWidth(std::max(1, tabWidth))
{
}

// A quote is its own partner and so is in closingCharacters too, which makes the order of the
// tests in insertText matter.
const QHash<QChar, QChar> &QuelboTypingRules::openingPairs()
{
    static const QHash<QChar, QChar> pairs = {{u'(', u')'},   {u'[', u']'},   {u'{', u'}'},
                                              {u'"', u'"'},   {u'\'', u'\''}, {u'`', u'`'}};
    return pairs;
}

const QSet<QChar> &QuelboTypingRules::closingCharacters()
{
    static const QSet<QChar> characters = {u')', u']', u'}', u'"', u'\'', u'`'};
    return characters;
}

// Tries the cases in order: end a list, continue a list, open a block between brackets or tags,
// else carry the indentation over. The indent is read from the text before the range only, so
// blanks behind a caret placed inside the indentation do not count.
Piece QuelboTypingRules::newlineReplacement(const QString &text, Range range) const
{
    const qsizetype c = std::min(range.location, text.size());
    const Range line = QuelboEditorText::lineRange(text, c);
    const QString prefix = text.mid(line.location, c - line.location);
    const QString indent = QuelboEditorText::leadingSpacesAndTabs(prefix).toString();

    // Ending a list also replaces what stands before the caret, so the range reaches back to the
    // line start and grows by the prefix.
    if (const auto ending = m_language.listTerminationText(prefix))
        return {{line.location, prefix.size() + range.length}, *ending, ending->size(), 0};
    if (const auto continuation = m_language.listContinuation(prefix)) {
        const QString inserted = u'\n' + *continuation;
        return {range, inserted, inserted.size(), 0};
    }
    const QString extra = m_language.shouldIndentAfter(prefix) ? spaces(m_tabWidth) : QString();
    const QStringView rest = QStringView(text).mid(c, line.end() - c);
    const QStringView trimmedPrefix = QuelboEditorText::trimmedHorizontal(prefix);
    const bool opensBracket = !trimmedPrefix.isEmpty() && QStringView(u"([{").contains(trimmedPrefix.back());
    const bool closesBracket = c < text.size() && QStringView(u")]}").contains(text[c]);
    if ((opensBracket && closesBracket) || isBetweenHTMLTags(prefix, rest)) {
        // The caret stays on the middle line while the closer moves to a third. With an indent of
        // 4 and an extra of 4 the offset is 4 + 4 + 1 = 9, the 1 being the first line break.
        return {range, u'\n' + indent + extra + u'\n' + indent, indent.size() + extra.size() + 1, 0};
    }
    const QString inserted = u'\n' + indent + extra;
    return {range, inserted, inserted.size(), 0};
}

bool QuelboTypingRules::isBetweenHTMLTags(const QString &prefix, QStringView suffix) const
{
    if (m_language != QuelboEditorLanguage::html)
        return false;
    const auto tag = QuelboEditorLanguage::trailingOpeningTag(prefix);
    if (!tag)
        return false;
    // The name is escaped as it becomes part of a pattern, and the closing bracket after it forces
    // a whole-name match, so a body tag does not close a b tag.
    const QRegularExpression closingTag = QuelboEditorRegex::compile(
        QStringLiteral(R"(^\s*</\s*)") + QRegularExpression::escape(*tag) + QStringLiteral(R"(\s*>)"),
        QRegularExpression::CaseInsensitiveOption);
    return closingTag.isValid() && closingTag.match(suffix).hasMatch();
}

Action QuelboTypingRules::insertNewline(const QString &text, const QList<Range> &selections) const
{
    const QList<Range> active = clampedSelections(text, selections);
    if (active.size() == 1)
        return changeAction(newlineReplacement(text, active.first()));
    QList<Piece> pieces;
    for (const Range &range : QuelboEditEngine::sortedMergedSelections(active))
        pieces.append(newlineReplacement(text, range));
    return replacementsAction(pieces);
}

Action QuelboTypingRules::insertTab(const QString &text, const QList<Range> &selections) const
{
    const QList<Range> active = clampedSelections(text, selections);
    const bool allCarets = std::ranges::all_of(active, &Range::isEmpty);
    // One non-empty selection is enough to make Tab indent lines for all of them, including lines
    // that hold only a caret.
    if (!allCarets)
        return shiftSelectedLines(text, active, true);
    if (active.size() == 1) {
        return changeAction(active.first(), spaces(spacesToNextTabStop(text, active.first().location, m_tabWidth)));
    }
    QList<Piece> pieces;
    for (const Range &range : QuelboEditEngine::sortedMergedSelections(active)) {
        const qsizetype n = spacesToNextTabStop(text, range.location, m_tabWidth);
        pieces.append({range, spaces(n), n, 0});
    }
    return replacementsAction(pieces);
}

Action QuelboTypingRules::insertBacktab(const QString &text, const QList<Range> &selections) const
{
    return shiftSelectedLines(text, clampedSelections(text, selections), false);
}

// Widens the selections to whole lines, rewrites each merged block and leaves all of it selected,
// so pressing the key again shifts the same lines.
Action QuelboTypingRules::shiftSelectedLines(const QString &text, const QList<Range> &selections,
                                                   bool indent) const
{
    QList<Range> blocks;
    for (const Range &range : clampedSelections(text, selections))
        blocks.append(QuelboEditorText::lineRange(text, range));
    std::ranges::stable_sort(blocks, {}, &Range::location);
    QList<Range> merged;
    for (const Range &block : std::as_const(blocks)) {
        // Since the blocks are sorted, comparing with the last one is enough. Unmerged, two carets
        // on one line would shift it twice. The max keeps the longer end when one block lies
        // inside another.
        if (!merged.isEmpty() && merged.last().end() >= block.location)
            merged.last().length = std::max(merged.last().end(), block.end()) - merged.last().location;
        else
            merged.append(block);
    }
    QList<Piece> pieces;
    for (const Range &block : std::as_const(merged)) {
        const QString blockText = text.mid(block.location, block.length);
        const QString shifted = QuelboEditorText::joinLinePieces(
            QuelboEditorText::linePieces(blockText), [&](QStringView piece) {
                if (piece.isEmpty())
                    return QString();
                if (indent)
                    return spaces(m_tabWidth) + piece.toString();
                // Outdenting takes one leading tab, or else up to m_tabWidth spaces: with width 4,
                // six spaces lose four and two lose both.
                if (piece.startsWith(u'\t'))
                    return piece.mid(1).toString();
                qsizetype n = 0;
                while (n < m_tabWidth && n < piece.size() && piece[n] == u' ')
                    ++n;
                return piece.mid(n).toString();
            });
        pieces.append({block, shifted, 0, shifted.size()});
    }
    return replacementsAction(pieces);
}

// Pairing and stepping over need exactly one typed UTF-16 unit; longer strings go in as they are.
// replacementRange counts only with a single selection, as several cursors each replace their own.
Action QuelboTypingRules::insertText(const QString &text, const QList<Range> &selections, const QString &typed,
                                           std::optional<Range> replacementRange) const
{
    const QList<Range> active = clampedSelections(text, selections);
    const bool oneCharacter = typed.size() == 1;
    const QChar ch = oneCharacter ? typed[0] : QChar();
    const auto partner = oneCharacter ? openingPairs().constFind(ch) : openingPairs().constEnd();
    const bool isClosing = oneCharacter && closingCharacters().contains(ch);

    if (active.size() > 1) {
        const QList<Range> ranges = QuelboEditEngine::sortedMergedSelections(active);
        QList<Piece> pieces;
        if (partner != openingPairs().constEnd()) {
            for (const Range &range : ranges) {
                const QString selected = text.mid(range.location, range.length);
                pieces.append({range, ch + selected + *partner, 1, selected.size()});
            }
            return replacementsAction(pieces);
        }
        // Quotes were taken by the pair branch above, so only the three closing brackets get this
        // far. If one cursor does not stand before that character, it is inserted at every cursor
        // instead.
        const bool allStepOver = isClosing && std::ranges::all_of(ranges, [&](const Range &range) {
            return range.isEmpty() && range.location < text.size() && text[range.location] == ch;
        });
        if (allStepOver) {
            Action action;
            action.kind = Action::Kind::moveSelections;
            for (const Range &range : ranges)
                action.selections.append({range.location + 1, 0});
            return action;
        }
        for (const Range &range : ranges)
            pieces.append({range, typed, typed.size(), 0});
        return replacementsAction(pieces);
    }

    Range target = active.first();
    if (replacementRange) {
        target = clampedSelections(text, {*replacementRange}).first();
    }
    if (oneCharacter) {
        // Tested before pairing because quotes are in both tables: a quote typed in front of the
        // same quote moves past it instead of adding two more.
        if (target.isEmpty() && isClosing && target.location < text.size() && text[target.location] == ch) {
            Action action;
            action.kind = Action::Kind::moveSelections;
            action.selections = {{target.location + 1, 0}};
            return action;
        }
        if (partner != openingPairs().constEnd()) {
            const bool escapedQuote = (ch == u'"' || ch == u'\'') && target.location > 0
                && text[target.location - 1] == u'\\';
            if (escapedQuote)
                return changeAction(target, typed);
            const QString selected = text.mid(target.location, target.length);
            return changeAction(Piece{target, ch + selected + *partner, 1, selected.size()});
        }
        // The returned text begins with the typed character itself, so offset 1 puts the caret
        // between the opening and the closing tag.
        if (ch == u'>' && target.isEmpty() && m_language == QuelboEditorLanguage::html) {
            if (const auto closing = htmlClosingTag(text, target.location))
                return changeAction(Piece{target, *closing, 1, 0});
        }
    }
    return changeAction(target, typed);
}

// Runs before the typed character is in the text, so the pattern looks for a still unfinished tag
// that ends at p, on the caret's line only.
std::optional<QString> QuelboTypingRules::htmlClosingTag(const QString &text, qsizetype p) const
{
    p = std::clamp<qsizetype>(p, 0, text.size());
    const qsizetype lineStart = QuelboEditorText::lineRange(text, p).location;
    static const QRegularExpression openTag =
        QuelboEditorRegex::compile(uR"re(<([A-Za-z][A-Za-z0-9:-]*)(?:\s[^<>]*)?$)re");
    const QRegularExpressionMatch match = openTag.match(QStringView(text).mid(lineStart, p - lineStart));
    if (!match.hasMatch())
        return std::nullopt;
    const QString tag = match.captured(1);
    if (QuelboEditorLanguage::htmlVoidElements().contains(tag.toLower()))
        return std::nullopt;
    return QStringLiteral("></") + tag + u'>';
}

// Several cursors are spelled out as pieces. A single one is handled here only inside an empty
// pair or after an indent of two or more removable spaces; selections and ordinary characters go
// to the platform.
Action QuelboTypingRules::deleteBackward(const QString &text, const QList<Range> &selections) const
{
    const QList<Range> active = clampedSelections(text, selections);
    if (active.size() > 1) {
        QList<Piece> pieces;
        bool deletes = false;
        for (const Range &range : QuelboEditEngine::sortedMergedSelections(active)) {
            const qsizetype c = range.location;
            // A caret at the start deletes nothing but stays a cursor.
            deletes = deletes || !range.isEmpty() || c > 0;
            if (!range.isEmpty() || c == 0) {
                pieces.append({range, QString(), 0, 0});
                continue;
            }
            if (const auto indent = indentToPreviousStop(text, c, m_tabWidth)) {
                pieces.append({*indent, QString(), 0, 0});
                continue;
            }
            // Never leave half of a surrogate pair behind.
            const qsizetype width = c >= 2 && text[c - 1].isLowSurrogate() && text[c - 2].isHighSurrogate() ? 2 : 1;
            pieces.append({{c - width, width}, QString(), 0, 0});
        }
        // When no cursor has anything to remove, the key becomes kind nothing rather than a step
        // of empty pieces.
        return deletes ? replacementsAction(pieces) : Action{};
    }
    const Range selection = active.first();
    const qsizetype c = selection.location;
    // Both neighbours must exist to be compared. A caret at 5 between matching brackets deletes
    // {4, 2}, which is the pair.
    if (selection.isEmpty() && c > 0 && c < text.size()) {
        const auto partner = openingPairs().constFind(text[c - 1]);
        if (partner != openingPairs().constEnd() && *partner == text[c])
            return changeAction(Piece{{c - 1, 2}, QString(), 0, 0});
    }
    if (selection.isEmpty()) {
        if (const auto indent = indentToPreviousStop(text, c, m_tabWidth); indent && indent->length > 1)
            return changeAction(Piece{*indent, QString(), 0, 0});
    }
    Action action;
    action.kind = Action::Kind::platform;
    return action;
}
