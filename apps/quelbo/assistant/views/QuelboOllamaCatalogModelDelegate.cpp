/*
 * Paints one row per model: an icon, the name, an optional size beneath it and a "Download"
 * button. The button is a drawing, not a widget; its place comes from downloadButtonRect, and
 * paint gives the text the room left of it. The row height from sizeHint includes the gap that
 * paint leaves free around the tile, so the two must change together.
 */
#include "QuelboOllamaCatalogModelDelegate.h"

#include "apps/quelbo/assistant/core/QuelboOllamaModelsListModel.h"
#include "apps/quelbo/assistant/model/QuelboOllamaSurfaceContent.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int kRowHeight = 34;
constexpr int kRowGap = 2;
constexpr int kSideMargin = 6;
constexpr int kButtonHeight = 22;

QFont buttonFont() { return QuelboStyle::font(QuelboTextSize::body); }
} // namespace

QuelboOllamaCatalogModelDelegate::QuelboOllamaCatalogModelDelegate(const QuelboChromeColors &ink, QObject *parent)
    : QStyledItemDelegate(parent)
    , ink_(ink)
{
}

QRect QuelboOllamaCatalogModelDelegate::downloadButtonRect(const QRect &row)
{
    const int width = QFontMetrics(buttonFont()).horizontalAdvance(QStringLiteral("Download")) + 20;
    // For a row at 0,0 of 300 by 36 and a button 80 wide, left is 299 - 6 - 2 - 80 = 211 and top
    // is 17 - 11 + 1 = 7, which leaves 7 above and 7 below. QRect's right() is the last pixel
    // inside, hence 299.
    return {row.right() - kSideMargin - 2 - width, row.center().y() - kButtonHeight / 2 + 1, width, kButtonHeight};
}

QSize QuelboOllamaCatalogModelDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), kRowHeight + kRowGap};
}

void QuelboOllamaCatalogModelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked, so the index must come straight from a QuelboOllamaModelsListModel; a
    // proxy model in between would break it.
    const QuelboOllamaModel &model = static_cast<const QuelboOllamaModelsListModel *>(index.model())->rowAt(index.row());
    const bool current = option.state & QStyle::State_Selected;
    const bool hovering = option.state & QStyle::State_MouseOver;
    // The view's painter serves other rows too, so the font, pen and render hint set here are put
    // back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(option.rect).adjusted(kSideMargin, kRowGap / 2.0, -kSideMargin, -kRowGap / 2.0);
    // The accent tint needs focus as well; a selected row without it gets the hover fill or none.
    if (current && (option.state & QStyle::State_HasFocus))
        QuelboChromePainting::fillRounded(*painter, bounds, QuelboRadius::control, QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.14));
    else if (hovering)
        QuelboChromePainting::fillRounded(*painter, bounds, QuelboRadius::control, ink_.colour(QuelboColourRole::hover));
    QuelboChromePainting::drawSymbol(*painter, option.widget, QRectF(bounds.left(), bounds.top(), 14, bounds.height()),
                                     QStringLiteral("icloud.and.arrow.down"), ink_.colour(QuelboColourRole::accent), 14);

    const QRect button = downloadButtonRect(option.rect);
    const qreal x = bounds.left() + 14 + 8;
    // In a row 300 wide with the button at 211, x is 6 + 14 + 8 = 28 and the text gets 211 - 8 -
    // 28 = 175; a longer name is elided.
    const qreal width = button.left() - 8 - x;
    const QFont nameFont = QuelboStyle::font(QuelboTextSize::callout, QFont::Medium);
    const QFont sizeFont = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF sizeMetrics(sizeFont);
    // A size of zero or less drops the second line, and the name alone is then centred in the
    // tile.
    const bool showsSize = model.size > 0;
    const qreal textHeight = nameMetrics.height() + (showsSize ? 1 + sizeMetrics.height() : 0);
    const qreal top = bounds.top() + (bounds.height() - textHeight) / 2;
    painter->setFont(nameFont);
    painter->setPen(ink_.colour(QuelboColourRole::text));
    painter->drawText(QRectF(x, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(model.name, Qt::ElideRight, width));
    if (showsSize) {
        painter->setFont(sizeFont);
        painter->setPen(ink_.colour(QuelboColourRole::faint));
        painter->drawText(QRectF(x, top + nameMetrics.height() + 1, width, sizeMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          QuelboOllamaSurfaceContent::byteCountText(model.size));
    }

    // A flat button: the accent text, a faint fill when the row is current.
    const QColor text = downloadsEnabled_ ? ink_.colour(QuelboColourRole::accent) : ink_.colour(QuelboColourRole::faint);
    if (downloadsEnabled_ && (hovering || current))
        QuelboChromePainting::fillRounded(*painter, QRectF(button), QuelboRadius::control, QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.12));
    painter->setFont(buttonFont());
    painter->setPen(text);
    painter->drawText(button, Qt::AlignCenter, QStringLiteral("Download"));
    painter->restore();
}
