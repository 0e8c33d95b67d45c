/*
 * Turns a named editor command into at most one text replacement and the selection to set after
 * it; the text passed in is never changed. The command name picks one function, which clamps the
 * selection and, where it works on lines, widens it to whole lines. The finished change leaves
 * through one small helper, so each command has to work out its selection in coordinates of the
 * text after the replacement. A command that finds nothing to do gives no change, which is
 * different from a name that is not known.
 */
#include "QuelboLineCommands.h"

#include "QuelboEditEngine.h"
#include "QuelboEditorRegex.h"
#include "QuelboEditorText.h"


namespace QuelboLineCommands {

namespace {

using QuelboEditorText::lineRange;

// The location is settled first because the limit for the length depends on it. In a text of 10
// units {8, 5} becomes {8, 2} and {12, 3} becomes {10, 0}, so the slices taken later stay inside
// the text.
QuelboTextRange clamped(QuelboTextRange range, qsizetype length)
{
    range.location = std::clamp<qsizetype>(range.location, 0, length);
    range.length = std::clamp<qsizetype>(range.length, 0, length - range.location);
    return range;
}

QString slice(const QString &text, QuelboTextRange range)
{
    return text.mid(range.location, range.length);
}

QuelboTextChange replaceAndSelect(QuelboTextRange range, const QString &replacement, qsizetype selectionStart,
                                        qsizetype selectionLength)
{
    return {range, replacement, {selectionStart, selectionLength}};
}

// Works in two passes: the first decides for the whole block whether to add or remove, the second
// rewrites the lines. If one line with content lacks the marker, each line with content gets one,
// even those already commented. "a" and "# b" become "# a" and "# # b", and the next toggle takes
// off one marker each and restores the mix.
QuelboTextChange toggleLineComment(const QString &text, QuelboTextRange block, const QString &marker)
{
    const QString blockText = slice(text, block);
    const QList<QuelboEditorText::LinePiece> pieces = QuelboEditorText::linePieces(blockText);
    auto rest = [](QStringView piece) { return piece.mid(QuelboEditorText::leadingSpacesAndTabs(piece).size()); };
    bool anyContent = false;
    bool allCommented = true;
    for (const auto &piece : pieces) {
        // Blank lines have no say, so a gap between commented lines does not stop the block from
        // being uncommented.
        if (QuelboEditorText::trimmedHorizontal(piece.content).isEmpty())
            continue;
        anyContent = true;
        allCommented = allCommented && rest(piece.content).startsWith(marker);
    }
    // With no content at all the flag would still hold its initial true, so such a block is made
    // to count as not commented.
    allCommented = allCommented && anyContent;
    const QString result = QuelboEditorText::joinLinePieces(pieces, [&](QStringView piece) {
        if (piece.isEmpty())
            return QString();
        const QStringView indent = QuelboEditorText::leadingSpacesAndTabs(piece);
        QStringView body = rest(piece);
        if (allCommented && body.startsWith(marker)) {
            body = body.mid(marker.size());
            // Takes off one space at most, the one that adding puts there; deeper spacing after
            // the marker is part of the line and stays.
            if (body.startsWith(u' '))
                body = body.mid(1);
            return indent.toString() + body.toString();
        }
        return indent.toString() + marker + u' ' + body.toString();
    });
    return replaceAndSelect(block, result, block.location, result.size());
}

QuelboTextChange toggleBlockComment(const QString &text, QuelboTextRange selection,
                                          QuelboTextRange block, const QString &open, const QString &close)
{
    const QuelboTextRange target = selection.isEmpty() ? block : selection;
    QString body = slice(text, target);
    const QString trimmed = body.trimmed();
    if (trimmed.startsWith(open) && trimmed.endsWith(close)) {
        body.remove(body.lastIndexOf(close), close.size());
        const qsizetype openAt = body.indexOf(open);
        if (openAt >= 0)
            body.remove(openAt, open.size());
        return replaceAndSelect(target, body, target.location, body.size());
    }
    // The new selection covers the old text between the delimiters, hence the shift by the length
    // of the opening one.
    return replaceAndSelect(target, open + body + close, target.location + open.size(), body.size());
}

// Tests whole code points, since a letter stored as a surrogate pair cannot be classified from its
// halves.
bool containsLowercaseLetter(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::ranges::any_of(codePoints, [](uint c) { return QChar::isLower(c); });
}

} // namespace

// Names are compared exactly, case included. An Outcome with an empty change means the command is
// known but has nothing to do here.
std::optional<Outcome> perform(const QString &commandName, const QString &text, QuelboTextRange selection,
                               QuelboEditorLanguage language)
{
    if (commandName == u"togglecomment")
        return toggleComment(text, selection, language);
    if (commandName == u"duplicateSelection")
        return Outcome{duplicateSelection(text, selection)};
    if (commandName == u"movelinesup")
        return Outcome{moveLines(text, selection, false)};
    if (commandName == u"movelinesdown")
        return Outcome{moveLines(text, selection, true)};
    if (commandName == u"joinlines")
        return Outcome{joinLines(text, selection)};
    if (commandName == u"togglecase")
        return Outcome{toggleCase(text, selection)};
    return std::nullopt;
}

Outcome toggleComment(const QString &text, QuelboTextRange selection, QuelboEditorLanguage language)
{
    selection = clamped(selection, text.size());
    const QuelboTextRange block = lineRange(text, selection);
    switch (language) {
    case QuelboEditorLanguage::python: return {toggleLineComment(text, block, QStringLiteral("#"))};
    case QuelboEditorLanguage::javascript: return {toggleLineComment(text, block, QStringLiteral("//"))};
    case QuelboEditorLanguage::css:
        return {toggleBlockComment(text, selection, block, QStringLiteral("/*"), QStringLiteral("*/"))};
    case QuelboEditorLanguage::html:
    case QuelboEditorLanguage::markdown:
        return {toggleBlockComment(text, selection, block, QStringLiteral("<!--"), QStringLiteral("-->"))};
    case QuelboEditorLanguage::json:
    case QuelboEditorLanguage::plainText: break;
    }
    // These languages have no comment form, so the caller gets no change and a request to beep.
    return {std::nullopt, true};
}

// Inserts the copy behind the original through a zero-length range and selects the copy, so
// repeating the command goes on from there.
std::optional<QuelboTextChange> duplicateSelection(const QString &text, QuelboTextRange selection)
{
    selection = clamped(selection, text.size());
    if (!selection.isEmpty()) {
        const QString copy = slice(text, selection);
        return replaceAndSelect({selection.end(), 0}, copy, selection.end(), copy.size());
    }
    const QuelboTextRange block = lineRange(text, selection);
    // The cursor is on an empty last line or in an empty text, so there is no line to copy.
    if (block.isEmpty())
        return std::nullopt;
    const QString line = slice(text, block);
    // A last line without a break needs one in front of its copy, and the selection skips it: "ab"
    // gets "\nab" inserted at 2 and {3, 2} selected.
    const QString copy = line.endsWith(u'\n') || line.endsWith(u'\r') ? line : u'\n' + line;
    return replaceAndSelect({block.end(), 0}, copy, block.end() + copy.size() - line.size(), line.size());
}

// Swaps the block with the neighbouring line in a single replacement that spans both; the moved
// lines stay selected.
std::optional<QuelboTextChange> moveLines(const QString &text, QuelboTextRange selection, bool down)
{
    selection = clamped(selection, text.size());
    const QuelboTextRange block = lineRange(text, selection);
    const QString blockText = slice(text, block);
    if (down) {
        if (block.end() >= text.size())
            return std::nullopt;
        const QuelboTextRange next = lineRange(text, block.end());
        const QString nextText = slice(text, next);
        const QuelboTextRange both{block.location, next.end() - block.location};
        if (!QuelboEditorText::trailingLineBreak(nextText).isEmpty())
            return replaceAndSelect(both, nextText + blockText, block.location + nextText.size(), blockText.size());
        // The line below is the last and has no break, so the block's own break moves between the
        // two. Moving "a" down in "a\nb" gives "b\na" with {2, 1} selected.
        const QString ending = QuelboEditorText::trailingLineBreak(blockText).toString();
        const QString body = blockText.chopped(ending.size());
        return replaceAndSelect(both, nextText + ending + body, block.location + nextText.size() + ending.size(),
                                body.size());
    }
    if (block.location == 0)
        return std::nullopt;
    // The unit before the block belongs to the break of the line above, so its line range is that
    // whole line.
    const QuelboTextRange previous = lineRange(text, block.location - 1);
    const QString previousText = slice(text, previous);
    const QuelboTextRange both{previous.location, block.end() - previous.location};
    QString replacement;
    if (!QuelboEditorText::trailingLineBreak(blockText).isEmpty()) {
        replacement = blockText + previousText;
    } else {
        // The block ends the text without a break and borrows the one of the line above, which in
        // turn becomes the unterminated last line.
        const QString ending = QuelboEditorText::trailingLineBreak(previousText).toString();
        replacement = blockText + ending + previousText.chopped(ending.size());
    }
    return replaceAndSelect(both, replacement, previous.location, blockText.size());
}

std::optional<QuelboTextChange> joinLines(const QString &text, QuelboTextRange selection)
{
    if (text.isEmpty())
        return std::nullopt;
    selection = clamped(selection, text.size());
    const QuelboTextRange block = lineRange(text, selection);
    QuelboTextRange range = block;
    const QString selected = slice(text, selection);
    // A selection without a line break also takes in the line below; one that spans lines joins
    // just those lines.
    if (!selected.contains(u'\n') && !selected.contains(u'\r') && block.end() < text.size())
        range.length = lineRange(text, block.end()).end() - block.location;
    const QString rangeText = slice(text, range);
    // The final break is set aside so that the pattern cannot join the range to the line after it.
    // From "a\n  b\nc" with the cursor on the first line, "a\n  b" is joined to "a b" and its
    // break put back.
    const QString ending = QuelboEditorText::trailingLineBreak(rangeText).toString();
    const QString lines = rangeText.chopped(ending.size());
    static const QRegularExpression lineBreakAndIndent = QuelboEditorRegex::compile(uR"re(\r?\n[\t ]*)re");
    const QString joined = QString(lines).replace(lineBreakAndIndent, QStringLiteral(" "));
    if (joined == lines)
        return std::nullopt;
    return replaceAndSelect(range, joined + ending, range.location, joined.size());
}

std::optional<QuelboTextChange> toggleCase(const QString &text, QuelboTextRange selection)
{
    selection = clamped(selection, text.size());
    const QuelboTextRange range =
        selection.isEmpty() ? QuelboEditEngine::identifierRange(selection.location, text) : selection;
    if (range.isEmpty())
        return std::nullopt;
    const QString original = slice(text, range);
    // One lowercase letter is enough to choose upper case, so "Foo" goes to "FOO" and then to
    // "foo".
    const QString changed = containsLowercaseLetter(original) ? original.toUpper() : original.toLower();
    if (changed == original)
        return std::nullopt;
    // The length is taken from the result because case mapping can change it: "straße" has 6
    // units, "STRASSE" 7.
    return replaceAndSelect(range, changed, range.location, changed.size());
}

} // namespace QuelboLineCommands
