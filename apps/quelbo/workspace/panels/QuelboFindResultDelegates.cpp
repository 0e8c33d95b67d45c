/*
 * Paints the three kinds of row in the find results list: a wrapped note, a file header and a
 * match. Each delegate finds its row through the index's model, and the file and match delegates
 * then use the row's numbers to reach into that model's report, so rows and report must agree
 * whenever a paint happens. Measuring and painting a note share one text box and one set of flags,
 * so the height reserved fits the text drawn. In the other two, the number at the right edge is
 * measured first and the text gets the width left over.
 */
#include "QuelboFindResultDelegates.h"

#include "QuelboFileSymbolName.h"
#include "QuelboPanelRowPainting.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboFindResultsModel.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The cast is unchecked, so the index must come straight from the results model; a proxy model in
// between would make this undefined behaviour.
const QuelboFindResultsModel &resultsOf(const QModelIndex &index) { return *static_cast<const QuelboFindResultsModel *>(index.model()); }

QRectF rowBox(const QStyleOptionViewItem &option) { return QRectF(option.rect).adjusted(5, 0, -5, 0); }

// The note's text within a row box: after the magnifier, inset from the end.
QRectF noteTextBox(const QRectF &box) { return QRectF(box.left() + 23, box.top(), box.width() - 29, box.height()); }

constexpr int noteTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

// A line of the wrapped text's height is less than a row's; the rest is the row's margin.
qreal noteMargin() { return QuelboFindResultRows::rowHeight - QFontMetricsF(QuelboStyle::font(QuelboTextSize::body)).height(); }

} // namespace

// One line of text plus the margin comes to exactly the normal row height, and each further
// wrapped line adds to it.
int QuelboFindNoteDelegate::rowHeight(const QString &text, qreal rowWidth)
{
    // Repeats the inset of rowBox(), as there is no option here: a 300 px row gives a 290 px box
    // and 261 px for text.
    const qreal width = noteTextBox(QRectF(0, 0, rowWidth, 0).adjusted(5, 0, -5, 0)).width();
    // At 39 px or less nothing is left to wrap in, and paint() then draws no text either.
    if (width <= 0)
        return QuelboFindResultRows::rowHeight;
    const QFontMetricsF metrics(QuelboStyle::font(QuelboTextSize::body));
    // The huge height leaves only the width to limit the wrapping.
    const qreal textHeight = metrics.boundingRect(QRectF(0, 0, width, 1e6), noteTextFlags, text).height();
    return std::max(QuelboFindResultRows::rowHeight, int(std::ceil(textHeight + noteMargin())));
}

QSize QuelboFindNoteDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The list lays rows out before it gives them a rectangle: wrap at its viewport's width.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // The height depends on this width, so a hint kept from before a resize may no longer fit the
    // text.
    const int width = view ? view->viewport()->width() : option.rect.width();
    return {width, rowHeight(resultsOf(index).rowAt(index.row()).text, width)};
}

void QuelboFindNoteDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboPanelRowPainting;
    const QRectF box = rowBox(option);
    // The magnifier stays beside the first line when the text wraps.
    const qreal cy = box.top() + QuelboFindResultRows::rowHeight / 2.0;
    // The view uses one painter for many rows, so the font and pen set here must not leak into the
    // next.
    painter->save();
    paintSymbol(*painter, option.widget, QRectF(box.left() + 6, cy - 6, 12, 12), QuelboIcon("magnifyingglass"), ink().colour(QuelboColourRole::muted), 10);
    const QRectF textBox = noteTextBox(box);
    if (textBox.width() > 0) {
        painter->setFont(QuelboStyle::font(QuelboTextSize::body));
        painter->setPen(ink().colour(QuelboColourRole::muted));
        painter->drawText(textBox, noteTextFlags, resultsOf(index).rowAt(index.row()).text);
    }
    painter->restore();
}

void QuelboFindFileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboPanelRowPainting;
    const QuelboFindResultsModel &results = resultsOf(index);
    const QuelboFindRow &row = results.rowAt(index.row());
    const QuelboFindFile &file = results.report().files[row.file];
    const QRectF box = rowBox(option);
    const qreal cy = box.center().y();
    painter->save();
    // The background goes down first, and its result also picks the stronger text colour for the
    // name.
    const bool selected = paintBackground(*painter, box, option);
    qreal x = box.left() + 6;
    paintSymbol(*painter, option.widget, QRectF(x, cy - 5, 10, 10), row.collapsed ? QuelboIcon("chevron.right") : QuelboIcon("chevron.down"),
                ink().colour(QuelboColourRole::faint), 8, true);
    x += 15;
    // Lower-casing lets "A.PY" count as well; only the part after the last dot is compared.
    const bool python = QFileInfo(file.url.path()).suffix().toLower() == QStringLiteral("py");
    paintSymbol(*painter, option.widget, QRectF(x, cy - 6.5, 13, 13), fileSymbolName(file.url),
                python ? QuelboChromeColors::withOpacity(ink().colour(QuelboColourRole::highlight), 0.8) : ink().colour(QuelboColourRole::muted), 11);
    x += 18;
    const QString count = QString::number(file.matches.size());
    const QFont countFont = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    const qreal countWidth = textWidth(count, countFont) + 1;
    paintText(*painter, QRectF(box.right() - 6 - countWidth, box.top(), countWidth, box.height()), count, countFont, ink().colour(QuelboColourRole::faint),
              Qt::ElideNone);
    // In a row 300 px wide from 0, the name starts at 44; a 13 px count leaves it 228 px. Eliding
    // the middle keeps the file extension readable.
    paintText(*painter, QRectF(x, box.top(), box.right() - 6 - countWidth - 4 - x, box.height()), file.name,
              QuelboStyle::font(QuelboTextSize::body, QFont::Medium), selected ? strongText(ink()) : ink().colour(QuelboColourRole::text), Qt::ElideMiddle);
    painter->restore();
}

void QuelboFindMatchDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboPanelRowPainting;
    const QuelboFindResultsModel &results = resultsOf(index);
    const QuelboFindRow &row = results.rowAt(index.row());
    const QuelboFindMatch &match = results.report().files[row.file].matches[row.match];
    const QRectF box = rowBox(option);
    painter->save();
    const bool selected = paintBackground(*painter, box, option);
    const QFont mono = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    const QString lineText = QString::number(match.line);
    const qreal lineWidth = textWidth(lineText, mono) + 1;
    paintText(*painter, QRectF(box.right() - 6 - lineWidth, box.top(), lineWidth, box.height()), lineText, mono, ink().colour(QuelboColourRole::faint),
              Qt::ElideNone);
    // The snippet with every occurrence of the query in the accent colour, bold.
    const QColor base = selected ? strongText(ink()) : ink().colour(QuelboColourRole::text);
    QFont bold = mono;
    bold.setBold(true);
    // The query comes from the row, not from the search field, whose text may have changed since.
    const QString &query = row.query;
    qreal x = box.left() + 6 + 18;
    const qreal right = box.right() - 6 - lineWidth - 4;
    QStringView rest(match.snippet);
    // With query "ab", "xAby ab" is drawn as plain "x", bold "Ab", plain "y ", bold "ab". Matches
    // don't overlap: "aa" in "aaa" marks the first two letters only.
    while (!rest.isEmpty() && x < right) {
        // An empty query would be found at 0 and never shorten the rest, so it counts as not found
        // and the whole snippet is drawn plain.
        const qsizetype at = query.isEmpty() ? -1 : rest.indexOf(query, 0, Qt::CaseInsensitive);
        const QStringView plain = at < 0 ? rest : rest.left(at);
        if (!plain.isEmpty())
            x += paintText(*painter, QRectF(x, box.top(), right - x, box.height()), plain.toString(), mono, base);
        if (at < 0)
            break;
        // Cut from the snippet rather than the query, to keep the letter case of the source line.
        x += paintText(*painter, QRectF(x, box.top(), right - x, box.height()), rest.mid(at, query.size()).toString(), bold, ink().colour(QuelboColourRole::highlight));
        rest = rest.mid(at + query.size());
    }
    painter->restore();
}
