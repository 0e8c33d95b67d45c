/*
 * Paints a saved version as two lines of text in a rounded shape and reports the row height to the
 * list. The height and the painting use the same fonts and gaps, so a change to one must be
 * matched in the other.
 */
#include "QuelboLocalHistorySnapshotDelegate.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/vcs/QuelboLocalHistorySnapshotsModel.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {

QFont timeFont() { return QuelboStyle::font(QuelboTextSize::body, QFont::Medium); }
QFont hashFont() { return QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true); }
constexpr int rowSpacing = 2;

} // namespace

QuelboLocalHistorySnapshotDelegate::QuelboLocalHistorySnapshotDelegate(const QuelboChromeColors &ink, QObject *parent)
    : QStyledItemDelegate(parent)
    , ink_(ink)
{
}

int QuelboLocalHistorySnapshotDelegate::rowHeight()
{
    return 7 + qCeil(QFontMetricsF(timeFont()).height()) + 3 + qCeil(QFontMetricsF(hashFont()).height()) + 7 + rowSpacing;
}

QSize QuelboLocalHistorySnapshotDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height ignores the index, which the list relies on when it treats its items as uniform
    // in size.
    return {option.rect.width(), rowHeight()};
}

void QuelboLocalHistorySnapshotDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The bottom 2 pixels stay unpainted so that neighbouring tints do not touch. An item 200 wide
    // gets a shape 188 wide, starting 6 from its left edge.
    const QRectF shape = QRectF(option.rect).adjusted(inset, 0, -inset, -rowSpacing);
    // Selection wins over hover, so a selected row looks the same under the pointer.
    if (selected)
        QuelboChromePainting::fillRounded(*painter, shape, QuelboRadius::row, QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::highlight), 0.14));
    else if (hovered)
        QuelboChromePainting::fillRounded(*painter, shape, QuelboRadius::row, ink_.colour(QuelboColourRole::hover));
    const QRectF inner = shape.adjusted(9, 7, -9, -7);
    const QFontMetricsF timeMetrics(timeFont());
    painter->setFont(timeFont());
    painter->setPen(ink_.colour(QuelboColourRole::text));
    painter->drawText(QRectF(inner.left(), inner.top(), inner.width(), timeMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      timeMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, inner.width()));
    painter->setFont(hashFont());
    painter->setPen(ink_.colour(QuelboColourRole::muted));
    painter->drawText(QRectF(inner.left(), inner.top() + timeMetrics.height() + 3, inner.width(), QFontMetricsF(hashFont()).height()),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data(QuelboLocalHistorySnapshotsModel::ShortHashRole).toString());
    painter->restore();
}
