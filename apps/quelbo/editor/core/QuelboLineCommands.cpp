#include "QuelboLineCommands.h"

#include "QuelboEditEngine.h"
#include "QuelboEditorRegex.h"
#include "QuelboEditorText.h"


namespace QuelboNativeLineCommands {

namespace {

using QuelboNativeText::lineRange;

QuelboNativeTextRange clamped(QuelboNativeTextRange range, qsizetype length)
{
    range.location = std::clamp<qsizetype>(range.location, 0, length);
    range.length = std::clamp<qsizetype>(range.length, 0, length - range.location);
    return range;
}

QString slice(const QString &text, QuelboNativeTextRange range)
{
    return text.mid(range.location, range.length);
}

QuelboNativeTextChange replaceAndSelect(QuelboNativeTextRange range, const QString &replacement, qsizetype selectionStart,
                                        qsizetype selectionLength)
{
    return {range, replacement, {selectionStart, selectionLength}};
}

QuelboNativeTextChange toggleLineComment(const QString &text, QuelboNativeTextRange block, const QString &marker)
{
    const QString blockText = slice(text, block);
    const QList<QuelboNativeText::LinePiece> pieces = QuelboNativeText::linePieces(blockText);
    auto rest = [](QStringView piece) { return piece.mid(QuelboNativeText::leadingSpacesAndTabs(piece).size()); };
    bool anyContent = false;
    bool allCommented = true;
    for (const auto &piece : pieces) {
        if (QuelboNativeText::trimmedHorizontal(piece.content).isEmpty())
            continue;
        anyContent = true;
        allCommented = allCommented && rest(piece.content).startsWith(marker);
    }
    allCommented = allCommented && anyContent;
    const QString result = QuelboNativeText::joinLinePieces(pieces, [&](QStringView piece) {
        if (piece.isEmpty())
            return QString();
        const QStringView indent = QuelboNativeText::leadingSpacesAndTabs(piece);
        QStringView body = rest(piece);
        if (allCommented && body.startsWith(marker)) {
            body = body.mid(marker.size());
            if (body.startsWith(u' '))
                body = body.mid(1);
            return indent.toString() + body.toString();
        }
        return indent.toString() + marker + u' ' + body.toString();
    });
    return replaceAndSelect(block, result, block.location, result.size());
}

QuelboNativeTextChange toggleBlockComment(const QString &text, QuelboNativeTextRange selection,
                                          QuelboNativeTextRange block, const QString &open, const QString &close)
{
    const QuelboNativeTextRange target = selection.isEmpty() ? block : selection;
    QString body = slice(text, target);
    const QString trimmed = body.trimmed();
    if (trimmed.startsWith(open) && trimmed.endsWith(close)) {
        body.remove(body.lastIndexOf(close), close.size());
        const qsizetype openAt = body.indexOf(open);
        if (openAt >= 0)
            body.remove(openAt, open.size());
        return replaceAndSelect(target, body, target.location, body.size());
    }
    return replaceAndSelect(target, open + body + close, target.location + open.size(), body.size());
}

bool containsLowercaseLetter(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::ranges::any_of(codePoints, [](uint c) { return QChar::isLower(c); });
}

} // namespace

std::optional<Outcome> perform(const QString &commandName, const QString &text, QuelboNativeTextRange selection,
                               QuelboNativeLanguage language)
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

Outcome toggleComment(const QString &text, QuelboNativeTextRange selection, QuelboNativeLanguage language)
{
    selection = clamped(selection, text.size());
    const QuelboNativeTextRange block = lineRange(text, selection);
    switch (language) {
    case QuelboNativeLanguage::python: return {toggleLineComment(text, block, QStringLiteral("#"))};
    case QuelboNativeLanguage::javascript: return {toggleLineComment(text, block, QStringLiteral("//"))};
    case QuelboNativeLanguage::css:
        return {toggleBlockComment(text, selection, block, QStringLiteral("/*"), QStringLiteral("*/"))};
    case QuelboNativeLanguage::html:
    case QuelboNativeLanguage::markdown:
        return {toggleBlockComment(text, selection, block, QStringLiteral("<!--"), QStringLiteral("-->"))};
    case QuelboNativeLanguage::json:
    case QuelboNativeLanguage::plainText: break;
    }
    return {std::nullopt, true};
}

std::optional<QuelboNativeTextChange> duplicateSelection(const QString &text, QuelboNativeTextRange selection)
{
    selection = clamped(selection, text.size());
    if (!selection.isEmpty()) {
        const QString copy = slice(text, selection);
        return replaceAndSelect({selection.end(), 0}, copy, selection.end(), copy.size());
    }
    const QuelboNativeTextRange block = lineRange(text, selection);
    if (block.isEmpty())
        return std::nullopt;
    const QString line = slice(text, block);
    const QString copy = line.endsWith(u'\n') || line.endsWith(u'\r') ? line : u'\n' + line;
    return replaceAndSelect({block.end(), 0}, copy, block.end() + copy.size() - line.size(), line.size());
}

std::optional<QuelboNativeTextChange> moveLines(const QString &text, QuelboNativeTextRange selection, bool down)
{
    selection = clamped(selection, text.size());
    const QuelboNativeTextRange block = lineRange(text, selection);
    const QString blockText = slice(text, block);
    if (down) {
        if (block.end() >= text.size())
            return std::nullopt;
        const QuelboNativeTextRange next = lineRange(text, block.end());
        const QString nextText = slice(text, next);
        const QuelboNativeTextRange both{block.location, next.end() - block.location};
        if (!QuelboNativeText::trailingLineBreak(nextText).isEmpty())
            return replaceAndSelect(both, nextText + blockText, block.location + nextText.size(), blockText.size());
        const QString ending = QuelboNativeText::trailingLineBreak(blockText).toString();
        const QString body = blockText.chopped(ending.size());
        return replaceAndSelect(both, nextText + ending + body, block.location + nextText.size() + ending.size(),
                                body.size());
    }
    if (block.location == 0)
        return std::nullopt;
    const QuelboNativeTextRange previous = lineRange(text, block.location - 1);
    const QString previousText = slice(text, previous);
    const QuelboNativeTextRange both{previous.location, block.end() - previous.location};
    QString replacement;
    if (!QuelboNativeText::trailingLineBreak(blockText).isEmpty()) {
        replacement = blockText + previousText;
    } else {
        const QString ending = QuelboNativeText::trailingLineBreak(previousText).toString();
        replacement = blockText + ending + previousText.chopped(ending.size());
    }
    return replaceAndSelect(both, replacement, previous.location, blockText.size());
}

std::optional<QuelboNativeTextChange> joinLines(const QString &text, QuelboNativeTextRange selection)
{
    if (text.isEmpty())
        return std::nullopt;
    selection = clamped(selection, text.size());
    const QuelboNativeTextRange block = lineRange(text, selection);
    QuelboNativeTextRange range = block;
    const QString selected = slice(text, selection);
    if (!selected.contains(u'\n') && !selected.contains(u'\r') && block.end() < text.size())
        range.length = lineRange(text, block.end()).end() - block.location;
    const QString rangeText = slice(text, range);
    const QString ending = QuelboNativeText::trailingLineBreak(rangeText).toString();
    const QString lines = rangeText.chopped(ending.size());
    static const QRegularExpression lineBreakAndIndent = QuelboNativeRegex::compile(uR"re(\r?\n[\t ]*)re");
    const QString joined = QString(lines).replace(lineBreakAndIndent, QStringLiteral(" "));
    if (joined == lines)
        return std::nullopt;
    return replaceAndSelect(range, joined + ending, range.location, joined.size());
}

std::optional<QuelboNativeTextChange> toggleCase(const QString &text, QuelboNativeTextRange selection)
{
    selection = clamped(selection, text.size());
    const QuelboNativeTextRange range =
        selection.isEmpty() ? QuelboNativeEditEngine::identifierRange(selection.location, text) : selection;
    if (range.isEmpty())
        return std::nullopt;
    const QString original = slice(text, range);
    const QString changed = containsLowercaseLetter(original) ? original.toUpper() : original.toLower();
    if (changed == original)
        return std::nullopt;
    return replaceAndSelect(range, changed, range.location, changed.size());
}

} // namespace QuelboNativeLineCommands
