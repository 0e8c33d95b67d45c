/*
 * Paints a row from both ends inward: the mark stands at the left, the remove button and the
 * line:column text at the right, and the path and the breakpoint label share what is left between
 * them. removeRect() alone fixes the button's place, and painting, the tooltip and the panel's
 * click test take it from there, so a change to it moves all three together.
 */
#include "QuelboBookmarkDelegate.h"

#include "QuelboBookmarksPanel.h"
#include "QuelboPanelRowPainting.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboBookmarksListModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

QuelboBookmarkDelegate::QuelboBookmarkDelegate(QObject *parent) : QuelboPanelRowDelegate(rowHeight, parent) {}

QRect QuelboBookmarkDelegate::removeRect(const QRect &row)
{
    // QRect::right() is left + width - 1, so a 200-wide row at x 0 gives 199 - 8 - 16 = 175 and
    // the square covers 175 to 190. The 1-point gap below the row is left out of the centring: a
    // 22-high row gives (22 - 1 - 16) / 2 = 2.
    return QRect(row.right() - 8 - 16, row.top() + (row.height() - 1 - 16) / 2, 16, 16);
}

void QuelboBookmarkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboPanelRowPainting;
    // The cast holds only while the view's model is the list model itself; a proxy model in
    // between would break it.
    const QuelboBookmark &entry = static_cast<const QuelboBookmarksListModel *>(index.model())->rowAt(index.row());
    const QRectF box = QRectF(option.rect).adjusted(8, 0, -8, -1);
    painter->save();
    const bool selected = paintBackground(*painter, box.adjusted(-3, 0, 3, 0), option);
    const qreal cy = box.center().y();
    const bool breakpoint = entry.kind == QuelboBookmark::Kind::breakpoint;
    qreal x = box.left();
    paintSymbol(*painter, option.widget, QRectF(x, cy - 5, 10, 10), breakpoint ? QuelboIcon("circle.fill") : QuelboIcon("bookmark.fill"),
                breakpoint ? QuelboBookmarksPanel::breakpointColour() : ink().colour(QuelboColourRole::highlight), 10);
    x += 15;
    const QRectF remove = removeRect(option.rect);
    paintSymbol(*painter, option.widget, remove, QuelboIcon("xmark"), ink().colour(QuelboColourRole::faint), 9, true);
    const qreal openRight = remove.left() - 5;
    const QFont mono = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    const QString location = QString::number(entry.line) + u':' + QString::number(entry.column);
    const qreal locationWidth = textWidth(location, mono) + 1;
    paintText(*painter, QRectF(openRight - locationWidth, box.top(), locationWidth, box.height()), location, mono, ink().colour(QuelboColourRole::faint),
              Qt::ElideNone);
    const qreal right = openRight - locationWidth - 4;
    const QString label = QuelboBookmarksPanel::breakpointLabel(entry);
    const QFont labelFont = QuelboStyle::font(QuelboTextSize::caption, QFont::Medium);
    // The label gets at most half of the free space, so a long condition can't squeeze out the
    // path. With 200 points free and a condition 150 wide, the label is held to 100 and the path
    // gets 200 - 105 = 95.
    const qreal labelWidth = label.isEmpty() ? 0 : std::min(textWidth(label, labelFont) + 1, (right - x) / 2);
    const qreal pathWidth = paintText(*painter, QRectF(x, box.top(), right - x - (labelWidth ? labelWidth + 5 : 0), box.height()),
                                      entry.relativePath, QuelboStyle::font(QuelboTextSize::body), selected ? strongText(ink()) : ink().colour(QuelboColourRole::text),
                                      Qt::ElideMiddle);
    if (labelWidth > 0)
        paintText(*painter, QRectF(x + pathWidth + 5, box.top(), labelWidth, box.height()), label, labelFont,
                  QuelboBookmarksPanel::breakpointColour());
    painter->restore();
}

bool QuelboBookmarkDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QRect remove = removeRect(option.rect);
    if (!remove.contains(event->pos()))
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const bool breakpoint = index.data(QuelboBookmarksListModel::IsBreakpointRole).toBool();
    // Given the button's rectangle, Qt hides the tooltip as soon as the mouse leaves it.
    QToolTip::showText(event->globalPos(), breakpoint ? QStringLiteral("Remove breakpoint") : QStringLiteral("Remove bookmark"), view, remove);
    return true;
}
