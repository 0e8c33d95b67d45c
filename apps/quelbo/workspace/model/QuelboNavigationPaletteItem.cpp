/*
 * Builds the rows of the navigation palette and decides which of them a typed query keeps, and in
 * what order. Rows come from file() or symbol(), which store lowercased copies of title and detail
 * so that matching needs no case folding for each keystroke. rankDetails() must then run over the
 * finished list, because filtered() breaks ties of score with the ranks it leaves in the rows.
 * filtered() normalizes the query, asks matchScore() about each row and sorts the survivors.
 * Distances in a score count user-perceived characters, with a shortcut for ASCII text.
 */
#include "QuelboNavigationPaletteItem.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/foundation/QuelboIconName.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceOrder.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <numeric>

namespace {

// True for ASCII text, the empty text included. It lets the callers below use UTF-16 offsets
// directly as character counts and skip the boundary search.
bool isPlain(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The user-perceived characters of a text; one per unit in ASCII text.
QList<QStringView> graphemes(QStringView text)
{
    // The views point into the caller's text, so the list must not outlive it.
    QList<QStringView> list;
    if (isPlain(text)) {
        list.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i)
            list.append(text.mid(i, 1));
        return list;
    }
    // The finder works on its own copy of the text, but its boundaries are offsets that hold for
    // the original too. toNextBoundary() gives -1 at the end, which stops the loop.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        list.append(text.mid(start, end - start));
        start = end;
    }
    return list;
}

// Grapheme count of the text before a UTF-16 offset.
qint64 graphemeOffset(const QString &text, qsizetype offset)
{
    // Only the part before the offset is examined, so a title with an accent after the match still
    // takes the short way. With "e" plus a combining accent in front, offset 2 counts as 1.
    const QStringView before = QStringView(text).left(offset);
    return isPlain(before) ? offset : graphemes(before).size();
}

qint64 graphemeLength(const QString &text) { return isPlain(text) ? text.size() : graphemes(text).size(); }

// 120 plus the characters skipped while finding the key's characters in order; none when they are not all there.
std::optional<qint64> subsequenceGap(const QString &title, const QString &key)
{
    // Both texts must be ASCII for this path, since it compares single UTF-16 units. The leftmost
    // occurrence is taken for each character: "mpy" in "main.py" finds m at 0, p at 5 after
    // skipping 4, and y at 6, a gap of 4.
    if (isPlain(title) && isPlain(key)) {
        qsizetype position = 0;
        qint64 gap = 0;
        for (QChar c : key) {
            if (position >= title.size())
                return std::nullopt;
            const qsizetype at = title.indexOf(c, position, Qt::CaseSensitive);
            if (at < 0)
                return std::nullopt;
            gap += at - position;
            position = at + 1;
        }
        return gap;
    }
    // The same leftmost search over whole graphemes, so a base letter in the key does not match
    // that letter carrying a combining mark in the title.
    const QList<QStringView> t = graphemes(title);
    qsizetype position = 0;
    qint64 gap = 0;
    for (QStringView c : graphemes(key)) {
        if (position >= t.size())
            return std::nullopt;
        qsizetype at = position;
        while (at < t.size() && t[at] != c)
            ++at;
        if (at >= t.size())
            return std::nullopt;
        gap += at - position;
        position = at + 1;
    }
    return gap;
}

} // namespace

QString QuelboNavigationPaletteItem::id() const
{
    return url.path() + u':' + QString::number(line.value_or(0)) + u':' + QString::number(column.value_or(0)) + u':' + title;
}

QString QuelboNavigationPaletteItem::relativePath(const QUrl &fileURL, const QUrl &projectURL)
{
    // A palette row names a file of the project by its path below the root
    // and anything else (the root itself included) by its whole path.
    const QString path = QuelboTextUtil::standardizedPath(fileURL);
    // Both sides are standardized first, so that different spellings of one folder do not hide
    // that the file lies inside it.
    const auto relative = QuelboPathContainment::relativePathAsWritten(path, QuelboTextUtil::standardizedPath(projectURL));
    return relative && !relative->isEmpty() ? *relative : path;
}

QString QuelboNavigationPaletteItem::paletteFileSymbolName(const QUrl &fileURL)
{
    // suffix() is the text after the last dot and is lowercased here, so "NOTES.MD" gets the
    // Markdown icon. A name without a dot falls through to the plain document.
    const QString extension = QFileInfo(fileURL.path()).suffix().toLower();
    if (extension == QStringLiteral("py") || extension == QStringLiteral("pyw") || extension == QStringLiteral("pyi"))
        return QuelboIcon("chevron.left.forwardslash.chevron.right");
    if (extension == QStringLiteral("md") || extension == QStringLiteral("markdown"))
        return QuelboIcon("doc.richtext");
    if (extension == QStringLiteral("json"))
        return QuelboIcon("curlybraces");
    return QuelboIcon("doc");
}

