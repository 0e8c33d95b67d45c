/*
 * Paints a file's header row from left to right, moving x along after each item. The name's width
 * is known only once it has been drawn, so the count comes last and sits right behind the name
 * instead of at the row's edge.
 */
#include "QuelboProblemFileDelegate.h"

#include "QuelboFileSymbolName.h"
#include "QuelboPanelRowPainting.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboProblemsListModel.h"

#include <QFileInfo>
#include <QPainter>

QuelboProblemFileDelegate::QuelboProblemFileDelegate(QObject *parent) : QuelboPanelRowDelegate(rowHeight, parent) {}

void QuelboProblemFileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboPanelRowPainting;
    const QuelboProblemRow &row = static_cast<const QuelboProblemsListModel *>(index.model())->rowAt(index.row());
    const QRectF box = QRectF(option.rect).adjusted(5, 0, -5, -1);
    const qreal cy = box.center().y();
    const QFont mono = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    painter->save();
    // A selected header gets the same fill as a hovered one; it doesn't go through
    // paintBackground, which would paint the selection.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
        QuelboChromePainting::fillRounded(*painter, box, QuelboRadius::control, ink().colour(QuelboColourRole::hover));
    qreal x = box.left() + 6;
    paintSymbol(*painter, option.widget, QRectF(x, cy - 5, 10, 10), row.collapsed ? QuelboIcon("chevron.right") : QuelboIcon("chevron.down"),
                ink().colour(QuelboColourRole::faint), 8, true);
    x += 15;
    const bool python = QFileInfo(row.file.url.path()).suffix().toLower() == QStringLiteral("py");
    paintSymbol(*painter, option.widget, QRectF(x, cy - 6.5, 13, 13), fileSymbolName(row.file.url),
                python ? QuelboChromeColors::withOpacity(ink().colour(QuelboColourRole::highlight), 0.8) : ink().colour(QuelboColourRole::muted), 11);
    x += 18;
    const QString count = QString::number(row.count);
    const qreal countWidth = textWidth(count, mono) + 1;
    // The count's room is set aside before the name is drawn. In a box from 5 to 295, x is 44
    // here, and a count 15 wide leaves the name 226.
    const qreal nameRoom = box.right() - 6 - 4 - countWidth - x;
    // A name of 60 moves x to 104 and the count to 109; a name filling all 226 puts the count at
    // 275 to 290, still inside the box. Cutting in the middle keeps the file's ending readable.
    x += paintText(*painter, QRectF(x, box.top(), nameRoom, box.height()), row.file.name, QuelboStyle::font(QuelboTextSize::body, QFont::Medium),
                   ink().colour(QuelboColourRole::text), Qt::ElideMiddle);
    paintText(*painter, QRectF(x + 5, box.top(), countWidth, box.height()), count, mono, ink().colour(QuelboColourRole::faint), Qt::ElideNone);
    painter->restore();
}
