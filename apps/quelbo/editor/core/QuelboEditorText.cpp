/*
 * Finds lines, trims, splits and walks text for the editor rules. Most functions return offsets or
 * views into the caller's buffer instead of copies, so that buffer must outlive the results. Two
 * notions of a line break live side by side: isLineBreak drives lineRange, while split has its own
 * narrower or wider set. linePieces and joinLinePieces are a pair that takes a block apart and
 * puts it together again.
 */
#include "QuelboEditorText.h"

#include <QList>

namespace QuelboEditorText {

// A tab is a control character in Unicode, not a space separator, so it needs its own test. The
// category covers the no-break space as well.
bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// In "ab\r\ncd", position 3 lies inside the break and gives {0,4}; position 6, the end, gives
// {4,2}. After a final break the result is an empty range at the end of the text.
QuelboTextRange lineRange(QStringView text, qsizetype p)
{
    const qsizetype length = text.size();
    p = std::clamp<qsizetype>(p, 0, length);
    // A position between the CR and LF of one break belongs to the line the pair ends.
    qsizetype scan = p;
    if (scan > 0 && scan < length && text[scan - 1] == u'\r' && text[scan] == u'\n')
        --scan;
    qsizetype start = scan;
    while (start > 0 && !isLineBreak(text[start - 1]))
        --start;
    qsizetype end = scan;
    while (end < length && !isLineBreak(text[end]))
        ++end;
    if (end < length) {
        if (text[end] == u'\r' && end + 1 < length && text[end + 1] == u'\n')
            end += 2;
        else
            ++end;
    }
    return {start, end - start};
}

QuelboTextRange lineRange(QStringView text, QuelboTextRange r)
{
    if (r.length <= 0)
        return lineRange(text, r.location);
    const qsizetype start = lineRange(text, r.location).location;
    // Looks at the last unit inside the range, so a selection that ends just after a break does
    // not take in the next line: {0,2} in "a\nb\n" stays {0,2}.
    const qsizetype end = lineRange(text, std::min(r.end(), text.size()) - 1).end();
    return {start, std::max<qsizetype>(0, end - start)};
}

QStringView trailingLineBreak(QStringView s)
{
    // The pair has to be tested first, or a CR LF ending would be cut to its LF.
    if (s.endsWith(u"\r\n"))
        return s.right(2);
    if (s.endsWith(u'\n') || s.endsWith(u'\r'))
        return s.right(1);
    return {};
}

QStringView trimmedWhere(QStringView s, bool (*remove)(QChar))
{
    qsizetype start = 0;
    qsizetype end = s.size();
    while (start < end && remove(s[start]))
        ++start;
    while (end > start && remove(s[end - 1]))
        --end;
    return s.mid(start, end - start);
}

QStringView trimmedHorizontal(QStringView s)
{
    return trimmedWhere(s, isHorizontalSpace);
}

QStringView leadingSpacesAndTabs(QStringView s)
{
    qsizetype n = 0;
    while (n < s.size() && (s[n] == u' ' || s[n] == u'\t'))
        ++n;
    return s.left(n);
}

// A tab adds a flat four and does not jump to a tab stop: a space and a tab make 5.
int indentationWidth(QStringView s)
{
    int width = 0;
    for (QChar c : leadingSpacesAndTabs(s))
        width += c == u'\t' ? 4 : 1;
    return width;
}

namespace {

// The result has at least one element: empty text gives one empty line, and "a\r\n" gives "a" and
// an empty line.
QList<QStringView> split(QStringView text, bool allBreaks)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool isBreak = c == u'\n' || c == u'\r'
            || (allBreaks && (c == 0x000B || c == 0x000C || c == 0x0085 || c == 0x2028 || c == 0x2029));
        if (!isBreak)
            continue;
        lines.append(text.mid(start, i - start));
        // Steps over the LF of a pair, which would otherwise add an empty line.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

} // namespace

QList<QStringView> splitLines(QStringView text)
{
    return split(text, false);
}

QList<QStringView> splitLinesAllBreaks(QStringView text)
{
    return split(text, true);
}

} // namespace QuelboEditorText

#include <QTextBoundaryFinder>

namespace QuelboEditorText {

void forEachGrapheme(QStringView text, const std::function<void(QStringView)> &body)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        finder.setPosition(start);
        qsizetype next = finder.toNextBoundary();
        // Without a further boundary the rest goes out as one cluster, which also guarantees that
        // the loop moves on.
        if (next <= start)
            next = text.size();
        body(text.mid(start, next - start));
        start = next;
    }
}

} // namespace QuelboEditorText

namespace QuelboEditorText {

// "a\r\nb" gives "a" with its CR, then "b" with none. Joining the pieces with a rewrite that
// changes nothing restores the block exactly.
QList<LinePiece> linePieces(QStringView block)
{
    QList<LinePiece> pieces;
    for (QStringView piece : block.split(u'\n')) {
        if (piece.endsWith(u'\r'))
            pieces.append({piece.chopped(1), piece.right(1)});
        else
            pieces.append({piece, {}});
    }
    return pieces;
}

QString joinLinePieces(const QList<LinePiece> &pieces, const std::function<QString(QStringView)> &rewrite)
{
    QString joined;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            joined += u'\n';
        joined += rewrite(pieces[i].content);
        joined += pieces[i].carriageReturn;
    }
    return joined;
}

} // namespace QuelboEditorText