QString QuelboNavigationPaletteItem::outlineSymbolName(QuelboOutlineSymbol::Kind kind)
{
    using Kind = QuelboOutlineSymbol::Kind;
    switch (kind) {
    case Kind::type: return QuelboIcon("cube");
    case Kind::function: return QuelboIcon("function");
    case Kind::tag: return QuelboIcon("chevron.left.forwardslash.chevron.right");
    case Kind::selector: return QuelboIcon("paintbrush");
    case Kind::key: return QuelboIcon("key");
    case Kind::heading: return QuelboIcon("textformat.size");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can point out a kind that was added without an icon.
    return QuelboIcon("function");
}

QuelboNavigationPaletteItem QuelboNavigationPaletteItem::file(const QUrl &fileURL, const QUrl &projectURL)
{
    // Line and column stay empty for a file row, and detailRank stays 0 until rankDetails() sees
    // the whole list.
    QuelboNavigationPaletteItem item;
    item.url = fileURL;
    item.title = fileURL.fileName();
    item.detail = relativePath(fileURL, projectURL);
    item.symbolName = paletteFileSymbolName(fileURL);
    item.searchTitle = item.title.toLower();
    item.searchDetail = item.detail.toLower();
    return item;
}

QuelboNavigationPaletteItem QuelboNavigationPaletteItem::symbol(const QUrl &fileURL, const QuelboOutlineSymbol &symbol)
{
    QuelboNavigationPaletteItem item;
    item.url = fileURL;
    item.title = symbol.name;
    item.detail = symbol.detail;
    item.line = symbol.line;
    item.column = symbol.column;
    item.symbolName = outlineSymbolName(symbol.kind);
    item.searchTitle = item.title.toLower();
    item.searchDetail = item.detail.toLower();
    return item;
}

// Tries the kinds of match from closest to loosest and returns at the first that fits. The
// comparisons are case-sensitive, so a key with capitals would miss the lowercased fields.
std::optional<qint64> QuelboNavigationPaletteItem::matchScore(const QuelboNavigationPaletteItem &item, const QString &key)
{
    const QString &title = item.searchTitle;
    if (title == key)
        return 0;
    // Shorter titles win among prefixes: "main" against "main.py" scores 7 + 2 - 4 = 5. The score
    // grows with the title, so a prefix of a very long title can rank behind a match inside a
    // short one.
    if (title.startsWith(key))
        return graphemeLength(title) + 2 - graphemeLength(key);
    if (const qsizetype at = title.indexOf(key); at >= 0)
        return 20 + graphemeOffset(title, at);
    // Paths are searched only for the key as one piece. The scattered match below looks at the
    // title alone.
    if (const qsizetype at = item.searchDetail.indexOf(key); at >= 0)
        return 60 + graphemeOffset(item.searchDetail, at);
    // The loosest match starts at 120: "mpy" against the title "main.py" has a gap of 4 and scores
    // 124, provided the detail does not contain "mpy".
    if (const auto gap = subsequenceGap(title, key))
        return 120 + *gap;
    return std::nullopt;
}

void QuelboNavigationPaletteItem::rankDetails(QList<QuelboNavigationPaletteItem> &items)
{
    // A list already in order (a project's files come sorted) is ranked in
    // one pass instead of sorted again.
    qint64 running = 0;
    bool ordered = true;
    for (qsizetype i = 0; i < items.size() && ordered; ++i) {
        const int step = i == 0 ? 0 : QuelboWorkspaceOrder::localizedCompare(items[i - 1].detail, items[i].detail);
        ordered = step <= 0;
        // The rank rises only where the detail changes, so details a, a, b get 0, 0, 1.
        running += step < 0 ? 1 : 0;
        items[i].detailRank = running;
    }
    // If an inversion ended the loop early, the ranks written so far are provisional; the pass
    // below overwrites them all.
    if (ordered)
        return;
    // Positions are sorted instead of rows, so the caller's list keeps its order. Details b, a, b
    // give the order 1, 0, 2 and the ranks 1, 0, 1.
    QList<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&items](qsizetype a, qsizetype b) {
        return QuelboWorkspaceOrder::localizedCompare(items[a].detail, items[b].detail) < 0;
    });
    qint64 rank = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i > 0 && QuelboWorkspaceOrder::localizedCompare(items[order[i - 1]].detail, items[order[i]].detail) != 0)
            ++rank;
        items[order[i]].detailRank = rank;
    }
}

QList<QuelboNavigationPaletteItem> QuelboNavigationPaletteItem::filtered(const QList<QuelboNavigationPaletteItem> &items,
                                                                         const QString &query)
{
    const QString key = query.trimmed().toLower();
    if (key.isEmpty())
        return items;
    struct Scored {
        qint64 score;
        qsizetype index;
    };
    // Only scores and positions are sorted; the rows are copied once, at the end.
    QList<Scored> scored;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (const auto score = matchScore(items[i], key))
            scored.append({*score, i});
    // The sort has to be stable: rows equal in both score and detailRank then keep their source
    // order.
    std::stable_sort(scored.begin(), scored.end(), [&items](const Scored &a, const Scored &b) {
        if (a.score != b.score)
            return a.score < b.score;
        return items[a.index].detailRank < items[b.index].detailRank;
    });
    QList<QuelboNavigationPaletteItem> result;
    result.reserve(scored.size());
    for (const Scored &s : scored)
        result.append(items[s.index]);
    return result;
}
