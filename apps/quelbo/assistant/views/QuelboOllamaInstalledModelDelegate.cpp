/*
 * Paints one row of the installed models straight from the QuelboOllamaModelsListModel behind the
 * index, without asking for item roles. sizeHint reserves a row plus a gap, and paint takes half
 * of that gap off the top and the bottom again, so the rounded backgrounds of neighbouring rows do
 * not touch; both have to work from the same constants.
 */
#include "QuelboOllamaInstalledModelDelegate.h"

#include "apps/quelbo/assistant/model/QuelboOllamaSurfaceContent.h"

#include "apps/quelbo/assistant/core/QuelboOllamaModelsListModel.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int kRowHeight = 34;
constexpr int kRowGap = 2;
constexpr qreal kSideMargin = 6;
} // namespace

QuelboOllamaInstalledModelDelegate::QuelboOllamaInstalledModelDelegate(const QuelboChromeColors &ink, QObject *parent)
    : QStyledItemDelegate(parent)
    , ink_(ink)
{
}

QSize QuelboOllamaInstalledModelDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The width is passed through from the view; the height is 34 + 2 = 36, of which paint fills
    // 34.
    return {option.rect.width(), kRowHeight + kRowGap};
}

void QuelboOllamaInstalledModelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked: the view must hold a QuelboOllamaModelsListModel directly, as a proxy
    // model in between would make this undefined behaviour.
    const QuelboOllamaModel &model = static_cast<const QuelboOllamaModelsListModel *>(index.model())->rowAt(index.row());
    const bool chosen = option.state & QStyle::State_Selected;
    const bool hovering = option.state & QStyle::State_MouseOver;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(option.rect).adjusted(kSideMargin, kRowGap / 2.0, -kSideMargin, -kRowGap / 2.0);
    if (chosen)
        QuelboChromePainting::fillRounded(*painter, bounds, QuelboRadius::control, QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.2));
    else if (hovering)
        QuelboChromePainting::fillRounded(*painter, bounds, QuelboRadius::control, ink_.colour(QuelboColourRole::hover));
    // The half-unit inset keeps the one-unit pen within the fill instead of straddling its edge.
    if (chosen && (option.state & QStyle::State_HasFocus)) {
        painter->setPen(QPen(QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.7), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), QuelboRadius::control, QuelboRadius::control);
    }
    QuelboChromePainting::drawSymbol(*painter, option.widget, QRectF(bounds.left() + 8, bounds.top(), 14, bounds.height()), QStringLiteral("cpu"),
                                     ink_.colour(QuelboColourRole::highlight), 13);
    // Inset 8, symbol 14, gap 8. In a row 280 wide starting at 0 the bounds run from 6 to 274, so
    // x is 36 and the text gets 274 - 36 - 8 = 230.
    const qreal x = bounds.left() + 8 + 14 + 8;
    const qreal width = bounds.right() - x - 8;
    const QFont nameFont = QuelboStyle::font(QuelboTextSize::callout, QFont::Medium);
    const QFont sizeFont = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF sizeMetrics(sizeFont);
    // Name, gap and size are centred as one block: line heights of 16 and 13 give (34 - 31) / 2 =
    // 1.5 above the name.
    const qreal top = bounds.top() + (bounds.height() - nameMetrics.height() - 2 - sizeMetrics.height()) / 2;
    painter->setFont(nameFont);
    painter->setPen(ink_.colour(QuelboColourRole::text));
    painter->drawText(QRectF(x, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(model.name, Qt::ElideRight, width));
    painter->setFont(sizeFont);
    painter->setPen(ink_.colour(QuelboColourRole::faint));
    painter->drawText(QRectF(x, top + nameMetrics.height() + 2, width, sizeMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      QuelboOllamaSurfaceContent::byteCountText(model.size));
    painter->restore();
}
