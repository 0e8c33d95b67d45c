/*
 * Compares two texts from both ends and keeps the differing middle as one replacement. between()
 * settles the offsets first, moves them off surrogate pairs and "\r\n" breaks, and only then
 * derives the positions from the old text. appliedTo() needs that same old text, since the offsets
 * count into it.
 */
#include "QuelboLanguageTextEdit.h"

#include <algorithm>

namespace {

bool splitsPair(QStringView text, qsizetype at)
{
    // An offset at either end has a unit on one side only, so it splits nothing; this also keeps
    // both reads below in range.
    if (at <= 0 || at >= text.size())
        return false;
    const QChar before = text[at - 1];
    const QChar after = text[at];
    return (before.isHighSurrogate() && after.isLowSurrogate()) || (before == u'\r' && after == u'\n');
}

// Where `offset` of the text stands, counting every kind of line break,
// read on from where `from` stands (`from` is never inside a "\r\n").
QuelboLanguageTextEdit::Position positionOf(QStringView text, qsizetype offset, qsizetype from = 0,
                                            QuelboLanguageTextEdit::Position at = {})
{
    qsizetype line = at.line;
    // Lets the scan resume in the middle of a line: from 7 at character 3 means the line began at
    // 4, so offset 9 on that line gives character 5.
    qsizetype lineStart = from - at.character;
    const QChar *units = text.constData();
    for (qsizetype i = from; i < offset; ++i) {
        const char16_t unit = units[i].unicode();
        if (unit == u'\n') {
            ++line;
            lineStart = i + 1;
        } else if (unit == u'\r') {
            // "\r\n" ends its line at the "\n".
            if (i + 1 < text.size() && units[i + 1] == u'\n')
                continue;
            ++line;
            lineStart = i + 1;
        }
    }
    return {line, offset - lineStart};
}

QJsonObject positionJson(const QuelboLanguageTextEdit::Position &position)
{
    return {{QStringLiteral("line"), qint64(position.line)}, {QStringLiteral("character"), qint64(position.character)}};
}

} // namespace

QuelboLanguageTextEdit QuelboLanguageTextEdit::between(const QString &before, const QString &after)
{
    const QChar *old = before.constData();
    const QChar *now = after.constData();
    const qsizetype shorter = std::min(before.size(), after.size());
    // Bounded by the shorter text, so neither is read past its end. Equal texts match to the end
    // and give an empty edit there.
    qsizetype start = std::mismatch(old, old + shorter, now).first - old;
    // Both texts agree before `start`, so one check of each is enough.
    while (start > 0 && (splitsPair(before, start) || splitsPair(after, start)))
        --start;
    const auto oldEnd = std::make_reverse_iterator(old + before.size());
    const auto nowEnd = std::make_reverse_iterator(now + after.size());
    // The common end may not reach back over the common start: for "aa" to "aaa" start is 2, which
    // leaves 0 units to compare, and the edit inserts "a" at 2.
    qsizetype common = std::mismatch(oldEnd, oldEnd + (shorter - start), nowEnd).first - oldEnd;
    // Both texts are checked, as the units before the common end may differ: from "\n" to "\r\n"
    // the shared "\n" is given up and the whole break is replaced.
    while (common > 0 && (splitsPair(before, before.size() - common) || splitsPair(after, after.size() - common)))
        --common;

    QuelboLanguageTextEdit edit;
    edit.start = start;
    edit.end = before.size() - common;
    edit.text = after.sliced(start, after.size() - common - start);
    edit.startPosition = positionOf(before, edit.start);
    // Reads on from the start's position, so the text before it is scanned once; the start was
    // moved out of any "\r\n", as positionOf needs.
    edit.endPosition = positionOf(before, edit.end, edit.start, edit.startPosition);
    return edit;
}

QString QuelboLanguageTextEdit::appliedTo(const QString &before) const
{
    return before.first(start) + text + before.sliced(end);
}

QJsonObject QuelboLanguageTextEdit::toJson() const
{
    return {{QStringLiteral("start"), qint64(start)},
            {QStringLiteral("end"), qint64(end)},
            {QStringLiteral("text"), text},
            {QStringLiteral("range"),
             QJsonObject{{QStringLiteral("start"), positionJson(startPosition)}, {QStringLiteral("end"), positionJson(endPosition)}}}};
}
