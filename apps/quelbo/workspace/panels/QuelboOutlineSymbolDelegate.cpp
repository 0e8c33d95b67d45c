/*
 * Paints an outline row from the symbol its list model holds: the background for the row's state
 * first, then the icon and the detail on top, both pushed right by the symbol's depth.
 */
#include "QuelboOutlineSymbolDelegate.h"

#include "QuelboPanelRowPainting.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboNavigationPaletteItem.h"
#include "apps/quelbo/workspace/model/QuelboOutlineListModel.h"

#include <QPainter>

QuelboOutlineSymbolDelegate::QuelboOutlineSymbolDelegate(QObject *parent) : QuelboPanelRowDelegate(rowHeight, parent) {}

void QuelboOutlineSymbolDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboPanelRowPainting;
    // The cast is unchecked, so the view must be set directly on a QuelboOutlineListModel, not on
    // a proxy over one.
    const QuelboOutlineSymbol &symbol = static_cast<const QuelboOutlineListModel *>(index.model())->symbolAt(index.row());
    const QRectF box = QRectF(option.rect).adjusted(5, 0, -5, -1);
    painter->save();
    const bool selected = paintBackground(*painter, box, option);
    // Depth 2 in a box starting at 5 puts the icon at 5 + 36 + 6 = 47 and the text at 65.
    const qreal x = box.left() + symbol.depth * 18 + 6;
    paintSymbol(*painter, option.widget, QRectF(x, box.center().y() - 6.5, 13, 13), QuelboNavigationPaletteItem::outlineSymbolName(symbol.kind),
                selected ? ink().colour(QuelboColourRole::highlight) : QuelboChromeColors::withOpacity(ink().colour(QuelboColourRole::highlight), 0.8), 11);
    paintText(*painter, QRectF(x + 18, box.top(), box.right() - 6 - x - 18, box.height()), symbol.detail, QuelboStyle::font(QuelboTextSize::body),
              selected ? strongText(ink()) : ink().colour(QuelboColourRole::text));
    painter->restore();
}
