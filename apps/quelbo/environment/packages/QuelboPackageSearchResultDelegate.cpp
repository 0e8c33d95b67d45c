/*
 * Measures and paints package search results straight from the model, with no widget per row.
 * sizeHint and paint both fetch the row through the model's rowAt, so a row's height and the one
 * or two lines drawn in it come from the same result. The colours are a stored copy that the owner
 * replaces through setInk, and a repaint has to be asked for separately.
 */
#include "QuelboPackageSearchResultDelegate.h"

#include "QuelboPackageRowPainting.h"
#include "QuelboPackagesSurfaceContent.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/environment/packages/model/QuelboPackageSearchResultsModel.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QPainter>

using namespace QuelboPackageRowPainting;

QuelboPackageSearchResultDelegate::QuelboPackageSearchResultDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , ink_(QuelboChromeColors::current(nullptr))
{
}

QSize QuelboPackageSearchResultDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked, so this delegate must sit on a view whose model is directly this
    // class; with a proxy model in between, index.model() would be another type.
    const auto *model = static_cast<const QuelboPackageSearchResultsModel *>(index.model());
    return {option.rect.width(), QuelboPackagesSurfaceContent::searchRowHeight(model->rowAt(index.row()))};
}

void QuelboPackageSearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const QuelboPackageSearchResultsModel *>(index.model());
    const auto &result = model->rowAt(index.row());
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovering = option.state & QStyle::State_MouseOver;
    const QRectF rect(option.rect);
    painter->save();
    const QRectF shaped = shape(rect);
    paintShape(*painter, shaped, ink_, selected, hovering, option.direction == Qt::RightToLeft);

    const QRectF content = shaped.adjusted(padding, 0, -padding, 0);
    drawIcon(*painter, QuelboIcon("shippingbox.fill"), ink_.colour(QuelboColourRole::highlight), QRectF(content.left(), rect.top(), 12, rect.height()), 12,
             painter->device()->devicePixelRatioF());
    const QFont versionFont = monospaced(QuelboTextSize::footnote);
    const qreal versionWidth = QFontMetricsF(versionFont).horizontalAdvance(result.latestVersion);
    // The version is measured first and keeps its full width at the trailing end; name and summary
    // share what is left.
    const qreal versionLeft = content.right() - versionWidth;
    drawLine(*painter, QRectF(versionLeft, rect.top(), versionWidth + 1, rect.height()), result.latestVersion, versionFont,
             ink_.colour(QuelboColourRole::muted));

    const qreal textLeft = content.left() + 12 + 7;
    // With content from 10 to 210 and a version 40 wide, versionLeft is 170, textLeft 29 and the
    // text gets 133. A very narrow row would go negative, hence the floor of 0.
    const qreal textWidth = std::max<qreal>(versionLeft - 8 - textLeft, 0);
    const QFont nameFont = sized(QuelboTextSize::body, QFont::Medium);
    if (result.summary.isEmpty()) {
        drawLine(*painter, QRectF(textLeft, rect.top(), textWidth, rect.height()), result.name, nameFont, ink_.colour(QuelboColourRole::text));
        painter->restore();
        return;
    }
    const QFont summaryFont = sized(QuelboTextSize::footnote);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal summaryHeight = QFontMetricsF(summaryFont).height();
    // Centres both lines and the 1 pixel between them as one block: in a 40 high row with lines of
    // 16 and 13, the name starts 5 down, the summary 22 down, and 5 remain below.
    const qreal top = rect.top() + (rect.height() - nameHeight - 1 - summaryHeight) / 2;
    drawLine(*painter, QRectF(textLeft, top, textWidth, nameHeight), result.name, nameFont, ink_.colour(QuelboColourRole::text));
    drawLine(*painter, QRectF(textLeft, top + nameHeight + 1, textWidth, summaryHeight), result.summary, summaryFont, ink_.colour(QuelboColourRole::faint));
    painter->restore();
}
