/*
 * Paints the rows of the package source list and answers where a row's remove control lies. The
 * control is not a widget: removeRect gives its place, and painting, hit testing and the tooltip
 * all go through that one function, so what is drawn and what reacts stay together. The default
 * source differs in each step, with a taller row, another icon and no remove control.
 */
#include "QuelboPackageSourceDelegate.h"

#include "QuelboPackageRowPainting.h"

#include "apps/quelbo/environment/packages/model/QuelboPackageSourcesListModel.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

using namespace QuelboPackageRowPainting;

namespace {

constexpr int iconPoints = 14;
constexpr int iconWidth = 16;

bool isDefault(const QModelIndex &index)
{
    return index.data(QuelboPackageSourcesListModel::IsDefaultRole).toBool();
}

} // namespace

QuelboPackageSourceDelegate::QuelboPackageSourceDelegate(const QuelboChromeColors &ink, QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , ink_(ink)
{
}

QRect QuelboPackageSourceDelegate::removeRect(const QRect &row)
{
    // QRect::right() is the last pixel inside the rectangle, so the + 1 makes the control exactly
    // removeWidth wide. In a row 200 wide from 0, right() is 199 and the control runs from 176 to
    // 199, both less the medium margin.
    return QRect(row.right() - QuelboSpacing::medium - removeWidth + 1, row.top(), removeWidth, row.height());
}

bool QuelboPackageSourceDelegate::isOnRemove(const QModelIndex &index, const QRect &row, const QPoint &position)
{
    // Validity comes first because an invalid index returns an empty variant, which isDefault
    // reads as false; it would pass for a removable row.
    return index.isValid() && !isDefault(index) && removeRect(row).contains(position);
}

QSize QuelboPackageSourceDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {option.rect.width(), isDefault(index) ? defaultRowHeight : rowHeight};
}

void QuelboPackageSourceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const QuelboPackageSourcesListModel *>(index.model());
    const QuelboPackageSource &source = model->rowAt(index.row());
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QRectF row(option.rect);
    painter->save();
    // The highlight is inset by a pixel above and below, which keeps it apart from the hairlines
    // between rows.
    paintShape(*painter, shape(row.adjusted(0, 1, 0, -1)), ink_, option.state & QStyle::State_Selected,
               option.state & QStyle::State_MouseOver, option.direction == Qt::RightToLeft);
    painter->setPen(QPen(ink_.colour(QuelboColourRole::hairline), 1));
    painter->drawLine(QPointF(row.left(), row.bottom() + 0.5), QPointF(row.right() + 1, row.bottom() + 0.5));

    qreal x = row.left() + QuelboSpacing::medium;
    drawIcon(*painter, source.isDefault ? QStringLiteral("checkmark.seal") : QStringLiteral("server.rack"),
             source.isDefault ? ink_.colour(QuelboColourRole::success) : ink_.colour(QuelboColourRole::muted),
             QRectF(x, row.top(), iconWidth, row.height()), iconPoints, ratio);
    x += iconWidth + QuelboSpacing::regular;
    // Text may run to the trailing margin in the default row; in the others the limit moves in to
    // leave the remove control free.
    qreal right = row.right() - QuelboSpacing::medium;
    if (!source.isDefault) {
        const QRect remove = removeRect(option.rect);
        drawIcon(*painter, QStringLiteral("minus.circle.fill"), ink_.colour(QuelboColourRole::error), QRectF(remove), iconPoints, ratio);
        right = remove.left() - QuelboSpacing::regular;
    }
    const qreal width = std::max<qreal>(0, right - x);

    const QFont address = QuelboStyle::font(QuelboTextSize::body, QFont::Normal, true);
    const QFont captionFont = QuelboStyle::font(QuelboTextSize::footnote);
    const QFontMetrics addressMetrics(address);
    const QString caption = QuelboPackageSourcesListModel::caption(source);
    const int captionHeight = caption.isEmpty() ? 0 : QFontMetrics(captionFont).height() + QuelboSpacing::hairline;
    // captionHeight already includes the gap above the caption. With an address line of 16, a 42
    // high row with a captionHeight of 14 starts its text 6 down, and a 34 high row without a
    // caption 9 down.
    const qreal top = row.top() + (row.height() - addressMetrics.height() - captionHeight) / 2;
    painter->setFont(address);
    painter->setPen(ink_.colour(QuelboColourRole::text));
    // Eliding in the middle keeps both the host and the end of the path readable; int(width)
    // rounds down, so the shortened text still fits the rectangle.
    painter->drawText(QRectF(x, top, width, addressMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      addressMetrics.elidedText(source.url, Qt::ElideMiddle, int(width)));
    if (!caption.isEmpty())
        drawLine(*painter, QRectF(x, top + addressMetrics.height() + QuelboSpacing::hairline, width, captionHeight), caption,
                 captionFont, ink_.colour(QuelboColourRole::faint));
    painter->restore();
}

bool QuelboPackageSourceDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                            const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const bool onRemove = isOnRemove(index, option.rect, event->pos());
    // The rectangle is in viewport coordinates and bounds the tooltip's life: Qt hides it once the
    // pointer leaves that area, so moving between the remove control and the rest of the row
    // brings up the other text.
    QToolTip::showText(event->globalPos(), onRemove ? QStringLiteral("Remove package source") : index.data(Qt::ToolTipRole).toString(),
                       view->viewport(), onRemove ? removeRect(option.rect) : option.rect);
    return true;
}
