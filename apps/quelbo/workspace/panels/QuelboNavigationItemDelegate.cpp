/*
 * Paints one row of the palette's list at fixed offsets from the row's rectangle. The view asks
 * for the size and then has the row painted, with the item read straight from the list model.
 * Colours come from the delegate's own copy of the ink, in one set for the selected row and
 * another for the rest.
 */
#include "QuelboNavigationItemDelegate.h"

#include "QuelboPanelRowPainting.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboNavigationListModel.h"

#include <QPainter>

QuelboNavigationItemDelegate::QuelboNavigationItemDelegate(const QuelboChromeColors &ink, QObject *parent)
    : QStyledItemDelegate(parent)
    , ink_(ink)
{
}

QSize QuelboNavigationItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight};
}

void QuelboNavigationItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboPanelRowPainting;
    // The cast is unchecked, so the view's model must be the list model itself, not a proxy over
    // it.
    const QuelboNavigationPaletteItem &item = static_cast<const QuelboNavigationListModel *>(index.model())->rowAt(index.row());
    const bool selected = option.state & QStyle::State_Selected;
    // One point is left off the bottom as the gap: a 40-point row gets a box 39 high.
    const QRectF box = QRectF(option.rect).adjusted(0, 0, 0, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected)
        QuelboChromePainting::fillRounded(*painter, box, QuelboRadius::row, QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.72));
    const QColor text = selected ? strongText(ink_) : ink_.colour(QuelboColourRole::text);
    const QColor dim = selected ? QuelboChromeColors::withOpacity(strongText(ink_), 0.7) : ink_.colour(QuelboColourRole::muted);
    paintSymbol(*painter, option.widget, QRectF(box.left() + 10, box.center().y() - 8, 16, 16), item.symbolName,
                selected ? ink_.colour(QuelboColourRole::highlight) : ink_.colour(QuelboColourRole::muted), 12);
    qreal right = box.right() - 10;
    const QFont mono = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    // The line number takes its room first: with right at 590 and a width of 30 it starts at 560,
    // and the title and path then end at 556.
    if (item.line) {
        const QString line = u':' + QString::number(*item.line);
        const qreal width = textWidth(line, mono) + 1;
        paintText(*painter, QRectF(right - width, box.top(), width, box.height()), line, mono, dim, Qt::ElideNone);
        right -= width + 4;
    }
    const qreal left = box.left() + 36;
    paintText(*painter, QRectF(left, box.top() + 3, right - left, 18), item.title, QuelboStyle::font(QuelboTextSize::callout, QFont::Medium), text);
    paintText(*painter, QRectF(left, box.top() + 20, right - left, 16), item.detail, mono, dim, Qt::ElideMiddle);
    painter->restore();
}
