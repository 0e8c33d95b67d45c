/*
 * Paints a conflict row and fixes where its button sits. The button is no widget, only a push
 * button drawn by the style, so presses on it have to be recognised by whoever owns the list,
 * using resolveButtonRect(). Colours and the busy flag are copies that last until the next
 * setLook().
 */
#include "QuelboConflictRowDelegate.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

QFont pathFont() { return QuelboStyle::font(QuelboTextSize::footnote); }
QFont buttonFont() { return QuelboStyle::font(QuelboTextSize::caption); }
constexpr int symbolSize = 11;

} // namespace

// One string is both measured for the button's width and painted on it, so the text fits its
// button.
const QString QuelboConflictRowDelegate::resolveTitle = QStringLiteral("Mark Resolved");

QuelboConflictRowDelegate::QuelboConflictRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , ink_(QuelboChromeColors::current(nullptr))
{
}

QRect QuelboConflictRowDelegate::resolveButtonRect(const QRect &rowRect)
{
    const int width = QFontMetrics(buttonFont()).horizontalAdvance(resolveTitle) + 16;
    // QRect's right() is left plus width minus 1, hence the + 1. In a row 300 wide starting at 0,
    // a text 84 wide gives a button 100 wide that spans 200 to 299; it is 4 lower than the row,
    // with 2 free above and below.
    return {rowRect.right() - width + 1, rowRect.top() + 2, width, rowRect.height() - 4};
}

void QuelboConflictRowDelegate::setLook(const QuelboChromeColors &ink, bool busy)
{
    ink_ = ink;
    busy_ = busy;
}

QSize QuelboConflictRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight};
}

void QuelboConflictRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QRect row = option.rect;
    const QRect button = resolveButtonRect(row);
    // The highlight ends 4 before the button, so the button stands apart from it.
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        painter->setRenderHint(QPainter::Antialiasing);
        QuelboChromePainting::fillRounded(*painter, QRectF(row.left(), row.top(), button.left() - 4 - row.left(), row.height()), QuelboRadius::control,
                                          ink_.colour(QuelboColourRole::hover));
    }
    const qreal dpr = option.widget ? option.widget->devicePixelRatioF() : 1;
    const QPixmap symbol = QuelboIcons::pixmap(QuelboIcon("doc.badge.ellipsis"), ink_.colour(QuelboColourRole::text), symbolSize, dpr);
    const int symbolTop = row.top() + (row.height() - symbolSize) / 2;
    painter->drawPixmap(QRect(row.left() + 4, symbolTop, symbolSize, symbolSize), symbol);
    // The path starts 20 in: 4 of margin, 11 of symbol and 5 of gap. With the button at 200 and
    // the row at 0, 174 remain for it; in a very narrow row the width stops at 0 instead of going
    // negative.
    const QRect text(row.left() + 4 + symbolSize + 5, row.top(), std::max(0, button.left() - 6 - (row.left() + 4 + symbolSize + 5)),
                     row.height());
    painter->setFont(pathFont());
    painter->setPen(ink_.colour(QuelboColourRole::text));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(pathFont()).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, text.width()));

    QStyleOptionButton push;
    push.rect = button;
    push.text = resolveTitle;
    push.fontMetrics = QFontMetrics(buttonFont());
    // Without State_Enabled the style draws the button as disabled, which gives the dimmed look.
    push.state = QStyle::State_Raised | (busy_ ? QStyle::State_None : QStyle::State_Enabled);
    push.palette = option.palette;
    painter->setFont(buttonFont());
    // An option need not carry a widget; the application's style then draws the button.
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &push, painter, option.widget);
    painter->restore();
}
