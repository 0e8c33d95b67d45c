/*
 * Paints a problem row from both ends: the severity icon goes at the left, the line and column at
 * the right edge, and the message gets the room between them. The row takes its height from the
 * file header's delegate, so both kinds of row are equally tall.
 */
#include "QuelboProblemDelegate.h"

#include "QuelboProblemFileDelegate.h"
#include "QuelboPanelRowPainting.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboProblemsListModel.h"

#include <QPainter>

QuelboProblemDelegate::QuelboProblemDelegate(QObject *parent) : QuelboPanelRowDelegate(QuelboProblemFileDelegate::rowHeight, parent) {}

QColor QuelboProblemDelegate::severityColour(const QString &severity, const QuelboChromeColors &ink)
{
    // The comparison ignores case; an empty or unknown severity falls through to the muted colour.
    const QString level = severity.toLower();
    if (level == QStringLiteral("error"))
        return ink.colour(QuelboColourRole::error);
    if (level == QStringLiteral("warning"))
        return ink.colour(QuelboColourRole::highlight);
    return ink.colour(QuelboColourRole::muted);
}

void QuelboProblemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboPanelRowPainting;
    const QuelboProblemRow &row = static_cast<const QuelboProblemsListModel *>(index.model())->rowAt(index.row());
    // File header rows carry no problem, and leaving before save() keeps the painter's state stack
    // balanced.
    if (!row.problem)
        return;
    const auto &item = *row.problem;
    const QRectF box = QRectF(option.rect).adjusted(5, 0, -5, -1);
    const qreal cy = box.center().y();
    const QFont mono = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    painter->save();
    const bool selected = paintBackground(*painter, box, option);
    qreal x = box.left() + 24;
    paintSymbol(*painter, option.widget, QRectF(x, cy - 6, 12, 12), QuelboIcon("exclamationmark.circle"), severityColour(item.severity, ink()), 11);
    x += 17;
    const QString location = QString::number(item.line) + u':' + QString::number(item.column);
    const qreal locationWidth = textWidth(location, mono) + 1;
    paintText(*painter, QRectF(box.right() - 6 - locationWidth, box.top(), locationWidth, box.height()), location, mono, ink().colour(QuelboColourRole::faint),
              Qt::ElideNone);
    // In a box from 5 to 295 the message starts at x = 5 + 24 + 17 = 46. A location 31 wide starts
    // at 258, and the message gets 295 - 6 - 31 - 6 - 46 = 206, ending 6 before it. In a very
    // narrow panel the width drops to zero or less and paintText draws nothing.
    paintText(*painter, QRectF(x, box.top(), box.right() - 6 - locationWidth - 6 - x, box.height()), item.message, QuelboStyle::font(QuelboTextSize::body),
              selected ? strongText(ink()) : ink().colour(QuelboColourRole::text));
    painter->restore();
}
